// The per-frame work of the live picture that the pixel store does: the base stretch of the
// chain, the straight copy, painting, BMP and JPEG files. Arguments are destination sizes.
#include <benchmark/benchmark.h>

#include "imaging/bmp_codec.h"
#include "imaging/image_file.h"
#include "imaging/imager_model.h"
#include "platform/jpeg/jpeg_codec.h"

using namespace vq::imaging;

namespace {

void randomFill(TfcBitmap &s, int w, int h)
{
    s.resizeBlank(w, h);
    std::uint32_t x = 12345;
    for (int y = 0; y < h; ++y) {
        std::uint8_t *row = s.writableRow(y);
        for (int i = 0; i < 3 * w; ++i) {
            x = x * 1664525u + 1013904223u;
            row[i] = static_cast<std::uint8_t>(x >> 24);
        }
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Args({640, 480})->Args({1280, 720})->Args({1920, 1080});
}

// Bilinear upscale from two thirds of the size, as a smaller camera frame into the panel.
void BM_BilinearUpscale(benchmark::State &state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    TfcBitmap src, dst;
    randomFill(src, w * 2 / 3, h * 2 / 3);
    dst.resizeBlank(w, h);
    for (auto _ : state)
        stretchBilinear(src, dst);
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_BilinearUpscale)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_NearestUpscale(benchmark::State &state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    TfcBitmap src, dst;
    randomFill(src, w * 2 / 3, h * 2 / 3);
    dst.resizeBlank(w, h);
    for (auto _ : state)
        stretchNearest(src, dst, Rect{0, 0, w, h});
}
BENCHMARK(BM_NearestUpscale)->Apply(sizes)->Unit(benchmark::kMillisecond);

// One live frame through the main imager with no effect on: picture copy, base copy, listeners.
void BM_LiveRenderNoEffects(benchmark::State &state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    ImagerModel model;
    applyPreset(model, *findImagerPreset("ImageMain"));
    model.moveResize(0, 0, w, h);
    TfcBitmap frame;
    randomFill(frame, w, h);
    for (auto _ : state)
        model.setPicture(&frame);
}
BENCHMARK(BM_LiveRenderNoEffects)->Apply(sizes)->Unit(benchmark::kMillisecond);

// The viewer painting a picture-sized work bitmap smoothed into a smaller control.
void BM_PaintProportionalSmooth(benchmark::State &state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    ImagerModel model;
    applyPreset(model, *findImagerPreset("fcImagerAlbumStop"));
    model.moveResize(0, 0, w / 2, h / 2);
    TfcBitmap frame, canvas;
    randomFill(frame, w, h);
    model.setPicture(&frame);
    canvas.resizeBlank(w / 2, h / 2);
    for (auto _ : state)
        model.paintInto(canvas);
}
BENCHMARK(BM_PaintProportionalSmooth)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_BmpWriteRead(benchmark::State &state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    TfcBitmap s, back;
    randomFill(s, w, h);
    for (auto _ : state) {
        const auto file = writeBmp(s);
        readBmp(file, back);
    }
}
BENCHMARK(BM_BmpWriteRead)->Apply(sizes)->Unit(benchmark::kMillisecond);

void BM_JpegIntoStore(benchmark::State &state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    TfcBitmap s, back;
    randomFill(s, w, h);
    std::vector<std::uint8_t> jpeg;
    if (!vq::jpeg::encode({s.pixels(), w, h, s.rowBytes(), vq::jpeg::PixelLayout::Bgr24}, 90, jpeg)) {
        state.SkipWithError("encode failed");
        return;
    }
    for (auto _ : state)
        readJpeg(jpeg, back);
}
BENCHMARK(BM_JpegIntoStore)->Apply(sizes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
