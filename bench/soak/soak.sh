#!/usr/bin/env bash
# Soak: runs the real program for a while with the test camera at 640 x 480, the picture server under
# a wrk load, FTP upload every second to a loopback server and local saving every second, and samples
# the process's memory (RSS), threads and open descriptors every 10 s. Fails when any of them grows
# after the first minute.
# Usage: bench/soak/soak.sh [seconds, default 600] [build dir, default build]
# Tolerances (environment): SOAK_RSS_MB (default 8), SOAK_THREADS (2), SOAK_FDS (4).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
duration=${1:-600}
build=$(realpath -m "${2:-$root/build}")
rss_tolerance=$(( ${SOAK_RSS_MB:-8} * 1024 ))
thread_tolerance=${SOAK_THREADS:-2}
fd_tolerance=${SOAK_FDS:-4}
[ "$duration" -ge 90 ] || { echo "soak: run at least 90 s (the first minute is the warm-up)"; exit 2; }

"$root/scripts/build.sh" "$build" -DVQ_BUILD_TESTS=OFF
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

mkdir -p "$work/program" "$work/ftp" "$work/pictures"
cp "$build/bin/vq" "$work/program/vq"

/usr/bin/python3 "$root/tests/support/ftp_server.py" --root "$work/ftp" --port 0 >"$work/ftp.out" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do grep -q '^PORT ' "$work/ftp.out" && break; sleep 0.1; done
ftp_port=$(sed -n 's/^PORT //p' "$work/ftp.out")
[ -n "$ftp_port" ] || { echo "soak: the FTP server did not start"; cat "$work/ftp.out"; exit 1; }
http_port=$(free_port)

cat >"$work/program/vq.ini" <<INI
[Options]
Video Window Size=640 x 480
EnableFTP=True
FTPServer=127.0.0.1
FTPPort=$ftp_port
FTPUsername=webcam
FTPPassword=secret
FTPFolder=/
FTPFileName=soak.jpg
FTP Interval=True
FTPCaptureValue=1
FTPCapturePeriod=seconds
FTPSaveLast=5
Enable HTTP Server=True
HTTP Server Port=$http_port
HTTP Temp Address=http://127.0.0.1:$http_port/
Enable Picture=True
Picture Target Folder=$work/pictures
Picture FileName=soak.jpg
Picture Interval=True
Picture Value=1
Picture Period=seconds
Picture  Save Last=5
INI

VQ_SYNTHETIC_CAMERA=1 QT_QPA_PLATFORM=offscreen "$work/program/vq" >"$work/vq.out" 2>&1 &
vq=$!
pids+=($vq)
for _ in $(seq 1 100); do
  curl -fs -o /dev/null "http://127.0.0.1:$http_port/vq.jpg" && break
  sleep 0.2
done
curl -fs -o /dev/null "http://127.0.0.1:$http_port/vq.jpg" || { echo "soak: the picture server does not answer"; cat "$work/vq.out"; exit 1; }

# Runs past the last sample, so every sample is taken under load.
wrk -t2 -c16 -d"$((duration + 60))s" --latency "http://127.0.0.1:$http_port/vq.jpg" >"$work/wrk.out" 2>&1 &
pids+=($!)

sample() {
  local rss threads fds
  rss=$(awk '/^VmRSS:/{print $2}' "/proc/$vq/status")
  threads=$(awk '/^Threads:/{print $2}' "/proc/$vq/status")
  fds=$(ls "/proc/$vq/fd" | wc -l)
  echo "$1 $rss $threads $fds"
}
echo "seconds rss_kb threads fds" | tee "$work/samples"
start=$(date +%s)
while :; do
  now=$(( $(date +%s) - start ))
  kill -0 "$vq" 2>/dev/null || { echo "soak: the program ended early"; cat "$work/vq.out"; exit 1; }
  sample "$now" | tee -a "$work/samples"
  [ "$now" -ge "$duration" ] && break
  sleep 10
done
kill -INT "${pids[2]}" 2>/dev/null && wait "${pids[2]}" 2>/dev/null || true  # wrk prints its figures on SIGINT
kill -TERM "$vq"
for _ in $(seq 1 100); do kill -0 "$vq" 2>/dev/null || break; sleep 0.2; done
kill -0 "$vq" 2>/dev/null && { echo "soak: the program did not end within 20 s of SIGTERM"; exit 1; }

uploads=$(ls "$work/ftp" | grep -c '^soak' || true)
saved=$(ls "$work/pictures" | grep -c '^soak' || true)
echo "wrk: $(grep -E 'Requests/sec' "$work/wrk.out")  $(grep -E '99%' "$work/wrk.out" | head -1)"
echo "files: $uploads uploaded names, $saved saved names (5 kept each)"
# Growth: the last three samples against the highest of the samples taken from 60 s to 90 s.
status=0
awk -v rt="$rss_tolerance" -v tt="$thread_tolerance" -v ft="$fd_tolerance" '
  NR == 1 { next }
  $1 >= 60 && $1 <= 90 { if ($2 > br) br = $2; if ($3 > bt) bt = $3; if ($4 > bf) bf = $4 }
  { r[++n] = $2; t[n] = $3; f[n] = $4 }
  END {
    er = (r[n] + r[n-1] + r[n-2]) / 3; et = t[n]; ef = f[n];
    printf "after the first minute: rss %d -> %d kB, threads %d -> %d, descriptors %d -> %d\n", br, er, bt, et, bf, ef;
    bad = (er > br + rt) || (et > bt + tt) || (ef > bf + ft);
    exit bad }' "$work/samples" || status=1
[ "$uploads" -ge 1 ] && [ "$saved" -ge 1 ] || { echo "soak: nothing was uploaded or saved"; status=1; }
[ $status -eq 0 ] && echo "soak: passed" || echo "soak: FAILED (growth or no work done)"
exit $status
