// Captions: their text, font size, time text and the pixels they leave; the size text and the
// kept placements of the caption and watermark options.
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "capture/caption.h"
#include "capture/caption_options.h"
#include "composition_test_app.h"

namespace vq::capture {
namespace {

using imaging::Pixel;
using imaging::PixelStore;

// ---- caption text ----------------------------------------------------------------------------

struct AssemblyCase {
    const char *name;
    bool ownOn;
    bool timeOn;
    bool timeFirst;
    const char *own;
    std::optional<const char *> expected;
};

class CaptionAssembly : public ::testing::TestWithParam<AssemblyCase> {};

TEST_P(CaptionAssembly, JoinsTheEnabledParts)
{
    const AssemblyCase &c = GetParam();
    const std::optional<QString> text = assembleCaption(
        {c.ownOn, c.timeOn, c.timeFirst, QString::fromUtf8(c.own), QStringLiteral("12/13 02:05:09 pm")});
    if (!c.expected) {
        EXPECT_FALSE(text.has_value()) << "nothing, not even a shadow, is drawn";
    } else {
        EXPECT_EQ(text.value_or(QStringLiteral("<none>")), QString::fromUtf8(*c.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, CaptionAssembly,
    ::testing::Values(
        AssemblyCase{"TextBoth", true, true, false, "Varnolt Software", "Varnolt Software  12/13 02:05:09 pm"},
        AssemblyCase{"TextOwnOnly", true, false, false, "Varnolt Software", "Varnolt Software"},
        AssemblyCase{"TextTimeOnly", false, true, false, "Varnolt Software", "12/13 02:05:09 pm"},
        AssemblyCase{"TextNeither", false, false, false, "Varnolt Software", std::nullopt},
        AssemblyCase{"TimeBoth", true, true, true, "Varnolt WebCam", "12/13 02:05:09 pm  Varnolt WebCam"},
        AssemblyCase{"TimeOwnOnly", true, false, true, "Varnolt WebCam", "Varnolt WebCam"},
        AssemblyCase{"TimeNeither", false, false, true, "Varnolt WebCam", std::nullopt},
        AssemblyCase{"OwnTextTrimmed", true, true, false, "  Varnolt Software  ",
                     "Varnolt Software  12/13 02:05:09 pm"},
        AssemblyCase{"EmptyOwnTextStillJoined", true, true, false, "   ", "  12/13 02:05:09 pm"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CaptionFont, PointsBecomePixelsAt96Dpi)
{
    const std::tuple<int, int> cases[] = {{8, 11}, {1, 1}, {9, 12}, {12, 16}, {72, 96}, {0, 1}, {-5, 1}, {500, 96}};
    for (const auto &[points, pixels] : cases)
        EXPECT_EQ(captionPixelSize(points), pixels) << points << " pt";
}

TEST(CaptionFont, CharsetTable)
{
    const std::tuple<const char *, int> cases[] = {
        {"Arabic", 178},   {"Cyrillic", 204},   {"Japanese (shift-JIS)", 128}, {"Korean (Wansung)", 129},
        {"Macintosh", 77}, {"Vietnamese", 163}, {"Western", 0},                {"western", 0},
        {"Klingon", 0},    {"", 0}};
    for (const auto &[name, value] : cases)
        EXPECT_EQ(charsetForName(QString::fromLatin1(name)), value) << name;
}

TEST(CaptionTime, GmtOffsetOnTheWallClock)
{
    const LocaleSettings us = LocaleSettings::enUs();
    const NaiveDateTime fiveAm{2024, 12, 13, 5, 0, 0, 0};
    EXPECT_EQ(captionTimeText(fiveAm, -12, QStringLiteral("MM/dd HH:mm"), us), QStringLiteral("12/12 17:00"));
    EXPECT_EQ(captionTimeText(fiveAm, 0, QStringLiteral("MM/dd HH:mm"), us), QStringLiteral("12/13 05:00"));
    // Offsets past the editor's range are kept within it.
    EXPECT_EQ(captionTimeText(fiveAm, 40, QStringLiteral("HH"), us), QStringLiteral("17"));
    EXPECT_EQ(captionTimeText(fiveAm, 0, QString::fromUtf8("\u00a9 yyyy, HH:mm:ss"), us),
              QString::fromUtf8("\u00a9 2024, 05:00:00"));
}

// ---- caption pixels ----------------------------------------------------------------------------

constexpr imaging::Colour kAqua = 0xFFFF00;  // RGB (0, 255, 255)
constexpr imaging::Colour kRed = 0x0000FF;   // RGB (255, 0, 0)
constexpr Pixel kAquaPixel{255, 255, 0};
constexpr Pixel kRedPixel{0, 0, 255};
constexpr Pixel kGround{0x20, 0x30, 0x40};

class CaptionPixels : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureGuiApplication(); }

    static void ground(PixelStore &store, int w = 160, int h = 40)
    {
        store.resizeBlank(w, h);
        store.fill(kGround);
    }
    static std::set<std::tuple<int, int, int>> colours(const PixelStore &s)
    {
        std::set<std::tuple<int, int, int>> out;
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x) {
                const Pixel p = s.pixel(x, y);
                out.insert({p.b, p.g, p.r});
            }
        return out;
    }
    static CaptionStyle style(imaging::Colour shadow, int x = 10, int y = 5, int points = 8)
    {
        return {QStringLiteral("Verdana"), points, kAqua, shadow, x, y};
    }
    static int rowsTouched(const PixelStore &s)
    {
        int rows = 0;
        for (int y = 0; y < s.height(); ++y) {
            bool any = false;
            for (int x = 0; x < s.width() && !any; ++x)
                any = s.pixel(x, y) != kGround;
            rows += any;
        }
        return rows;
    }
    static std::tuple<int, int, int> key(Pixel p) { return {p.b, p.g, p.r}; }
};

// Catches: antialiased glyphs (blended edge colours) and a background box behind the text.
TEST_F(CaptionPixels, WithoutShadowOnlyTheTextColourAppears)
{
    PixelStore s;
    ground(s);
    drawCaption(s, QStringLiteral("Varnolt Software"), style(imaging::kNoColour));
    const auto seen = colours(s);
    EXPECT_EQ(seen, (std::set{key(kGround), key(kAquaPixel)}));
    // The text sits below and right of its top-left corner.
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            if (s.pixel(x, y) != kGround) {
                EXPECT_GE(x, 10);
                EXPECT_GE(y, 5);
            }
}

// Catches: the shadow drawn over the text, or at another offset than one pixel right and down.
TEST_F(CaptionPixels, ShadowLiesOnePixelRightAndDownBeneathTheText)
{
    PixelStore plain, shadowed;
    ground(plain);
    ground(shadowed);
    const QString text = QStringLiteral("Varnolt WebCam 12:05");
    drawCaption(plain, text, style(imaging::kNoColour));
    drawCaption(shadowed, text, style(kRed));
    EXPECT_EQ(colours(shadowed), (std::set{key(kGround), key(kAquaPixel), key(kRedPixel)}));
    int textPixels = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            const bool isText = plain.pixel(x, y) == kAquaPixel;
            const bool underText = x > 0 && y > 0 && plain.pixel(x - 1, y - 1) == kAquaPixel;
            if (isText) {
                ++textPixels;
                EXPECT_EQ(shadowed.pixel(x, y), kAquaPixel) << x << "," << y;
                if (x + 1 < plain.width() && y + 1 < plain.height()) {
                    EXPECT_NE(shadowed.pixel(x + 1, y + 1), kGround);
                }
            } else if (underText) {
                EXPECT_EQ(shadowed.pixel(x, y), kRedPixel) << x << "," << y;
            } else {
                EXPECT_EQ(shadowed.pixel(x, y), kGround) << "nothing else changes at " << x << "," << y;
            }
        }
    EXPECT_GT(textPixels, 20);
}

TEST_F(CaptionPixels, LargerPointSizeCoversMoreRows)
{
    PixelStore small, large;
    ground(small, 400, 80);
    ground(large, 400, 80);
    drawCaption(small, QStringLiteral("Hd"), style(imaging::kNoColour, 2, 2, 8));
    drawCaption(large, QStringLiteral("Hd"), style(imaging::kNoColour, 2, 2, 24));
    EXPECT_GT(rowsTouched(large), 2 * rowsTouched(small));
}

// Catches: a crash or wrap-around for captions partly or wholly off the picture.
TEST_F(CaptionPixels, PlacementsOffThePictureAreClipped)
{
    const std::tuple<int, int, bool> cases[] = {
        {-6, -4, true}, {150, 30, true}, {-kPlacementLimit, 0, false}, {kPlacementLimit, kPlacementLimit, false},
        {0, -kPlacementLimit, false}};
    for (const auto &[x, y, visible] : cases) {
        PixelStore s;
        ground(s);
        drawCaption(s, QStringLiteral("Varnolt Software"), style(kRed, x, y));
        const auto seen = colours(s);
        EXPECT_TRUE(seen.count(key(kGround))) << x << "," << y;
        EXPECT_EQ(seen.size() > 1, visible) << x << "," << y;
        for (const auto &c : seen)
            EXPECT_TRUE(c == key(kGround) || c == key(kAquaPixel) || c == key(kRedPixel));
    }
}

TEST_F(CaptionPixels, PaddingBytesOfOddWidthsStayUntouched)
{
    PixelStore s;
    ground(s, 61, 20); // rows of 183 + 1 padding bytes
    std::vector<std::uint8_t> padding;
    for (int y = 0; y < s.height(); ++y)
        padding.push_back(s.row(y)[61 * 3]);
    drawCaption(s, QStringLiteral("WWWWWWWWWWWWWWWWWWWW"), style(kRed, 0, 0, 12));
    for (int y = 0; y < s.height(); ++y)
        EXPECT_EQ(s.row(y)[61 * 3], padding[static_cast<std::size_t>(y)]);
}

// ---- size text and kept placements --------------------------------------------------------------

struct SizeCase {
    const char *text;
    std::optional<QSize> size;
};

class VideoSizeText : public ::testing::TestWithParam<SizeCase> {};

TEST_P(VideoSizeText, BothPartsCheckedBeforeUse)
{
    EXPECT_EQ(parseVideoSize(QString::fromLatin1(GetParam().text)), GetParam().size) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, VideoSizeText,
    ::testing::Values(SizeCase{"352 x 288", QSize(352, 288)}, SizeCase{"160 x 120", QSize(160, 120)},
                      SizeCase{"640 x 480", QSize(640, 480)}, SizeCase{"400 x 300", QSize(400, 300)},
                      SizeCase{"8192 x 8192", QSize(8192, 8192)}, SizeCase{"320", std::nullopt},
                      SizeCase{"abc x 240", std::nullopt}, SizeCase{"320 x abc", std::nullopt},
                      SizeCase{"0 x 0", std::nullopt}, SizeCase{"100000 x 100000", std::nullopt},
                      SizeCase{"-320 x 240", std::nullopt}, SizeCase{"320 x ", std::nullopt},
                      SizeCase{"99999999999999 x 240", std::nullopt}, SizeCase{"", std::nullopt},
                      // The height starts two characters after the x, as the stored texts are written.
                      SizeCase{"320x240", QSize(320, 40)}));

TEST(KeptPlacements, DoubleSizeMovesTheCaptions)
{
    const KeptPlacements kept{30, 5, 190, 5, 0, 0};
    const KeptPlacements r = rescalePlacements(kept, QSize(320, 240), QSize(640, 480));
    EXPECT_EQ(std::make_tuple(r.textX, r.textY, r.timeX, r.timeY, r.pictureX, r.pictureY),
              std::make_tuple(60.f, 10.f, 380.f, 10.f, 0.f, 0.f));
}

// Catches: placements stored as integers, which drift with every size change.
TEST(KeptPlacements, RoundTripKeepsTheFraction)
{
    const float small = rescalePlacement(30, 176, 320);
    EXPECT_FLOAT_EQ(small, 16.5f);
    EXPECT_EQ(placementFromValue(small), 16);
    EXPECT_EQ(rescalePlacement(small, 320, 176), 30.0f);
}

TEST(KeptPlacements, OldSizeZeroKeepsTheValueAndHugeResultsAreBounded)
{
    EXPECT_EQ(rescalePlacement(30, 640, 0), 30.0f);
    EXPECT_EQ(rescalePlacement(900000, 8192, 1), static_cast<float>(kPlacementLimit));
    EXPECT_EQ(rescalePlacement(-900000, 8192, 1), -static_cast<float>(kPlacementLimit));
}

TEST(KeptPlacements, EditorValuesTruncateTowardZeroWithinBounds)
{
    const std::tuple<double, int> cases[] = {{30.9, 30},
                                             {-10.7, -10},
                                             {-0.5, 0},
                                             {2e9, kPlacementLimit},
                                             {-2e9, -kPlacementLimit},
                                             {std::numeric_limits<double>::infinity(), kPlacementLimit},
                                             {std::nan(""), -kPlacementLimit}};
    for (const auto &[value, placement] : cases)
        EXPECT_EQ(placementFromValue(value), placement) << value;
}

} // namespace
} // namespace vq::capture
