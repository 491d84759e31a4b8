#include <gtest/gtest.h>

#include "imaging/pixel_store.h"
#include "pixel_fixtures.h"

using namespace vq::imaging;
using vq::imaging::testing::blues;
using vq::imaging::testing::setGray;
using vq::imaging::testing::setPattern;

namespace {

struct BilinearCase {
    const char *name;
    std::int32_t sw, sh;
    std::vector<int> src;
    std::int32_t dw, dh;
    std::vector<int> expected;
};

class Bilinear : public ::testing::TestWithParam<BilinearCase> {};

// The exact 15-bit resample: truncating steps, weights that always sum to one, a 1-row or
// 1-column source reading itself as its neighbour.
TEST_P(Bilinear, MatchesTheFixedPointResample)
{
    const BilinearCase c = GetParam();
    TfcBitmap src, dst;
    setGray(src, c.sw, c.sh, c.src);
    dst.resizeBlank(c.dw, c.dh);
    stretchBilinear(src, dst);
    EXPECT_EQ(blues(dst), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, Bilinear,
    ::testing::Values(
        BilinearCase{"2x1 to 4x1", 2, 1, {0, 255}, 4, 1, {0, 63, 127, 191}},
        BilinearCase{"2x2 to 3x3", 2, 2, {0, 255, 255, 0}, 3, 3, {0, 84, 169, 84, 113, 141, 169, 141, 113}},
        BilinearCase{"3x2 to 2x2", 3, 2, {0, 100, 200, 50, 150, 250}, 2, 2, {0, 100, 25, 125}},
        BilinearCase{"1x1 to 3x2", 1, 1, {77}, 3, 2, {77, 77, 77, 77, 77, 77}},
        BilinearCase{"1 row, row reused", 3, 1, {0, 90, 180}, 3, 2, {0, 59, 119, 0, 59, 119}},
        BilinearCase{"1 column, right weight 0", 1, 2, {0, 200}, 2, 4, {0, 0, 50, 50, 100, 100, 150, 150}}));

TEST(Bilinear, ZeroSizedRectangleDrawsNothing)
{
    TfcBitmap src, canvas;
    setGray(src, 2, 2, {0, 0, 0, 0});
    src.smoothStretching = true;
    canvas.resizeBlank(4, 4);
    const auto gen = canvas.generation();
    drawInto(src, canvas, Rect{1, 1, 1, 4});
    drawInto(src, canvas, Rect{0, 2, 4, 2});
    EXPECT_EQ(canvas.generation(), gen);
    EXPECT_EQ(blues(canvas), std::vector<int>(16, 255));
}

struct NearestCase {
    std::int32_t from, to;
    std::vector<int> indices;
};

class Nearest : public ::testing::TestWithParam<NearestCase> {};

// Source column floor(dx * sw / dw): keeps the top-left pixel and repeats integer upscales.
TEST_P(Nearest, SourceIndices)
{
    const NearestCase c = GetParam();
    TfcBitmap src, canvas;
    std::vector<int> ramp;
    for (int i = 0; i < c.from; ++i)
        ramp.push_back(i);
    setGray(src, c.from, 1, ramp);
    canvas.resizeBlank(c.to, 1);
    stretchNearest(src, canvas, Rect{0, 0, c.to, 1});
    EXPECT_EQ(blues(canvas), c.indices);
    // Rows follow the same rule.
    setGray(src, 1, c.from, ramp);
    canvas.resizeBlank(1, c.to);
    stretchNearest(src, canvas, Rect{0, 0, 1, c.to});
    EXPECT_EQ(blues(canvas), c.indices);
}

INSTANTIATE_TEST_SUITE_P(Mappings, Nearest,
                         ::testing::Values(NearestCase{2, 5, {0, 0, 0, 1, 1}}, NearestCase{3, 2, {0, 1}},
                                           NearestCase{4, 2, {0, 2}}, NearestCase{2, 4, {0, 0, 1, 1}},
                                           NearestCase{5, 3, {0, 1, 3}}));

TEST(Draw, StretchIsClippedToTheCanvas)
{
    TfcBitmap src, canvas;
    setGray(src, 2, 1, {10, 20});
    canvas.resizeBlank(3, 1);
    stretchNearest(src, canvas, Rect{-2, 0, 6, 1}); // 8 wide: 10,10,10,10,20,20,20,20 from x = -2
    EXPECT_EQ(blues(canvas), (std::vector<int>{10, 10, 20}));
    src.smoothStretching = true;
    canvas.resizeBlank(3, 1);
    drawInto(src, canvas, Rect{1, -5, 100000, 100000}); // far past the canvas: no huge temporary
    EXPECT_EQ(blues(canvas)[0], 255);
    EXPECT_EQ(blues(canvas)[1], 10);
}

TEST(Draw, TilesStartAtTheOriginInStepsOfThePicture)
{
    TfcBitmap tile, canvas;
    tile.resizeBlank(100, 100);
    tile.setPixel(0, 0, Pixel{1, 1, 1});
    tile.setPixel(99, 0, Pixel{2, 2, 2});
    tile.setPixel(49, 0, Pixel{3, 3, 3});
    canvas.resizeBlank(250, 120);
    drawTiled(tile, canvas, Rect{0, 0, 250, 100});
    for (int x : {0, 100, 200})
        EXPECT_EQ(canvas.pixel(x, 0).b, 1) << x;
    EXPECT_EQ(canvas.pixel(199, 0).b, 2);
    EXPECT_EQ(canvas.pixel(249, 0).b, 3) << "the last tile reaches the edge, clipped";
    EXPECT_EQ(canvas.pixel(0, 100).b, 255) << "one row of tiles covers a height of 100";

    // An offset rectangle places tiles at (x - left, y - top).
    canvas.resizeBlank(60, 10);
    TfcBitmap small;
    setGray(small, 30, 1, std::vector<int>(30, 5));
    small.setPixel(0, 0, Pixel{9, 9, 9});
    drawTiled(small, canvas, Rect{40, 0, 100, 1});
    EXPECT_EQ(canvas.pixel(20, 0).b, 9); // tile at x = 60 lands at 20
    EXPECT_EQ(canvas.pixel(50, 0).b, 9); // tile at x = 90 lands at 50
    EXPECT_EQ(canvas.pixel(0, 0).b, 5);  // tile at x = 30 lands at -10
}

TEST(Draw, MaskedDrawKeepsTheCanvasUnderTheKey)
{
    TfcBitmap src, canvas;
    setGray(src, 3, 1, {40, 50, 60});
    src.transparent = true;

    // Key from the transparent colour.
    src.transparentColor = 0x323232; // 50
    canvas.resizeBlank(3, 1);
    drawInto(src, canvas, Rect{0, 0, 3, 1});
    EXPECT_EQ(blues(canvas), (std::vector<int>{40, 255, 60}));

    // Without a transparent colour the top-left pixel is the key (a fresh store: no cached mask).
    TfcBitmap plain;
    setGray(plain, 3, 1, {40, 50, 40});
    plain.transparent = true;
    canvas.resizeBlank(3, 1);
    drawInto(plain, canvas, Rect{0, 0, 3, 1});
    EXPECT_EQ(blues(canvas), (std::vector<int>{255, 50, 255}));

    // Drawing with the mask refused (a copy out) copies every pixel.
    canvas.resizeBlank(3, 1);
    drawInto(plain, canvas, Rect{0, 0, 3, 1}, false);
    EXPECT_EQ(blues(canvas), (std::vector<int>{40, 50, 40}));

    // A stretched masked draw keys on the stretched picture's own top-left pixel.
    src.transparentColor = kNoColour;
    TfcBitmap key50;
    setGray(key50, 2, 1, {50, 60});
    key50.transparent = true;
    key50.transparentColor = 0x3C3C3C; // ignored by the stretched copy
    canvas.resizeBlank(4, 1);
    drawInto(key50, canvas, Rect{0, 0, 4, 1});
    EXPECT_EQ(blues(canvas), (std::vector<int>{255, 255, 60, 60}));
}

struct PropCase {
    std::int32_t W, H, w, h;
    Rect topLeft, centred;
};

class Proportional : public ::testing::TestWithParam<PropCase> {};

TEST_P(Proportional, LargestFittingRectangle)
{
    const PropCase c = GetParam();
    EXPECT_EQ(proportionalRect(c.W, c.H, c.w, c.h, false), c.topLeft);
    EXPECT_EQ(proportionalRect(c.W, c.H, c.w, c.h, true), c.centred);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Proportional,
    ::testing::Values(PropCase{320, 240, 640, 480, {0, 0, 320, 240}, {0, 0, 320, 240}},
                      PropCase{320, 240, 100, 100, {0, 0, 240, 240}, {40, 0, 280, 240}},
                      PropCase{120, 120, 200, 100, {0, 0, 120, 60}, {0, 30, 120, 90}},
                      PropCase{121, 120, 3, 2, {0, 0, 121, 80}, {0, 20, 121, 100}},
                      PropCase{0, 120, 3, 2, {}, {}}, PropCase{120, 120, 0, 2, {}, {}},
                      PropCase{120, 120, 2, 0, {}, {}}));

} // namespace

namespace {

TEST(Draw, ExtremeRectanglesStayDefined)
{
    TfcBitmap src, canvas;
    setGray(src, 2, 2, {1, 2, 3, 4});
    canvas.resizeBlank(3, 3);
    const Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_EQ(huge.width(), INT32_MAX);
    drawInto(src, canvas, huge);
    src.smoothStretching = true;
    drawInto(src, canvas, huge);
    drawTiled(src, canvas, huge);
    drawInto(src, canvas, Rect{INT32_MAX - 1, 0, INT32_MAX, 1});
    blit(src, canvas, INT32_MIN, INT32_MAX);
    SUCCEED();
}

} // namespace
