#!/usr/bin/env bash
# Times every effect and the effect chain beside their nearest ImageMagick and FFmpeg
# equivalents, on the same noise pictures, in one run, all on one thread. Prints a table of
# milliseconds per frame.
#
# Usage: bench/imaging/compare.sh [build-dir] [--quick] [--chain]
#   build-dir  a build with -DVQ_BUILD_BENCH=ON (default: build-bench); it is configured and the
#              benchmark is built there when missing.
#   --quick    only 320x240 and 640x480.
#   --chain    only the whole chain, at 640x480 and 1920x1080, on one thread and on four (the
#              "Pool" rows: the imaging library's pool, ImageMagick and FFmpeg with four threads).
#
# A tool's time per frame is (time of N operations - time of none) / N, best of three, so file
# reading, start-up and format conversion around the filter are left out. Needs convert
# (ImageMagick 6), ffmpeg and /usr/bin/python3.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build-bench"
quick=0
chain=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    --chain) chain=1 ;;
    *) build=$(realpath -m "$arg") ;;
  esac
done

for tool in convert ffmpeg /usr/bin/python3; do
  command -v "$tool" >/dev/null || { echo "compare.sh: $tool is missing" >&2; exit 1; }
done

bench="$build/bin/vq_imaging_bench"
if [[ ! -x "$bench" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DVQ_BUILD_BENCH=ON -DVQ_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" --target vq_imaging_bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1
exec /usr/bin/python3 - "$bench" "$work" "$quick" "$chain" <<'PY'
import json, math, os, subprocess, sys, time

bench, work, quick, chain_only = sys.argv[1], sys.argv[2], sys.argv[3] == "1", sys.argv[4] == "1"
sizes = [(320, 240), (640, 480)] + ([] if quick else [(1280, 720), (1920, 1080)])
if chain_only:
    sizes = [(640, 480), (1920, 1080)]

def lut(expr):
    return "lutrgb=r='%s':g='%s':b='%s'" % (expr, expr, expr)

def conv(matrix, rdiv, bias=0):
    planes = ":".join("%dm='%s':%drdiv=%s:%dbias=%s" % (i, matrix, i, rdiv, i, bias) for i in range(3))
    return "format=gbrp,convolution=" + planes

def mixer(s):
    a, b = (1 - s) / 3 + s, (1 - s) / 3
    return "colorchannelmixer=%f:%f:%f:0:%f:%f:%f:0:%f:%f:%f" % (a, b, b, b, a, b, b, b, a)

def geq_wave(ratio, xdiv, ydiv):
    at = "X+%d*sin(Y/%d),Y+%d*sin(X/%d)" % (ratio, ydiv, ratio, xdiv)
    return "geq=r='r(%s)':g='g(%s)':b='b(%s)'" % (at, at, at)

contrast80 = "clip(if(lt(val,127),val-trunc(abs(128-val)*80/256),val+trunc(abs(128-val)*80/256)),0,255)"
sharpen = conv("-1 -1 -1 -1 16 -1 -1 -1 -1", "0.125")
emboss = conv("0 0 0 0 1 0 0 0 -1", "0.5", 128)

# Benchmark name, ImageMagick operators (or None), FFmpeg filter (or None), FFmpeg baseline.
# "BLEND" stands for the blend picture read as a second input.
cases = [
    ("GrayScale", "-grayscale Average", mixer(0), "null"),
    ("Lightness60", "+level 23.4%,100%", lut("val+trunc((255-val)*60/256)"), "null"),
    ("Saturation500", "-modulate 100,195", mixer(500 / 256), "null"),
    ("Contrast80", "-brightness-contrast 0x30", lut(contrast80), "null"),
    ("ApplyColor", "-evaluate subtract 25%", "lutrgb=r='val-64':g='val-64':b='val-192'", "null"),
    ("Tint", "-evaluate add 25%", "lutrgb=b='val+64'", "null"),
    ("Invert", "-negate", "negate", "null"),
    ("AlphaBlend75", "BLEND -compose blend -define compose:args=29 -composite", "BLEND", "null"),
    ("BlurPass1", "-blur 1x0.5", "avgblur=sizeX=1", "null"),
    ("GaussianBlur2", "-gaussian-blur 0x2", "gblur=sigma=2", "null"),
    ("GaussianBlur10", "-gaussian-blur 0x10", "gblur=sigma=10", "null"),
    ("Sharpen1", "-sharpen 0x1", sharpen, "format=gbrp"),
    ("Sponge10", "-spread 10", None, None),
    ("Emboss", "-emboss 0x1", emboss, "format=gbrp"),
    ("FlipH", "-flop", "hflip", "null"),
    ("FlipV", "-flip", "vflip", "null"),
    ("Wave5", "-wave 5x126", geq_wave(5, 20, 15), "null"),
    ("Rotate10", "-filter point -distort SRT 10", "rotate=10*PI/180:bilinear=0", "null"),
    ("ChainDefault",
     "-grayscale Average +level 23.4%,100% BLEND -compose blend -define compose:args=29 -composite "
     "-evaluate subtract 25% -evaluate add 25% -spread 10 -modulate 100,195 -gaussian-blur 0x2 "
     "-emboss 0x1 -negate -brightness-contrast 0x30 -sharpen 0x1 -flop -flip -wave 5x126 "
     "-filter point -distort SRT 10",
     ",".join([mixer(0), lut("val+trunc((255-val)*60/256)"), "lutrgb=r='val-64':g='val-64':b='val-192'",
               "lutrgb=b='val+64'", mixer(500 / 256), "gblur=sigma=2", emboss, "negate",
               lut(contrast80), sharpen, "hflip", "vflip", geq_wave(5, 20, 15),
               "rotate=10*PI/180:bilinear=0"]),
     "null"),
    ("ChainMax", None, None, None),
    ("ChainDefaultNewSettings", None, None, None),
]
chain_default = next(c for c in cases if c[0] == "ChainDefault")
cases.append(("ChainDefaultPool",) + chain_default[1:])
cases.append(("ChainMaxPool", None, None, None))
if chain_only:
    cases = [c for c in cases if c[0].startswith("Chain")]

def threads_of(name):
    return 4 if name.endswith("Pool") else 1

def best_of(run, repeats=3):
    best = math.inf
    for _ in range(repeats):
        start = time.perf_counter()
        run()
        best = min(best, time.perf_counter() - start)
    return best

def quiet(args, threads=1):
    env = dict(os.environ, MAGICK_THREAD_LIMIT=str(threads), OMP_NUM_THREADS=str(threads))
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)

def magick_ms(pic, blend, ops, threads=1, budget=0.4):
    parts = ops.replace("BLEND", blend).split()
    def run(n):
        return lambda: quiet(["convert", pic] + parts * n + ["null:"], threads)
    base = best_of(run(0))
    one = max(best_of(run(1), 1) - base, 1e-4)
    if one > 1.0:  # a slow operator: its single run already dwarfs the noise
        return one * 1000
    n = max(2, min(60, int(budget / one)))
    return max(best_of(run(n)) - base, 0) / n * 1000

def ffmpeg_ms(raw, blend_raw, w, h, graph, baseline, threads=1, budget=0.5):
    def run(frames, g):
        t = str(threads)
        args = ["ffmpeg", "-v", "error", "-nostdin", "-threads", t, "-filter_threads", t,
                "-filter_complex_threads", t]
        src = ["-f", "rawvideo", "-pix_fmt", "bgr24", "-s", "%dx%d" % (w, h),
               "-stream_loop", str(frames - 1)]
        if g == "BLEND":
            args += src + ["-i", raw] + src + ["-i", blend_raw]
            args += ["-filter_complex", "[0][1]blend=all_mode=normal:all_opacity=0.293"]
        elif g == "BLENDBASE":
            args += src + ["-i", raw] + src + ["-i", blend_raw]
            args += ["-filter_complex", "[0]format=gbrp[a];[1]format=gbrp,nullsink;[a]null"]
        else:
            args += src + ["-i", raw, "-vf", g]
        return lambda: quiet(args + ["-f", "null", "-"])
    base_graph = "BLENDBASE" if graph == "BLEND" else baseline
    probe = 10
    one = max((best_of(run(probe, graph), 1) - best_of(run(probe, base_graph), 1)) / probe, 1e-4)
    frames = max(10, min(1000, int(budget / one)))
    return max(best_of(run(frames, graph)) - best_of(run(frames, base_graph)), 0) / frames * 1000

# Our own figures, one benchmark run.
out = os.path.join(work, "vq.json")
subprocess.run([bench, "--benchmark_min_time=0.2", "--benchmark_format=json",
                "--benchmark_out=" + out, "--benchmark_out_format=json",
                "--benchmark_filter=^%s[A-Za-z0-9]*/(%s)$" % ("Chain" if chain_only else "[A-Z]",
                                                           "|".join("%dx%d" % s for s in sizes))],
               check=True, stdout=subprocess.DEVNULL)
ours = {}
for b in json.load(open(out))["benchmarks"]:
    ours[b["name"]] = b["real_time"]  # milliseconds (the benchmarks' unit)

rows = []
for w, h in sizes:
    pic = os.path.join(work, "in_%dx%d.ppm" % (w, h))
    blend = os.path.join(work, "blend_%dx%d.ppm" % (w, h))
    quiet(["convert", "-size", "%dx%d" % (w, h), "xc:", "+noise", "Random", "-depth", "8", pic])
    quiet(["convert", "-size", "%dx%d" % (w, h), "plasma:", "-depth", "8", blend])
    raw, blend_raw = pic + ".bgr", blend + ".bgr"
    quiet(["convert", pic, "bgr:" + raw])
    quiet(["convert", blend, "bgr:" + blend_raw])
    for name, im, ff, ff_base in cases:
        vq = ours.get("%s/%dx%d" % (name, w, h))
        im_ms = magick_ms(pic, blend, im, threads_of(name)) if im else None
        ff_ms = ffmpeg_ms(raw, blend_raw, w, h, ff, ff_base, threads_of(name)) if ff else None
        rows.append((name, "%dx%d" % (w, h), vq, im_ms, ff_ms))
        print("  measured %-15s %-9s" % (name, "%dx%d" % (w, h)), file=sys.stderr)

def cell(v):
    return "—" if v is None else ("%.2f" % v if v < 100 else "%.0f" % v)

print("| Effect | Size | vq (ms) | ImageMagick (ms) | FFmpeg (ms) |")
print("|---|---|---:|---:|---:|")
for name, size, vq, im, ff in rows:
    print("| %s | %s | %s | %s | %s |" % (name, size, cell(vq), cell(im), cell(ff)))
PY
