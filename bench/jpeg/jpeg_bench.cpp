// One encode of the output picture at the program's default quality (90), against TurboJPEG's
// tjCompress2 with cjpeg's settings (4:2:0, the accurate integer DCT, no optimised tables) into
// a buffer it never has to grow: libjpeg-turbo's own best rate for the same picture. The
// "same_bytes" counter is 1 when both give the same file.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdint>
#include <random>
#include <vector>

#include "imaging/picture24.h"
#include "platform/jpeg/jpeg_codec.h"

namespace {

using vq::imaging::Picture24;

constexpr int kQuality = 90;

// A camera-like picture: smooth gradients with sensor noise, not pure noise (which no encoder
// meets in use and which makes every encoder as slow as its entropy coder).
Picture24 cameraLike(int width, int height)
{
    Picture24 p = Picture24::blank(width, height);
    std::minstd_rand noise(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t *px = p.row(y) + 3 * x;
            px[0] = static_cast<std::uint8_t>((x * 255 / width + (noise() & 7)) & 0xFF);
            px[1] = static_cast<std::uint8_t>((y * 255 / height + (noise() & 7)) & 0xFF);
            px[2] = static_cast<std::uint8_t>(((x + y) * 128 / (width + height) + (x / 40 % 2) * 90 + (noise() & 7)) & 0xFF);
        }
    return p;
}

std::vector<std::uint8_t> encodeOurs(const Picture24 &p)
{
    std::vector<std::uint8_t> out;
    if (!vq::jpeg::encode({p.bgr.data(), p.width, p.height, p.stride, vq::jpeg::PixelLayout::Bgr24}, kQuality, out))
        return {};
    return out;
}

void ours(benchmark::State &state)
{
    const Picture24 p = cameraLike(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A fresh buffer every time, as each published picture gets.
        const std::vector<std::uint8_t> out = encodeOurs(p);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}

void turbo(benchmark::State &state)
{
    const Picture24 p = cameraLike(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    tjhandle handle = tjInitCompress();
    std::vector<unsigned char> buffer(tjBufSize(p.width, p.height, TJSAMP_420));
    unsigned long size = 0;
    for (auto _ : state) {
        unsigned char *out = buffer.data();
        size = buffer.size();
        if (tjCompress2(handle, p.bgr.data(), p.width, p.stride, p.height, TJPF_BGR, &out, &size,
                        TJSAMP_420, kQuality, TJFLAG_NOREALLOC | TJFLAG_ACCURATEDCT) != 0) {
            state.SkipWithError(tjGetErrorStr2(handle));
            break;
        }
        benchmark::DoNotOptimize(out);
    }
    const std::vector<std::uint8_t> mine = encodeOurs(p);
    state.counters["jpeg_bytes"] = static_cast<double>(size);
    state.counters["same_bytes"] =
        mine.size() == size && std::equal(mine.begin(), mine.end(), buffer.begin()) ? 1 : 0;
    tjDestroy(handle);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Args({320, 240})->Args({640, 480})->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

BENCHMARK(ours)->Apply(sizes);
BENCHMARK(turbo)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
