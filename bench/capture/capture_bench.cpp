// Per-frame cost of turning a camera frame into the 24-bit frame bitmap, by format and size.
#include "capture/frame_path.h"
#include "platform/capture/frame_decoder.h"
#include "platform/capture/synthetic_camera.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vq::capture;

void decodeFormat(benchmark::State &state, std::uint32_t code)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SyntheticConfig config;
    const Format format = syntheticFormat(config, code, w, h);
    const std::vector<std::uint8_t> frame = syntheticFrame(config, format, 7);
    auto decoder = DecoderRegistry::locate(format);
    std::vector<std::uint8_t> dst(decoder->outputFormat().sizeImage);
    for (auto _ : state) {
        const bool ok = decoder->decode(frame.data(), frame.size(), dst.data(), decoder->outputFormat().stride);
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * w * h * 3);
}

void loadFrame(benchmark::State &state, std::uint32_t code)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SyntheticConfig config;
    Format format = syntheticFormat(config, code, w, h);
    format.serial = 1;
    const std::vector<std::uint8_t> bytes = syntheticFrame(config, format, 7);
    FramePath path;
    path.setup(format);
    FrameHeader frame;
    frame.data = bytes.data();
    frame.bytesUsed = frame.bufferLength = bytes.size();
    frame.formatSerial = 1;
    for (auto _ : state) {
        const FrameResult result = path.loadFrame(frame);
        benchmark::DoNotOptimize(result.outcome);
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Args({320, 240})->Args({640, 480})->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(decodeFormat, mjpeg, kFourccMjpg)->Apply(sizes);
BENCHMARK_CAPTURE(decodeFormat, yuy2, kFourccYuy2)->Apply(sizes);
BENCHMARK_CAPTURE(decodeFormat, uyvy, kFourccUyvy)->Apply(sizes);
BENCHMARK_CAPTURE(decodeFormat, grey, kFourccY800)->Apply(sizes);
BENCHMARK_CAPTURE(decodeFormat, nv12_swscale, kFourccNv12)->Apply(sizes);
BENCHMARK_CAPTURE(loadFrame, copy_bgr, kFourccBgr24)->Apply(sizes);
BENCHMARK_CAPTURE(loadFrame, decode_mjpeg, kFourccMjpg)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
