// Every routine on degenerate sizes and with arguments far outside the option editors' ranges:
// no crash, no undefined arithmetic (run under UBSan), no write to the padding, and an empty
// store stays empty.
#include <functional>
#include <limits>
#include <string>

#include "imaging/effects.h"
#include "imaging/effects_test.h"

namespace vq::imaging {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kArguments[] = {kMin, -1000000, -257, -1, 0, 1, 2, 255, 256, 65793, 1000000, kMax};
constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kFloats[] = {-kInf, -1e30L, -1e6L, -1, -0.5L, 0, 1e-30L, 0.5L, 3, 1e6L, 1e30L, kInf, kNaN};

using Routine = std::function<void(TfcBitmap &, std::int32_t, long double)>;

struct RoutineCase {
    std::string name;
    Routine run;
};

std::vector<RoutineCase> routines()
{
    return {
        {"GrayScale", [](TfcBitmap &s, std::int32_t, long double) { GrayScale(s); }},
        {"Lightness", [](TfcBitmap &s, std::int32_t a, long double) { Lightness(s, a); }},
        {"Saturation", [](TfcBitmap &s, std::int32_t a, long double) { Saturation(s, a); }},
        {"Contrast", [](TfcBitmap &s, std::int32_t a, long double) { Contrast(s, a); }},
        {"ApplyColor", [](TfcBitmap &s, std::int32_t a, long double) {
             s.transparentColor = 0x808080;
             ApplyColor(s, a, a == kMin ? 0 : -a, a);
         }},
        {"Tint", [](TfcBitmap &s, std::int32_t a, long double) { Tint(s, a, a, kMin); }},
        {"Invert", [](TfcBitmap &s, std::int32_t, long double) { Invert(s); }},
        {"MakeMask", [](TfcBitmap &s, std::int32_t, long double) { MakeMask(s, Pixel{1, 2, 3}); }},
        {"ReplaceColor", [](TfcBitmap &s, std::int32_t, long double) {
             ReplaceColor(s, Pixel{1, 2, 3}, Pixel{3, 2, 1});
         }},
        {"AlphaBlend", [](TfcBitmap &s, std::int32_t a, long double) {
             TfcBitmap blend;
             testing::fillNoise(blend, 3, 2, 8);
             blend.transparent = a % 2 != 0;
             blend.smoothStretching = a > 0;
             AlphaBlend(s, blend, static_cast<std::uint8_t>(a), true);
         }},
        {"BlurPass", [](TfcBitmap &s, std::int32_t a, long double) { BlurPass(s, a); }},
        {"GaussianBlur", [](TfcBitmap &s, std::int32_t a, long double) { GaussianBlur(s, a); }},
        {"Sharpen", [](TfcBitmap &s, std::int32_t a, long double) { Sharpen(s, a); }},
        {"Sponge", [](TfcBitmap &s, std::int32_t a, long double) {
             CounterRandom random(static_cast<std::uint64_t>(a));
             Sponge(s, a, random);
         }},
        {"Emboss", [](TfcBitmap &s, std::int32_t, long double) { Emboss(s); }},
        {"Flip", [](TfcBitmap &s, std::int32_t a, long double) { Flip(s, a % 2 == 0); }},
        {"Wave", [](TfcBitmap &s, std::int32_t a, long double f) { Wave(s, f, 1 / f, f * a, a % 2 == 0); }},
        {"WaveRatio", [](TfcBitmap &s, std::int32_t a, long double f) { Wave(s, a, a, f, a % 2 != 0); }},
        {"Rotate", [](TfcBitmap &s, std::int32_t a, long double f) { Rotate(s, {a, a == kMin ? 0 : -a}, f); }},
    };
}

class ExtremeArguments : public ::testing::TestWithParam<RoutineCase> {};

TEST_P(ExtremeArguments, DegenerateSizesStayDefined)
{
    const Routine &run = GetParam().run;
    for (const auto &[w, h] : {std::pair{1, 1}, {1, 7}, {7, 1}, {2, 2}, {5, 3}}) {
        std::size_t i = 0;
        for (const std::int32_t a : kArguments) {
            const long double f = kFloats[i++ % std::size(kFloats)];
            TfcBitmap store;
            testing::fillNoise(store, w, h, static_cast<std::uint64_t>(a) + 3);
            run(store, a, f);
            ASSERT_EQ(store.width(), w);
            ASSERT_EQ(store.height(), h);
            EXPECT_TRUE(testing::paddingIntact(store)) << w << " x " << h << ", argument " << a;
        }
    }
}

TEST_P(ExtremeArguments, EmptyStoreStaysEmpty)
{
    TfcBitmap store;
    for (const std::int32_t a : kArguments)
        GetParam().run(store, a, 2);
    EXPECT_TRUE(store.isBlank());
}

INSTANTIATE_TEST_SUITE_P(Effects, ExtremeArguments, ::testing::ValuesIn(routines()),
                         [](const auto &info) { return info.param.name; });

// Saturation is defined only up to where its table stays exact; past it the result equals the
// largest such value.
TEST(Saturation, ValuesPastTheTableEqualItsEnds)
{
    for (const auto &[outside, edge] : {std::pair{kMax, 65792}, {70000, 65792}, {kMin, 0}, {-5, 0}}) {
        TfcBitmap a, b;
        testing::fillNoise(a, 9, 4, 21);
        testing::fillNoise(b, 9, 4, 21);
        Saturation(a, outside);
        Saturation(b, edge);
        EXPECT_EQ(testing::pixelBytes(a), testing::pixelBytes(b)) << outside;
    }
}

} // namespace
} // namespace vq::imaging
