// Per-pixel effects: the worked table values, identities, and the transparent-key rules.
#include <functional>
#include <string>

#include "imaging/effects.h"
#include "imaging/effects_test.h"

namespace vq::imaging {
namespace {

using testing::fillGray;
using testing::Grid;
using testing::grayResult;

// One row holding the listed values, so a routine's table can be read off directly.
Grid applyToValues(const std::vector<int> &values, const std::function<void(TfcBitmap &)> &fn)
{
    TfcBitmap store;
    fillGray(store, Grid{values});
    fn(store);
    return grayResult(store);
}

struct TableCase {
    std::string name;
    std::function<void(TfcBitmap &)> apply;
    std::vector<int> in;
    std::vector<int> out;
};

class PerChannelTable : public ::testing::TestWithParam<TableCase> {};

// Catches off-by-one table arithmetic: truncation versus floor, the 126/127 split of Contrast.
TEST_P(PerChannelTable, GivesTheWorkedValues)
{
    EXPECT_EQ(applyToValues(GetParam().in, GetParam().apply), Grid{GetParam().out});
}

INSTANTIATE_TEST_SUITE_P(
    Effects, PerChannelTable,
    ::testing::Values(
        TableCase{"LightnessUp", [](TfcBitmap &s) { Lightness(s, 60); }, {0, 128, 200, 255},
                  {59, 157, 212, 255}},
        TableCase{"LightnessDown", [](TfcBitmap &s) { Lightness(s, -60); }, {0, 128, 200, 255},
                  {0, 98, 154, 196}},
        TableCase{"LightnessFull", [](TfcBitmap &s) { Lightness(s, 500); }, {0, 77, 255},
                  {255, 255, 255}},
        TableCase{"LightnessBlack", [](TfcBitmap &s) { Lightness(s, -500); }, {0, 77, 255},
                  {0, 0, 0}},
        TableCase{"ContrastUp", [](TfcBitmap &s) { Contrast(s, 80); },
                  {0, 50, 100, 126, 127, 128, 200, 255}, {0, 26, 92, 126, 127, 128, 222, 255}},
        TableCase{"ContrastDown", [](TfcBitmap &s) { Contrast(s, -80); }, {0, 100, 127, 200, 255},
                  {40, 108, 127, 178, 216}},
        // Below -256 the pull overshoots the middle.
        TableCase{"ContrastOvershoot", [](TfcBitmap &s) { Contrast(s, -300); }, {0}, {150}},
        TableCase{"GrayScaleThirds", [](TfcBitmap &s) { GrayScale(s); }, {255, 2, 3}, {255, 0, 3}},
        TableCase{"Invert", [](TfcBitmap &s) { Invert(s); }, {0, 1, 128, 255}, {255, 254, 127, 0}},
        TableCase{"SaturationZeroIsGray", [](TfcBitmap &s) { Saturation(s, 0); }, {7, 250},
                  {6, 249}}),
    [](const auto &info) { return info.param.name; });

TEST(GrayScale, WeighsChannelsEqually)
{
    TfcBitmap store;
    store.resizeBlank(1, 1);
    store.setPixel(0, 0, makePixel(200, 100, 10));
    GrayScale(store);
    EXPECT_EQ(store.pixel(0, 0), (Pixel{102, 102, 102}));
}

TEST(Saturation, ExaggeratesAndClampsEachChannel)
{
    TfcBitmap store;
    store.resizeBlank(1, 1);
    store.setPixel(0, 0, Pixel{10, 100, 200});
    Saturation(store, 500);
    EXPECT_EQ(store.pixel(0, 0), (Pixel{0, 98, 255}));
}

TEST(Saturation, ZeroGivesTheGrayOfEachPixel)
{
    TfcBitmap store;
    store.resizeBlank(1, 1);
    store.setPixel(0, 0, Pixel{10, 100, 200});
    Saturation(store, 0);
    EXPECT_EQ(store.pixel(0, 0), (Pixel{102, 102, 102}));
}

class Identity : public ::testing::TestWithParam<std::pair<std::string, std::function<void(TfcBitmap &)>>> {};

// Catches tables that drift by one at the ends of the range.
TEST_P(Identity, LeavesAColourfulPictureUnchanged)
{
    TfcBitmap store;
    testing::fillNoise(store, 13, 7, 5);
    const auto before = testing::pixelBytes(store);
    GetParam().second(store);
    EXPECT_EQ(testing::pixelBytes(store), before);
    EXPECT_TRUE(testing::paddingIntact(store));
}

INSTANTIATE_TEST_SUITE_P(
    Effects, Identity,
    ::testing::Values(
        std::pair<std::string, std::function<void(TfcBitmap &)>>{
            "Lightness0", [](TfcBitmap &s) { Lightness(s, 0); }},
        std::pair<std::string, std::function<void(TfcBitmap &)>>{
            "Contrast0", [](TfcBitmap &s) { Contrast(s, 0); }},
        std::pair<std::string, std::function<void(TfcBitmap &)>>{
            "Saturation256", [](TfcBitmap &s) { Saturation(s, 256); }},
        std::pair<std::string, std::function<void(TfcBitmap &)>>{
            "ApplyColorSilver", [](TfcBitmap &s) { ApplyColor(s, 192, 192, 192); }},
        std::pair<std::string, std::function<void(TfcBitmap &)>>{
            "TintZero", [](TfcBitmap &s) { Tint(s, 0, 0, 0); }},
        std::pair<std::string, std::function<void(TfcBitmap &)>>{
            "InvertTwice", [](TfcBitmap &s) { Invert(s); Invert(s); }},
        std::pair<std::string, std::function<void(TfcBitmap &)>>{
            "AlphaBlendZero", [](TfcBitmap &s) {
                TfcBitmap blend;
                blend.resizeBlank(3, 3);
                AlphaBlend(s, blend, 0, true);
            }}),
    [](const auto &info) { return info.param.first; });

// Masks and stretched blends are cached under the store's generation; a routine that wrote
// without bumping it would leave them stale.
TEST(Effects, WritingBumpsTheGeneration)
{
    TfcBitmap store;
    testing::fillNoise(store, 4, 4, 1);
    std::uint64_t generation = store.generation();
    for (const auto &run : std::vector<std::function<void(TfcBitmap &)>>{
             [](TfcBitmap &s) { Invert(s); }, [](TfcBitmap &s) { BlurPass(s, 1); },
             [](TfcBitmap &s) { Wave(s, 1, 1, 1, true); }, [](TfcBitmap &s) { Rotate(s, {-1, -1}, 30); },
             [](TfcBitmap &s) { Sharpen(s, 1); }, [](TfcBitmap &s) { Emboss(s); }}) {
        run(store);
        EXPECT_NE(store.generation(), generation);
        generation = store.generation();
    }
}

TEST(ApplyColor, ShiftsEachChannelByItsColourPart)
{
    TfcBitmap store;
    store.resizeBlank(2, 1);
    store.setPixel(0, 0, Pixel{100, 100, 100});
    store.setPixel(1, 0, Pixel{250, 5, 190});
    ApplyColor(store, 255, 0, 192); // red, green, blue
    EXPECT_EQ(store.pixel(0, 0), (Pixel{100, 0, 163}));
    EXPECT_EQ(store.pixel(1, 0), (Pixel{250, 0, 253}));
}

// Catches a key compared against the wrong byte order (red is the low byte of a colour value).
TEST(ApplyColor, LeavesTheTransparentColourAlone)
{
    TfcBitmap store;
    store.resizeBlank(2, 1);
    store.setPixel(0, 0, makePixel(255, 0, 0));
    store.setPixel(1, 0, makePixel(0, 0, 255));
    store.transparentColor = 0x0000FF; // red
    ApplyColor(store, 0, 0, 0);
    EXPECT_EQ(store.pixel(0, 0), makePixel(255, 0, 0));
    EXPECT_EQ(store.pixel(1, 0), makePixel(0, 0, 63));
}

TEST(Tint, AddsAndClampsPerChannel)
{
    TfcBitmap store;
    store.resizeBlank(1, 1);
    store.setPixel(0, 0, makePixel(200, 10, 100));
    Tint(store, 127, -20, 0);
    EXPECT_EQ(store.pixel(0, 0), makePixel(255, 0, 100));
}

TEST(MaskAndReplace, WorkOnWholePixels)
{
    TfcBitmap store;
    store.resizeBlank(3, 1);
    store.setPixel(0, 0, Pixel{1, 2, 3});
    store.setPixel(1, 0, Pixel{1, 2, 4});
    store.setPixel(2, 0, Pixel{1, 2, 3});
    TfcBitmap mask;
    store.copyInto(mask);
    ReplaceColor(store, Pixel{1, 2, 3}, Pixel{9, 8, 7});
    EXPECT_EQ(store.pixel(0, 0), (Pixel{9, 8, 7}));
    EXPECT_EQ(store.pixel(1, 0), (Pixel{1, 2, 4}));
    EXPECT_EQ(store.pixel(2, 0), (Pixel{9, 8, 7}));
    MakeMask(mask, Pixel{1, 2, 3});
    EXPECT_EQ(mask.pixel(0, 0), (Pixel{0, 0, 0}));
    EXPECT_EQ(mask.pixel(1, 0), (Pixel{255, 255, 255}));
    EXPECT_EQ(mask.pixel(2, 0), (Pixel{0, 0, 0}));
}

// --- AlphaBlend ---------------------------------------------------------------------------------

struct BlendCase {
    int picture;
    int blend;
    int amount;
    int expected;
};

class AlphaBlendValue : public ::testing::TestWithParam<BlendCase> {};

// Catches a truncating division: amount 1 with 255 over 0 must step down to 254.
TEST_P(AlphaBlendValue, MovesTowardTheBlendByFloor)
{
    const BlendCase c = GetParam();
    TfcBitmap store, blend;
    fillGray(store, Grid{{c.picture}});
    fillGray(blend, Grid{{c.blend}});
    AlphaBlend(store, blend, static_cast<std::uint8_t>(c.amount), false);
    EXPECT_EQ(grayResult(store), Grid{{c.expected}});
}

INSTANTIATE_TEST_SUITE_P(Effects, AlphaBlendValue,
                         ::testing::Values(BlendCase{100, 200, 75, 129}, BlendCase{100, 0, 75, 70},
                                           BlendCase{255, 0, 1, 254}, BlendCase{0, 255, 255, 254},
                                           BlendCase{0, 255, 1, 0}, BlendCase{37, 37, 200, 37}));

TEST(AlphaBlend, OtherSizeWithoutStretchRaisesAndChangesNothing)
{
    TfcBitmap store, blend;
    fillGray(store, testing::kPictureP);
    fillGray(blend, Grid{{0, 0}});
    try {
        AlphaBlend(store, blend, 100, false);
        FAIL() << "no error raised";
    } catch (const InvalidOperation &e) {
        EXPECT_STREQ(e.what(),
                     "In Alpha Blend, Blend Bitmap must be same dimensions as Current Bitmap");
    }
    EXPECT_EQ(grayResult(store), testing::kPictureP);
}

// Catches a stretch that misses the last column or row.
TEST(AlphaBlend, StretchedBlendCoversEveryPixel)
{
    TfcBitmap store, blend;
    fillGray(store, Grid(3, std::vector<int>(5, 0)));
    fillGray(blend, Grid{{255, 255}, {255, 255}});
    AlphaBlend(store, blend, 128, true);
    EXPECT_EQ(grayResult(store), Grid(3, std::vector<int>(5, 127)));
}

TEST(AlphaBlend, StretchUsesNearestColumns)
{
    TfcBitmap store, blend;
    fillGray(store, Grid{{0, 0, 0, 0}});
    fillGray(blend, Grid{{0, 255}});
    AlphaBlend(store, blend, 255, true);
    EXPECT_EQ(grayResult(store), (Grid{{0, 0, 254, 254}}));
}

// The key is the stretched blend's top-left pixel, not the blend's transparentColor.
TEST(AlphaBlend, TransparentBlendKeepsPixelsUnderItsTopLeftColour)
{
    TfcBitmap store, blend;
    fillGray(store, Grid{{100, 100, 100, 100}, {100, 100, 100, 100}});
    fillGray(blend, Grid{{0, 200}, {200, 0}});
    blend.transparent = true;
    blend.transparentColor = 0xC8C8C8;
    AlphaBlend(store, blend, 75, true);
    EXPECT_EQ(grayResult(store), (Grid{{100, 100, 129, 129}, {129, 129, 100, 100}}));
    EXPECT_TRUE(blend.transparent);
}

TEST(AlphaBlend, EmptyBlendChangesNothing)
{
    TfcBitmap store, blend;
    fillGray(store, testing::kPictureP);
    AlphaBlend(store, blend, 75, true);
    AlphaBlend(store, blend, 75, false);
    EXPECT_EQ(grayResult(store), testing::kPictureP);
}

TEST(AlphaBlend, SmoothBlendIsResampledBilinearly)
{
    TfcBitmap store, blend;
    fillGray(store, Grid{{0, 0, 0, 0}});
    fillGray(blend, Grid{{0, 255}});
    blend.smoothStretching = true;
    AlphaBlend(store, blend, 255, true);
    // Bilinear 0, 63, 127, 191, then moved 255/256 of the way there.
    EXPECT_EQ(grayResult(store), (Grid{{0, 62, 126, 190}}));
}

} // namespace
} // namespace vq::imaging
