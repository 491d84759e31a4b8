// Wave and Rotate: exact source positions, folds, background, and extreme arguments.
#include <limits>

#include "imaging/effects.h"
#include "imaging/effects_test.h"

namespace vq::imaging {
namespace {

using testing::fillGray;
using testing::Grid;
using testing::grayResult;
using testing::kPictureP;
using testing::kRampR;

constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

struct WaveCase {
    const char *name;
    long double xDiv, yDiv, ratio;
    bool wrap;
    Grid in;
    Grid out;
};

class WaveResult : public ::testing::TestWithParam<WaveCase> {};

// Catches plain modulo folds (-1 must become size - 2), integer divisions in the phase and
// a wrong rounding of the shifts.
TEST_P(WaveResult, TakesTheShiftedSourcePixels)
{
    const WaveCase &c = GetParam();
    TfcBitmap store;
    fillGray(store, c.in);
    Wave(store, c.xDiv, c.yDiv, c.ratio, c.wrap);
    EXPECT_EQ(grayResult(store), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, WaveResult,
    ::testing::Values(
        WaveCase{"Plain", 1, 1, 1, false, kPictureP,
                 {{10, 0, 120, 90}, {0, 160, 220, 255}, {80, 255, 255, 255}}},
        WaveCase{"Wrapped", 1, 1, 1, true, kPictureP,
                 {{10, 0, 120, 90}, {0, 160, 220, 250}, {80, 30, 90, 40}}},
        // Columns whose start row is H or more turn wholly white.
        WaveCase{"StartPastBottom", 1, 480, 5, false, kPictureP,
                 {{10, 255, 255, 60}, {250, 255, 255, 220}, {40, 255, 255, 255}}},
        // ... and so do columns whose start row is -H or less.
        WaveCase{"StartAboveTop", 1, 480, -5, false, kPictureP,
                 {{10, 255, 255, 255}, {250, 255, 255, 90}, {40, 255, 255, 60}}},
        // Negative start rows fold to (H - 1) - (-f mod H): -1 gives row 1 of three.
        WaveCase{"NegativeFold", 1, 1e9L, -1, true, kPictureP,
                 {{10, 0, 120, 90}, {250, 80, 160, 60}, {40, 200, 30, 220}}},
        WaveCase{"ZeroXDiv", 0, 1, 5, true, kPictureP, kPictureP},
        WaveCase{"ZeroYDiv", 1, 0, 5, false, kPictureP, kPictureP},
        // One row with start rows past it: row 0 is the only place to start.
        WaveCase{"OneRowWrapped", 1, 1, 3, true, Grid{{1, 2, 3, 4, 5}}, Grid{{1, 2, 3, 4, 5}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Wave, ExtremeArgumentsStayDefined)
{
    for (const bool wrap : {false, true})
        for (const long double ratio : {1e30L, -1e30L, kInf, 7.0L})
            for (const long double div : {1e-30L, -3.0L, 1e30L}) {
                TfcBitmap store;
                testing::fillNoise(store, 5, 3, 2);
                Wave(store, div, div, ratio, wrap);
                EXPECT_TRUE(testing::paddingIntact(store));
            }
}

struct RotateCase {
    const char *name;
    long double angle;
    Point centre;
    Grid in;
    Grid out;
};

class RotateResult : public ::testing::TestWithParam<RotateCase> {};

TEST_P(RotateResult, CopiesTheTurnedSourcePixel)
{
    const RotateCase &c = GetParam();
    TfcBitmap store;
    fillGray(store, c.in);
    Rotate(store, c.centre, c.angle);
    EXPECT_EQ(grayResult(store), c.out);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, RotateResult,
    ::testing::Values(
        // A positive angle turns clockwise on the screen.
        RotateCase{"Quarter", 90, {-1, -1}, kRampR,
                   {{12, 8, 4, 0}, {13, 9, 5, 1}, {14, 10, 6, 2}, {15, 11, 7, 3}}},
        RotateCase{"Half", 180, {-1, -1}, kRampR,
                   {{15, 14, 13, 12}, {11, 10, 9, 8}, {7, 6, 5, 4}, {3, 2, 1, 0}}},
        RotateCase{"Thirty", 30, {-1, -1}, kRampR,
                   {{4, 5, 1, 2}, {8, 9, 6, 6}, {9, 10, 10, 7}, {13, 14, 10, 11}}},
        RotateCase{"ExplicitMiddle", 90, {2, 2}, kRampR,
                   {{12, 8, 4, 0}, {13, 9, 5, 1}, {14, 10, 6, 2}, {15, 11, 7, 3}}},
        RotateCase{"FullTurn", 360, {-1, -1}, kRampR, kRampR},
        RotateCase{"ZeroAngle", 0, {1, 3}, kPictureP, kPictureP},
        // Corners that leave the picture show the top-left colour.
        RotateCase{"FarCentre", 90, {2147483647, -1}, kRampR, Grid(4, std::vector<int>(4, 0))}),
    [](const auto &info) { return std::string(info.param.name); });

// On the small 4 x 4 ramp the corners at 45 degrees still fall inside the picture.
TEST(Rotate, FortyFiveOnTheSmallRamp)
{
    TfcBitmap store;
    fillGray(store, kRampR);
    Rotate(store, {-1, -1}, 45);
    const Grid out = grayResult(store);
    EXPECT_EQ((std::vector<int>{out[0][0], out[0][3], out[3][0], out[3][3]}),
              (std::vector<int>{8, 2, 14, 11}));
}

TEST(Rotate, FortyFiveShowsTheTopLeftColourInEveryCorner)
{
    for (const int side : {8, 10}) {
        Grid ramp(side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                ramp[y].push_back(1 + y * side + x);
        TfcBitmap store;
        fillGray(store, ramp);
        Rotate(store, {-1, -1}, 45);
        const Grid out = grayResult(store);
        const int last = side - 1;
        for (const int v : {out[0][0], out[0][last], out[last][0], out[last][last]})
            EXPECT_EQ(v, 1) << side << " x " << side;
    }
}

TEST(Rotate, QuarterTurnsOfAColourPictureCompose)
{
    TfcBitmap once, twice;
    testing::fillNoise(once, 8, 8, 4);
    testing::fillNoise(twice, 8, 8, 4);
    Rotate(once, {-1, -1}, 180);
    Rotate(twice, {-1, -1}, 90);
    Rotate(twice, {-1, -1}, 90);
    EXPECT_EQ(testing::pixelBytes(once), testing::pixelBytes(twice));
}

TEST(Rotate, ExtremeAnglesStayDefined)
{
    for (const long double angle : {1e30L, -1e300L, kInf, kNaN, 12345.5L}) {
        TfcBitmap store;
        testing::fillNoise(store, 5, 4, 9);
        Rotate(store, {-2147483647 - 1, 2147483647}, angle);
        EXPECT_TRUE(testing::paddingIntact(store));
    }
}

} // namespace
} // namespace vq::imaging
