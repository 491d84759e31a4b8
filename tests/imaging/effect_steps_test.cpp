// The fast chain (fused per-pixel passes, the kept stretched blend, rows split over threads)
// against the routines run one after another: byte-identical for random settings, sizes and
// thread counts.
#include "imaging/effect_steps.h"

#include <atomic>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "imaging/effects_fast.h"
#include "imaging/effects_avx2.h"
#include "imaging/effects_fused.h"
#include "imaging/effects_test.h"
#include "imaging/thread_pool.h"

namespace vq::imaging {
namespace {

using testing::fillNoise;
using testing::paddingIntact;
using testing::pixelBytes;

// Pools of 1, 3 and one thread per core that split even the smallest picture, plus no pool.
struct Pools {
    ThreadPool one{1, 1}, three{3, 1},
        all{std::max(2u, std::thread::hardware_concurrency()), 1};
    std::vector<std::pair<const char *, ThreadPool *>> each()
    {
        return {{"no pool", nullptr}, {"1 thread", &one}, {"3 threads", &three}, {"every core", &all}};
    }
};

std::string describe(const ChainSteps &s)
{
    std::ostringstream o;
    o << "gray " << s.grayScale << " L " << s.lightness << " blend "
      << (s.blendOn() ? std::to_string(s.blend->width()) + "x" + std::to_string(s.blend->height()) : "-")
      << " A " << int{s.blendAmount} << (s.blend && s.blend->transparent ? " keyed" : "")
      << " apply " << s.applyColor << " tint " << s.tint << " sponge " << s.sponge << " sat "
      << s.saturation << " gauss " << s.gaussianBlur << " emboss " << s.embossed << " invert "
      << s.inverted << " contrast " << s.contrast << " sharpen " << s.sharpen << " flips "
      << s.flipHorizontal << s.flipVertical << " wave " << s.waveXDiv << "/" << s.waveYDiv << "/"
      << s.waveRatio << (s.waveWrap ? "w" : "") << " angle " << s.angle;
    return o.str();
}

class RandomSteps {
public:
    explicit RandomSteps(std::uint32_t seed) : random_(seed) {}

    ChainSteps next(const TfcBitmap &blend)
    {
        ChainSteps s;
        s.grayScale = coin();
        s.lightness = coin() ? range(-300, 300) : 0;
        if (coin()) {
            s.blend = &blend;
            s.blendAmount = static_cast<std::uint8_t>(range(0, 255));
        }
        if ((s.applyColor = coin())) {
            s.applyRed = range(0, 255);
            s.applyGreen = range(0, 255);
            s.applyBlue = range(0, 255);
        }
        if ((s.tint = coin())) {
            s.tintRed = range(0, 127);
            s.tintGreen = range(0, 127);
            s.tintBlue = range(0, 127);
        }
        s.sponge = coin() ? (coin() ? range(1, 12) : 500) : 0;
        s.saturation = coin() ? (coin() ? range(0, 2000) : 70000) : -1;
        s.gaussianBlur = coin() ? range(1, 4) : 0;
        s.embossed = coin();
        s.inverted = coin();
        s.contrast = coin() ? range(-300, 300) : 0;
        s.sharpen = coin() ? range(1, 4) : 0;
        s.flipHorizontal = coin();
        s.flipVertical = coin();
        if (coin()) {
            s.waveXDiv = range(1, 30);
            s.waveYDiv = range(1, 30);
            s.waveRatio = range(1, 8);
            s.waveWrap = coin();
        }
        if (coin()) {
            s.angle = range(-360, 360);
            s.centre = coin() ? Point{} : Point{range(0, 20), range(0, 20)};
        }
        return s;
    }

    bool coin() { return random_() % 2 == 0; }
    std::int32_t range(std::int32_t lo, std::int32_t hi)
    {
        return lo + static_cast<std::int32_t>(random_() % static_cast<std::uint32_t>(hi - lo + 1));
    }

private:
    std::mt19937 random_;
};

using Kernel = std::function<void(PixelSpan)>;

// Both kernels on copies of one noise picture.
void expectSameKernel(std::int32_t w, std::int32_t h, const std::string &what, const Kernel &plain,
                      const Kernel &optimised)
{
    TfcBitmap a, b;
    fillNoise(a, w, h, 8);
    fillNoise(b, w, h, 8);
    plain(spanOf(a));
    optimised(spanOf(b));
    ASSERT_EQ(pixelBytes(a), pixelBytes(b)) << what;
}

// Runs both ways from the same picture; the fast side reuses `runner`, as a live imager does.
void expectSameChain(const TfcBitmap &picture, const ChainSteps &steps, ChainRunner &runner,
                     ThreadPool *pool, std::uint64_t seed, const std::string &what)
{
    TfcBitmap slow, quick;
    picture.copyInto(slow);
    picture.copyInto(quick);
    testing::setPadding(quick);
    CounterRandom slowRandom(seed), quickRandom(seed);
    applyStepsOneByOne(slow, steps, slowRandom);
    runner.run(quick, steps, quickRandom, pool);
    ASSERT_EQ(pixelBytes(slow), pixelBytes(quick)) << what << ": " << describe(steps);
    ASSERT_TRUE(paddingIntact(quick)) << what;
    ASSERT_EQ(slowRandom.position(), quickRandom.position()) << what;
}

TEST(FastChain, RandomSettingsMatchTheRoutinesOneByOne)
{
    Pools pools;
    RandomSteps settings(21);
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {17, 11}, {33, 20}, {64, 48}};
    for (int round = 0; round < 60; ++round)
        for (const auto &[w, h] : sizes) {
            TfcBitmap picture, blend;
            fillNoise(picture, w, h, round * 7 + w);
            // A blend of the picture's size half the time, else another one that gets stretched.
            const bool sameSize = settings.coin();
            fillNoise(blend, sameSize ? w : settings.range(1, 2 * w), sameSize ? h : settings.range(1, 2 * h), round);
            blend.transparent = settings.coin();
            blend.smoothStretching = settings.coin();
            const ChainSteps steps = settings.next(blend);
            for (const auto &[name, pool] : pools.each()) {
                ChainRunner runner;
                std::ostringstream what;
                what << w << " x " << h << ", " << name << ", round " << round;
                expectSameChain(picture, steps, runner, pool, round, what.str());
            }
        }
}

// The live sizes once each, with the default settings and with every step at its maximum.
TEST(FastChain, LargePicturesMatchOnEveryPool)
{
    Pools pools;
    TfcBitmap picture, blend;
    fillNoise(picture, 641, 479, 5);
    fillNoise(blend, 320, 240, 6);
    ChainSteps defaults{true, 60, &blend, 75, true, 128, 128, 0, true, 0, 0, 64, 10, 500, 2, true,
                        true, 80, 1, true, true, 20, 15, 5, false, 10, {}};
    ChainSteps maximum{true, 500, &blend, 100, true, 128, 128, 0, true, 0, 0, 64, 500, 10000, 10,
                       true, true, 300, 500, true, true, 640, 480, 500, true, 360, {}};
    for (const ChainSteps &steps : {defaults, maximum})
        for (const auto &[name, pool] : pools.each()) {
            // The third run takes the moving steps from the kept table.
            ChainRunner runner;
            for (int run = 0; run < 3; ++run)
                expectSameChain(picture, steps, runner, pool, 9 + run, name + std::string(", run ") + std::to_string(run));
        }
}

// Pixels equal to the target's key colour skip ApplyColor (but not Tint) in the fused pass too.
TEST(FastChain, KeyedApplyColorMatches)
{
    Pools pools;
    RandomSteps settings(5);
    for (int round = 0; round < 40; ++round) {
        TfcBitmap picture, blend;
        // Flat blocks, so that the key colour covers many pixels.
        picture.resizeBlank(23, 13);
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 23; ++x)
                picture.setPixel(x, y, makePixel((x / 5) * 60, (y / 4) * 70, ((x + y) / 6) * 40));
        fillNoise(blend, 23, 13, round);
        blend.transparent = settings.coin();
        ChainSteps front = settings.next(blend);
        front.applyColor = true;
        // The key: the colour the first block has when ApplyColor reaches it.
        ChainSteps before;
        before.grayScale = front.grayScale;
        before.lightness = front.lightness;
        before.blend = front.blend;
        before.blendAmount = front.blendAmount;
        TfcBitmap probe;
        picture.copyInto(probe);
        CounterRandom unused(0);
        applyStepsOneByOne(probe, before, unused);
        picture.transparentColor = pixelToColor(probe.pixel(0, 0));
        for (const auto &[name, pool] : pools.each()) {
            ChainRunner runner;
            expectSameChain(picture, front, runner, pool, round, name);
        }
    }
}

// Catches a stretched blend kept past a change of the blend's pixels, flags or the target size.
TEST(FastChain, KeptBlendFollowsItsPicture)
{
    TfcBitmap picture, blend;
    fillNoise(picture, 30, 20, 1);
    fillNoise(blend, 12, 9, 2);
    ChainSteps steps;
    steps.blend = &blend;
    steps.blendAmount = 200;
    ChainRunner runner;
    const auto check = [&](const char *what) {
        expectSameChain(picture, steps, runner, nullptr, 0, what);
    };
    check("first run");
    check("second run, kept blend");
    blend.writableRow(3)[5] ^= 0xFF;
    check("blend pixel changed");
    blend.smoothStretching = true;
    check("smoothing switched on");
    blend.transparent = true;
    check("blend made transparent");
    fillNoise(picture, 31, 20, 1);
    check("target one pixel wider");
}

// Catches the kept blend taken for a new blend picture that was made in the old one's place in
// memory with the same number of writes (a watermark or blend file loaded afresh).
TEST(FastChain, ANewBlendInTheOldOnesPlaceIsStretchedAfresh)
{
    TfcBitmap picture;
    fillNoise(picture, 30, 20, 1);
    std::optional<TfcBitmap> blend;
    ChainRunner runner;
    ChainSteps steps;
    steps.blendAmount = 200;
    for (std::uint64_t seed : {2, 3}) {
        blend.reset();
        fillNoise(blend.emplace(), 12, 9, seed);
        steps.blend = &*blend;
        expectSameChain(picture, steps, runner, nullptr, 0, "blend from seed " + std::to_string(seed));
    }
}

// From their second run with the same steps and size, the flips, Wave and Rotate come from a
// kept table: each run must still match, after any change of the steps or the size too.
TEST(FastChain, KeptMovesTableMatchesOnEveryRun)
{
    Pools pools;
    const std::pair<int, int> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 3}, {17, 11}, {64, 48}};
    for (const auto &[name, pool] : pools.each()) {
        RandomSteps settings(33);
        // One runner and one blend picture through every change, as a live imager keeps them.
        ChainRunner runner;
        TfcBitmap blend;
        for (int round = 0; round < 40; ++round) {
            const auto [w, h] = sizes[settings.range(0, 5)];
            fillNoise(blend, w, h, round);
            ChainSteps steps = settings.next(blend);
            if (steps.angle == 0 && settings.coin())
                steps.angle = settings.range(1, 359);
            // Three runs on fresh pictures (the first without the table, the second making it,
            // the third reusing it), then one at the other orientation of the size.
            const std::pair<int, int> runs[] = {{w, h}, {w, h}, {w, h}, {h, w}, {h, w}};
            for (int run = 0; run < 5; ++run) {
                TfcBitmap picture;
                fillNoise(picture, runs[run].first, runs[run].second, 100 * round + run);
                std::ostringstream what;
                what << runs[run].first << " x " << runs[run].second << ", " << name << ", round "
                     << round << ", run " << run;
                expectSameChain(picture, steps, runner, pool, run, what.str());
            }
        }
    }
}

TEST(FastKernels, ThreadedKernelsMatchTheirRoutines)
{
    Pools pools;
    std::mt19937 random(17);
    for (const auto &[w, h] : {std::pair{1, 1}, {5, 7}, {17, 11}, {641, 479}})
        for (const auto &[name, pool] : pools.each()) {
            const std::string what = std::to_string(w) + " x " + std::to_string(h) + ", " + name;
            for (std::int32_t S : {0, 255, 500, 65792})
                for (const bool invert : {false, true})
                    for (std::int32_t C : {0, 80, -300}) {
                        TfcBitmap a, b;
                        const std::uint64_t seed = random();
                        fillNoise(a, w, h, seed);
                        fillNoise(b, w, h, seed);
                        reference::saturation(spanOf(a), S);
                        fast::saturation(spanOf(b), S, pool);
                        if (invert)
                            reference::invert(spanOf(a));
                        if (C != 0)
                            reference::contrast(spanOf(a), C);
                        fast::invertContrast(spanOf(b), invert, C, pool);
                        ASSERT_EQ(pixelBytes(a), pixelBytes(b)) << what << ", S " << S << ", C " << C;
                    }
            const auto same = [&](const std::string &kernel, const Kernel &plain, const Kernel &threaded) {
                expectSameKernel(w, h, what + ", " + kernel, plain, threaded);
            };
            for (std::int32_t n : {2, 10, 500}) {
                CounterRandom plainRandom(n), threadedRandom(n);
                same("Sponge(" + std::to_string(n) + ")",
                     [&](PixelSpan s) { reference::sponge(s, n, plainRandom); },
                     [&](PixelSpan s) { fast::sponge(s, n, threadedRandom, pool); });
                ASSERT_EQ(plainRandom.position(), threadedRandom.position());
            }
            for (const bool wrap : {false, true})
                same("Wave", [&](PixelSpan s) { reference::wave(s, 20, 15, 5, wrap); },
                     [&](PixelSpan s) { fast::wave(s, 20, 15, 5, wrap, pool); });
            for (const long double angle : {10.0L, 90.0L, -33.0L})
                same("Rotate", [&](PixelSpan s) { reference::rotate(s, {-1, -1}, angle); },
                     [&](PixelSpan s) { fast::rotate(s, {-1, -1}, angle, pool); });
            for (const bool horizontal : {false, true})
                for (const bool vertical : {false, true}) {
                    TfcBitmap a, b;
                    fillNoise(a, w, h, 3);
                    fillNoise(b, w, h, 3);
                    if (horizontal)
                        reference::flip(spanOf(a), true);
                    if (vertical)
                        reference::flip(spanOf(a), false);
                    fast::flip(spanOf(b), horizontal, vertical, pool);
                    ASSERT_EQ(pixelBytes(a), pixelBytes(b)) << what << ", flips " << horizontal << vertical;
                    ASSERT_TRUE(paddingIntact(b));
                }
        }
}

TEST(ThreadPool, BandsCoverEveryRowOnceAndErrorsReachTheCaller)
{
    for (unsigned threads : {1u, 2u, 3u, 7u}) {
        ThreadPool pool(threads, 1);
        for (std::int64_t rows : {0, 1, 2, 5, 480}) {
            std::vector<int> seen(static_cast<std::size_t>(rows), 0);
            pool.parallelRows(rows, 10, [&](std::int64_t b, std::int64_t e) {
                for (std::int64_t y = b; y < e; ++y)
                    ++seen[static_cast<std::size_t>(y)];
            });
            EXPECT_EQ(seen, std::vector<int>(static_cast<std::size_t>(rows), 1))
                << threads << " threads, " << rows << " rows";
            EXPECT_EQ(pool.bandsFor(rows, 10), std::min<std::int64_t>(rows, threads));
        }
        EXPECT_THROW(pool.parallelRows(9, 10, [](std::int64_t b, std::int64_t) {
            if (b == 0)
                throw std::runtime_error("band failed");
        }), std::runtime_error);
        // A nested call from inside a band runs there instead of waiting for itself; the outer
        // bands still run side by side, hence the atomic count.
        std::atomic<int> inner{0};
        pool.parallelRows(threads, 10, [&](std::int64_t, std::int64_t) {
            pool.parallelRows(4, 10, [&](std::int64_t b, std::int64_t e) { inner += static_cast<int>(e - b); });
        });
        EXPECT_EQ(inner.load(), 4 * static_cast<int>(threads));
    }
    // Small pictures stay on the caller.
    ThreadPool pool(4);
    EXPECT_EQ(pool.bandsFor(10, 10), 1);
    EXPECT_EQ(pool.bandsFor(1080, 1920), 4);
}

} // namespace
} // namespace vq::imaging

namespace vq::imaging {
namespace {

// The plain forms are what processors without AVX2 run, and what covers each row's tail.
TEST(FastKernels, PlainFormsMatchWithoutAvx2)
{
    struct Restore {
        ~Restore() { fast::setAvx2Allowed(true); }
    } restore;
    for (const bool vectors : {false, true}) {
        fast::setAvx2Allowed(vectors);
        for (const auto &[w, h] : {std::pair{3, 5}, {17, 11}, {101, 37}}) {
            const std::string what = std::to_string(w) + " x " + std::to_string(h) + (vectors ? ", AVX2" : ", plain");
            const auto same = [&](const std::string &kernel, const Kernel &plain, const Kernel &optimised) {
                expectSameKernel(w, h, what + ", " + kernel, plain, optimised);
            };
            same("Saturation", [](PixelSpan s) { reference::saturation(s, 700); },
                 [](PixelSpan s) { fast::saturation(s, 700); });
            same("Rotate", [](PixelSpan s) { reference::rotate(s, {-1, -1}, 33); },
                 [](PixelSpan s) { fast::rotate(s, {-1, -1}, 33); });
            for (const std::int32_t r : {1, 2, 7})
                same("Sharpen(" + std::to_string(r) + ")", [r](PixelSpan s) { reference::sharpen(s, r); },
                     [r](PixelSpan s) { fast::sharpen(s, r); });
            for (const std::int32_t n : {2, 10})
                same("GaussianBlur(" + std::to_string(n) + ")", [n](PixelSpan s) { reference::gaussianBlur(s, n); },
                     [n](PixelSpan s) { fast::gaussianBlur(s, n); });
            CounterRandom plainRandom(5), fastRandom(5), threadedRandom(5), againRandom(5);
            same("Sponge", [&](PixelSpan s) { reference::sponge(s, 9, plainRandom); },
                 [&](PixelSpan s) { fast::sponge(s, 9, fastRandom); });
            // Without vector draws Sponge splits its draws and copies over the pool.
            ThreadPool three(3, 1);
            same("Sponge on 3 threads", [&](PixelSpan s) { reference::sponge(s, 9, againRandom); },
                 [&](PixelSpan s) { fast::sponge(s, 9, threadedRandom, &three); });
            ASSERT_EQ(againRandom.position(), threadedRandom.position());
            RandomSteps settings(w * h);
            for (int round = 0; round < 20; ++round) {
                TfcBitmap picture, blend;
                fillNoise(picture, w, h, round);
                fillNoise(blend, w, h, round + 1);
                // Three runs: the third takes the moving steps from the kept table.
                ChainRunner runner;
                const ChainSteps steps = settings.next(blend);
                for (int run = 0; run < 3; ++run)
                    expectSameChain(picture, steps, runner, nullptr, round + run, what + ", chain run " + std::to_string(run));
            }
        }
    }
}

} // namespace
} // namespace vq::imaging
