// Per-frame cost of turning a camera frame into the 24-bit frame bitmap, by format and size.
#include "capture/frame_path.h"
#include "platform/capture/frame_decoder.h"
#include "platform/capture/synthetic_camera.h"
#include "platform/capture/yuv_convert.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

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

// The converter on one path, without the decoder's checks.
void yuy2Path(benchmark::State &state, SimdPath path)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    if (!simdPathAvailable(path)) {
        state.SkipWithError("path not available on this processor");
        return;
    }
    SyntheticConfig config;
    const Format format = syntheticFormat(config, kFourccYuy2, w, h);
    const std::vector<std::uint8_t> frame = syntheticFrame(config, format, 7);
    const int stride = (w * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(stride) * h);
    for (auto _ : state) {
        convertPacked422(frame.data(), format.bytesPerLine, w, h, dst.data(), stride, Packed422::Yuy2, path);
        benchmark::ClobberMemory();
    }
}

// The peer: libswscale's YUYV 4:2:2 to BGR24 at the same size, on the same frame, one thread.
void yuy2Swscale(benchmark::State &state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    SyntheticConfig config;
    const Format format = syntheticFormat(config, kFourccYuy2, w, h);
    const std::vector<std::uint8_t> frame = syntheticFrame(config, format, 7);
    SwsContext *context = sws_getContext(w, h, AV_PIX_FMT_YUYV422, w, h, AV_PIX_FMT_BGR24,
                                         SWS_BILINEAR, nullptr, nullptr, nullptr);
    const int stride = (w * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(stride) * h);
    const std::uint8_t *in[4] = {frame.data()};
    const int inStride[4] = {format.bytesPerLine};
    std::uint8_t *out[4] = {dst.data()};
    const int outStride[4] = {stride};
    for (auto _ : state) {
        benchmark::DoNotOptimize(sws_scale(context, in, inStride, 0, h, out, outStride));
        benchmark::ClobberMemory();
    }
    sws_freeContext(context);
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
BENCHMARK_CAPTURE(yuy2Path, scalar, SimdPath::Scalar)->Apply(sizes);
BENCHMARK_CAPTURE(yuy2Path, sse2, SimdPath::Sse2)->Apply(sizes);
BENCHMARK_CAPTURE(yuy2Path, avx2, SimdPath::Avx2)->Apply(sizes);
BENCHMARK(yuy2Swscale)->Apply(sizes);
BENCHMARK_CAPTURE(decodeFormat, uyvy, kFourccUyvy)->Apply(sizes);
BENCHMARK_CAPTURE(decodeFormat, grey, kFourccY800)->Apply(sizes);
BENCHMARK_CAPTURE(decodeFormat, nv12_swscale, kFourccNv12)->Apply(sizes);
BENCHMARK_CAPTURE(loadFrame, copy_bgr, kFourccBgr24)->Apply(sizes);
BENCHMARK_CAPTURE(loadFrame, decode_mjpeg, kFourccMjpg)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
