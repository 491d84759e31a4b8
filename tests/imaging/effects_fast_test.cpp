// The optimised kernels against the plain ones: byte-identical on every size from 1 x 1 to
// 17 x 11, a large odd size, and arguments across and beyond the editor ranges.
#include <functional>
#include <limits>
#include <random>
#include <sstream>

#include "imaging/effects_fast.h"
#include "imaging/effects_test.h"
#include "imaging/reference.h"

namespace vq::imaging {
namespace {

using Kernel = std::function<void(PixelSpan)>;

// Runs both kernels on copies of one noise picture; reports the first case that differs.
void expectSame(std::int32_t w, std::int32_t h, std::uint64_t seed, const Kernel &plain,
                const Kernel &optimised, const std::string &what)
{
    TfcBitmap a, b;
    testing::fillNoise(a, w, h, seed);
    testing::fillNoise(b, w, h, seed);
    plain(spanOf(a));
    optimised(spanOf(b));
    ASSERT_EQ(testing::pixelBytes(a), testing::pixelBytes(b))
        << what << " on " << w << " x " << h << ", seed " << seed;
    ASSERT_TRUE(testing::paddingIntact(b)) << what;
}

struct Sizes {
    template <class Fn>
    static void each(Fn fn)
    {
        for (std::int32_t h = 1; h <= 11; ++h)
            for (std::int32_t w = 1; w <= 17; ++w)
                fn(w, h);
        fn(641, 479);
        fn(3, 200);
    }
};

TEST(FastKernels, BlurPassMatches)
{
    std::mt19937 random(1);
    Sizes::each([&](std::int32_t w, std::int32_t h) {
        for (std::int32_t r : {1, 2, 3, 7, 16, -2, 0, 1000, std::numeric_limits<std::int32_t>::min(),
                               static_cast<std::int32_t>(random() % 40)}) {
            bool plainChanged = false, fastChanged = false;
            expectSame(
                w, h, random(), [&](PixelSpan s) { plainChanged = reference::blurPass(s, r); },
                [&](PixelSpan s) { fastChanged = fast::blurPass(s, r); },
                "BlurPass(" + std::to_string(r) + ")");
            ASSERT_EQ(plainChanged, fastChanged) << w << " x " << h << ", r " << r;
        }
    });
}

TEST(FastKernels, GaussianBlurMatches)
{
    std::mt19937 random(2);
    Sizes::each([&](std::int32_t w, std::int32_t h) {
        for (std::int32_t n : {1, 2, 10, 25}) {
            if (w * h > 10000 && n > 10)
                continue;
            expectSame(
                w, h, random(), [&](PixelSpan s) { reference::gaussianBlur(s, n); },
                [&](PixelSpan s) { fast::gaussianBlur(s, n); },
                "GaussianBlur(" + std::to_string(n) + ")");
        }
    });
}

TEST(FastKernels, SharpenMatches)
{
    std::mt19937 random(3);
    Sizes::each([&](std::int32_t w, std::int32_t h) {
        for (std::int32_t r : {1, 2, 3, 5, 12, -1, 0, 500, std::numeric_limits<std::int32_t>::max(),
                               static_cast<std::int32_t>(random() % 30)}) {
            expectSame(
                w, h, random(), [&](PixelSpan s) { reference::sharpen(s, r); },
                [&](PixelSpan s) { fast::sharpen(s, r); }, "Sharpen(" + std::to_string(r) + ")");
        }
    });
}

TEST(FastKernels, AlphaBlendMatches)
{
    std::mt19937 random(4);
    Sizes::each([&](std::int32_t w, std::int32_t h) {
        TfcBitmap blend;
        testing::fillNoise(blend, w, h, random());
        const PixelSpan blendSpan = spanOf(blend);
        const Pixel key = blend.pixel(0, 0);
        for (int amount : {0, 1, 75, 128, 255, static_cast<int>(random() % 256)})
            for (const Pixel *k : {static_cast<const Pixel *>(nullptr), &key})
                expectSame(
                    w, h, random(),
                    [&](PixelSpan s) { reference::alphaBlend(s, blendSpan, static_cast<std::uint8_t>(amount), k); },
                    [&](PixelSpan s) { fast::alphaBlend(s, blendSpan, static_cast<std::uint8_t>(amount), k); },
                    "AlphaBlend(" + std::to_string(amount) + ")");
    });
}

TEST(FastKernels, RotateMatches)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> anyAngle(-720, 720);
    Sizes::each([&](std::int32_t w, std::int32_t h) {
        std::vector<long double> angles = {90, 180, 270, 30, 45, -45, 10, 1, 359, 360, 0.5L};
        angles.push_back(static_cast<long double>(static_cast<int>(random() % 721) - 360));
        angles.push_back(static_cast<long double>(anyAngle(random)));
        for (const long double angle : angles) {
            const Point centre{static_cast<std::int32_t>(random() % (w + 3)) - 1,
                               static_cast<std::int32_t>(random() % (h + 3)) - 1};
            std::ostringstream what;
            what << "Rotate(" << angle << ") about " << centre.x << ", " << centre.y;
            expectSame(
                w, h, random(), [&](PixelSpan s) { reference::rotate(s, centre, angle); },
                [&](PixelSpan s) { fast::rotate(s, centre, angle); }, what.str());
        }
    });
}

TEST(FastKernels, PerPixelKernelsMatch)
{
    std::mt19937 random(7);
    Sizes::each([&](std::int32_t w, std::int32_t h) {
        for (std::int32_t S : {0, 1, 255, 256, 257, 500, 10000, 65792, -1, std::numeric_limits<std::int32_t>::max(),
                               static_cast<std::int32_t>(random() % 2000)})
            expectSame(
                w, h, random(), [&](PixelSpan s) { reference::saturation(s, S); },
                [&](PixelSpan s) { fast::saturation(s, S); }, "Saturation(" + std::to_string(S) + ")");
        expectSame(w, h, random(), reference::invert, fast::invert, "Invert");
        expectSame(w, h, random(), reference::emboss, fast::emboss, "Emboss");
    });
}

TEST(FastKernels, SpongeMatchesAndConsumesTheSameDraws)
{
    std::mt19937 random(6);
    Sizes::each([&](std::int32_t w, std::int32_t h) {
        // 2^29 - 1 is the largest radius whose offsets the vector form works out in 32 bits.
        for (std::int32_t n : {2, 3, 10, 500, (1 << 29) - 1, 1 << 29, std::numeric_limits<std::int32_t>::max(),
                               static_cast<std::int32_t>(random() % 50)}) {
            const std::uint64_t seed = random();
            CounterRandom plain(seed), optimised(seed);
            plain.skip(5);
            optimised.skip(5);
            expectSame(
                w, h, seed, [&](PixelSpan s) { reference::sponge(s, n, plain); },
                [&](PixelSpan s) { fast::sponge(s, n, optimised); },
                "Sponge(" + std::to_string(n) + ")");
            ASSERT_EQ(plain.position(), optimised.position());
        }
    });
}

// Sponge followed by Saturation saturates each row as soon as no later pixel copies from it.
TEST(FastKernels, SpongeThenSaturationMatches)
{
    std::mt19937 random(7);
    Sizes::each([&](std::int32_t w, std::int32_t h) {
        for (std::int32_t n : {2, 3, 10, 500})
            for (std::int32_t S : {0, 500}) {
                const std::uint64_t seed = random();
                CounterRandom plain(seed), optimised(seed);
                expectSame(
                    w, h, seed,
                    [&](PixelSpan s) {
                        reference::sponge(s, n, plain);
                        reference::saturation(s, S);
                    },
                    [&](PixelSpan s) { fast::sponge(s, n, optimised, nullptr, S); },
                    "Sponge(" + std::to_string(n) + ") then Saturation(" + std::to_string(S) + ")");
            }
    });
}

TEST(FastKernels, WaveMatches)
{
    std::mt19937 random(8);
    std::uniform_real_distribution<double> anyDiv(-50, 50);
    Sizes::each([&](std::int32_t w, std::int32_t h) {
        const long double params[][3] = {{1, 1, 1},   {20, 15, 5},  {1, 480, 5},   {3, 2, -4},
                                         {640, 480, 500}, {2, 2, 1e9L}, {0.5L, 0.25L, 7.5L},
                                         {static_cast<long double>(anyDiv(random)),
                                          static_cast<long double>(anyDiv(random)),
                                          static_cast<long double>(random() % 40)}};
        for (const auto &q : params)
            for (const bool wrap : {false, true}) {
                std::ostringstream what;
                what << "Wave(" << q[0] << ", " << q[1] << ", " << q[2] << (wrap ? ", wrap)" : ")");
                expectSame(
                    w, h, random(), [&](PixelSpan s) { reference::wave(s, q[0], q[1], q[2], wrap); },
                    [&](PixelSpan s) { fast::wave(s, q[0], q[1], q[2], wrap); }, what.str());
            }
    });
}

// Centres and angles far outside the picture take the exact long double path.
TEST(FastKernels, RotateFarCentresMatch)
{
    const std::int32_t big = std::numeric_limits<std::int32_t>::max();
    for (const Point centre : {Point{big, 3}, Point{2, big}, Point{1 << 19, 1 << 19}, Point{700000, -1}})
        for (const long double angle : {0.0L, 1e-12L, 90.0L, 33.3L})
            expectSame(
                9, 7, 77, [&](PixelSpan s) { reference::rotate(s, centre, angle); },
                [&](PixelSpan s) { fast::rotate(s, centre, angle); }, "Rotate far centre");
}

} // namespace
} // namespace vq::imaging
