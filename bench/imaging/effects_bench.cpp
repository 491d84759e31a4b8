// Each effect and the whole chain at the live picture sizes, one thread. Every iteration starts
// from the same noise picture, restored outside the timed region.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/effect_steps.h"
#include "imaging/effects.h"
#include "imaging/reference.h"
#include "imaging/thread_pool.h"

namespace {

using namespace vq::imaging;

struct Size {
    std::int32_t w, h;
};
constexpr Size kSizes[] = {{320, 240}, {640, 480}, {1280, 720}, {1920, 1080}};

void fillNoise(TfcBitmap &store, std::int32_t w, std::int32_t h, std::uint64_t seed)
{
    store.resizeBlank(w, h);
    std::uint64_t state = seed;
    for (std::int32_t y = 0; y < h; ++y) {
        std::uint8_t *row = store.writableRow(y);
        for (std::int32_t i = 0; i < 3 * w; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            row[i] = static_cast<std::uint8_t>(state >> 56);
        }
    }
}

// Every effect at the top of its editor range (the colours have no range: Olive and Navy, as
// the chain resolves them: ApplyColor 128, 128, 0 and Tint 0, 0, 64).
ChainSteps chainMax(const TfcBitmap &blend)
{
    return {true, 500, &blend, 100, true, 128, 128, 0, true, 0, 0, 64, 500, 10000, 10,
            true, true, 300, 500, true, true, 640, 480, 500, true, 360, {}};
}
// Every effect at its item's default value (colours: as above, the defaults being None).
ChainSteps chainDefault(const TfcBitmap &blend)
{
    return {true, 60, &blend, 75, true, 128, 128, 0, true, 0, 0, 64, 10, 500, 2,
            true, true, 80, 1, true, true, 20, 15, 5, false, 10, {}};
}

// The chain as a live imager runs it: one runner kept between frames.
void runChain(TfcBitmap &store, const ChainSteps &steps, RandomSource &random, ThreadPool *pool)
{
    static ChainRunner runner;
    runner.run(store, steps, random, pool);
}

using Effect = std::function<void(TfcBitmap &, const TfcBitmap &blend, RandomSource &)>;

struct Case {
    const char *name;
    Effect run;
};

const std::vector<Case> &cases()
{
    static const std::vector<Case> list = {
        {"GrayScale", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { GrayScale(s); }},
        {"Lightness60", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { Lightness(s, 60); }},
        {"Saturation500", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { Saturation(s, 500); }},
        {"Contrast80", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { Contrast(s, 80); }},
        {"ApplyColor", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { ApplyColor(s, 128, 128, 0); }},
        {"Tint", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { Tint(s, 0, 0, 64); }},
        {"Invert", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { Invert(s); }},
        {"AlphaBlend75", [](TfcBitmap &s, const TfcBitmap &b, RandomSource &) { AlphaBlend(s, b, 75, true); }},
        {"BlurPass1", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { BlurPass(s, 1); }},
        {"GaussianBlur2", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { GaussianBlur(s, 2); }},
        {"GaussianBlur10", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { GaussianBlur(s, 10); }},
        {"Sharpen1", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { Sharpen(s, 1); }},
        {"Sponge10", [](TfcBitmap &s, const TfcBitmap &, RandomSource &r) { Sponge(s, 10, r); }},
        {"Emboss", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { Emboss(s); }},
        {"FlipH", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { Flip(s, true); }},
        {"FlipV", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { Flip(s, false); }},
        {"Wave5", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { Wave(s, 20, 15, 5, false); }},
        {"Rotate10", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { Rotate(s, {-1, -1}, 10); }},
        {"ChainDefault", [](TfcBitmap &s, const TfcBitmap &b, RandomSource &r) { runChain(s, chainDefault(b), r, nullptr); }},
        {"ChainMax", [](TfcBitmap &s, const TfcBitmap &b, RandomSource &r) { runChain(s, chainMax(b), r, nullptr); }},
        // A fresh runner every frame, as while a slider is being dragged: the blend is stretched
        // again and the moving steps run through their kernels, without a kept table.
        {"ChainDefaultNewSettings", [](TfcBitmap &s, const TfcBitmap &b, RandomSource &r) { ChainRunner().run(s, chainDefault(b), r, nullptr); }},
        // The same on the imaging library's pool (one thread per core, at most four).
        {"ChainDefaultPool", [](TfcBitmap &s, const TfcBitmap &b, RandomSource &r) { runChain(s, chainDefault(b), r, &ThreadPool::shared()); }},
        {"ChainMaxPool", [](TfcBitmap &s, const TfcBitmap &b, RandomSource &r) { runChain(s, chainMax(b), r, &ThreadPool::shared()); }},
        // The routines one after another, as the chain ran before its passes were fused.
        {"ChainDefaultOneByOne", [](TfcBitmap &s, const TfcBitmap &b, RandomSource &r) { applyStepsOneByOne(s, chainDefault(b), r); }},
        // The plain scalar kernels of the effects that have optimised ones, for comparison.
        {"Reference/BlurPass1", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { reference::blurPass(spanOf(s), 1); }},
        {"Reference/Sharpen1", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { reference::sharpen(spanOf(s), 1); }},
        {"Reference/Rotate10", [](TfcBitmap &s, const TfcBitmap &, RandomSource &) { reference::rotate(spanOf(s), {-1, -1}, 10); }},
    };
    return list;
}

void runCase(benchmark::State &state, const Effect &effect, Size size)
{
    TfcBitmap source, work, blend;
    fillNoise(source, size.w, size.h, 1);
    // A blend picture of another size, as a loaded file usually is: stretched every frame.
    fillNoise(blend, size.w / 2, size.h / 2, 2);
    CounterRandom random(3);
    for (auto _ : state) {
        state.PauseTiming();
        source.copyInto(work);
        state.ResumeTiming();
        effect(work, blend, random);
        benchmark::DoNotOptimize(work.pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size.w * size.h);
}

int registerAll()
{
    for (const Case &c : cases())
        for (const Size size : kSizes) {
            const std::string name = std::string(c.name) + "/" + std::to_string(size.w) + "x" +
                                     std::to_string(size.h);
            benchmark::RegisterBenchmark(name.c_str(), [effect = c.run, size](benchmark::State &st) {
                runCase(st, effect, size);
            })->Unit(benchmark::kMillisecond);
        }
    return 0;
}

const int registered = registerAll();

} // namespace

BENCHMARK_MAIN();
