// Per-frame cost of composing the live picture from a camera frame, with and without the
// watermark and both captions, through the plain stretch and through the live imager with
// effects off and on, up to the published output picture.
#include <QGuiApplication>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <cstring>

#include "capture/composition.h"
#include "capture/composition_imager.h"

namespace {

using namespace vq::capture;

FrameBitmap24 gradientFrame(int w, int h)
{
    FrameBitmap24 f;
    f.width = w;
    f.height = h;
    f.stride = (w * 3 + 3) & ~3;
    f.pixels.assign(static_cast<std::size_t>(f.stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            f.pixels[static_cast<std::size_t>(y) * f.stride + x] = static_cast<std::uint8_t>((x + 3 * y) & 0xFF);
    return f;
}

WatermarkImage watermark(int w, int h, bool alpha)
{
    WatermarkImage wm;
    wm.width = w;
    wm.height = h;
    wm.hasAlpha = alpha;
    wm.pixels.assign(static_cast<std::size_t>(w) * h * 3, 0x80);
    if (alpha)
        for (int i = 0; i < w * h; ++i)
            wm.alpha.push_back(static_cast<std::uint8_t>(i & 0xFF));
    return wm;
}

enum class Stamp { None, Small, FullFrameAlpha };
enum class Chain { Stretch, Off, Effects };

void compose(benchmark::State &state, Stamp stamp, bool captions, Chain chain)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const FrameBitmap24 frame = gradientFrame(w, h);
    const WatermarkImage wm = stamp == Stamp::FullFrameAlpha ? watermark(w / 4 * 4, h, true) : watermark(200, 50, false);
    CompositionSettings s;
    s.textCaption = {captions, captions, QStringLiteral("Varnolt Software"), QStringLiteral("MM/dd HH:mm:ss am/pm"), 0,
                     {QStringLiteral("Verdana"), 8, 0xFFFF00, 0x000000, 30, 5}};
    s.timeCaption = {false, captions, QStringLiteral("Varnolt WebCam"), QStringLiteral("HH:mm:ss"), 0,
                     {QStringLiteral("Verdana"), 8, 0xFFFF00, vq::imaging::kNoColour, 190, 5}};
    s.watermark = {stamp != Stamp::None, {10, 10}, true, 70};
    CompositionFlags flags;
    flags.connected = true;
    CompositionSources sources;
    sources.frame = &frame;
    sources.watermark = &wm;
    const LocaleSettings locale = LocaleSettings::enUs();
    const NaiveDateTime now{2024, 12, 13, 14, 5, 9, 7};

    StretchingImager stretch;
    vq::imaging::ImagerModel model;
    vq::imaging::applyPreset(model, *vq::imaging::findImagerPreset("ImageMain"));
    model.moveResize(0, 0, w, h);
    if (chain == Chain::Effects) {
        model.options().setGrayScale(true);
        model.options().setInverted(true);
        model.options().setContrast(20);
        model.options().setHorizontallyFlipped(true);
    }
    ImagerModelLive live(model);
    LiveImager &imager = chain == Chain::Stretch ? static_cast<LiveImager &>(stretch) : live;
    LiveComposer composer;
    vq::imaging::OutputPictureStore output;
    for (auto _ : state) {
        const HandOver h = composer.compose(s, flags, sources, now, locale, imager, output);
        benchmark::DoNotOptimize(h);
    }
    state.SetItemsProcessed(state.iterations());
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Args({320, 240})->Args({640, 480})->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(compose, plain, Stamp::None, false, Chain::Stretch)->Apply(sizes);
BENCHMARK_CAPTURE(compose, watermarkAndCaptions, Stamp::Small, true, Chain::Stretch)->Apply(sizes);
BENCHMARK_CAPTURE(compose, fullFrameAlphaWatermark, Stamp::FullFrameAlpha, true, Chain::Stretch)->Apply(sizes);
BENCHMARK_CAPTURE(compose, imagerChainOff, Stamp::Small, true, Chain::Off)->Apply(sizes);
BENCHMARK_CAPTURE(compose, imagerWithEffects, Stamp::Small, true, Chain::Effects)->Apply(sizes);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // captions need fonts
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
