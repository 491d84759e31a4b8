#include "imaging/pixel_store.h"

#include <gtest/gtest.h>

#include "pixel_fixtures.h"

using namespace vq::imaging;
using vq::imaging::testing::NotifyCounter;
using vq::imaging::testing::pixelBytes;
using vq::imaging::testing::setPattern;

namespace {

struct RowCase {
    std::int32_t width, rowBytes, padding;
};

class RowLayout : public ::testing::TestWithParam<RowCase> {};

// Catches a stride rounded the wrong way or a row table that ignores padding.
TEST_P(RowLayout, RowsArePaddedToFourBytes)
{
    const RowCase c = GetParam();
    TfcBitmap s;
    s.resizeBlank(c.width, 3);
    EXPECT_EQ(s.rowBytes(), c.rowBytes);
    EXPECT_EQ(s.rowPadding(), c.padding);
    EXPECT_EQ(s.imageBytes(), 3 * c.rowBytes);
    EXPECT_EQ(s.row(2) - s.row(0), 2 * c.rowBytes);
    EXPECT_EQ(TfcBitmap::rowBytesFor(c.width), c.rowBytes);
}

INSTANTIATE_TEST_SUITE_P(Widths, RowLayout,
                         ::testing::Values(RowCase{1, 4, 1}, RowCase{2, 8, 2}, RowCase{3, 12, 3},
                                           RowCase{4, 12, 0}, RowCase{5, 16, 1}));

TEST(PixelStore, BlankFillIsWhiteAndNotifiesOnce)
{
    TfcBitmap s;
    NotifyCounter n(s);
    s.resizeBlank(2, 2);
    EXPECT_EQ(n.count, 1);
    EXPECT_EQ(pixelBytes(s), std::vector<std::uint8_t>(12, 255));
}

struct ResizeCase {
    const char *name;
    std::int32_t w, h;
    bool empty;
    int notifications;
};

class Resize : public ::testing::TestWithParam<ResizeCase> {};

// A zero side is silent; a size past the side cap or the byte cap takes the allocation-failure
// path (empty, but listeners hear of it) instead of overflowing.
TEST_P(Resize, SizesAndCaps)
{
    const ResizeCase c = GetParam();
    TfcBitmap s;
    s.resizeBlank(3, 3);
    NotifyCounter n(s);
    s.resizeBlank(c.w, c.h);
    EXPECT_EQ(s.isBlank(), c.empty) << c.name;
    EXPECT_EQ(n.count, c.notifications) << c.name;
    if (c.empty) {
        EXPECT_EQ(s.width(), 0);
        EXPECT_EQ(s.height(), 0);
        EXPECT_EQ(s.imageBytes(), 0);
        EXPECT_EQ(s.pixels(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Resize,
    ::testing::Values(ResizeCase{"zero width", 0, 100, true, 0}, ResizeCase{"negative", -5, 5, true, 0},
                      ResizeCase{"side past cap", 16385, 1, true, 1},
                      ResizeCase{"bytes past cap", 9460, 9460, true, 1},
                      ResizeCase{"largest side", 16384, 1, false, 1}));

TEST(PixelStore, ResizeIfChangedKeepsPixelsOnlyAtTheSameSize)
{
    TfcBitmap s;
    setPattern(s, 3, 2);
    const auto before = pixelBytes(s);
    NotifyCounter n(s);
    s.resizeBlankIfChanged(3, 2);
    EXPECT_EQ(pixelBytes(s), before);
    EXPECT_EQ(n.count, 0);
    s.setPixelWidth(4);
    EXPECT_EQ(s.width(), 4);
    EXPECT_EQ(pixelBytes(s), std::vector<std::uint8_t>(4 * 2 * 3, 255));
}

TEST(Colours, ConversionsAndSystemColours)
{
    const Pixel red = colorToPixel(0x0000FF);
    EXPECT_EQ(red, (Pixel{0, 0, 255}));
    EXPECT_EQ(pixelToColor(red), 0x0000FFu);
    EXPECT_EQ(colorToPixel(0xFF8040), (Pixel{0xFF, 0x80, 0x40}));
    EXPECT_EQ(makePixel(1, 2, 3), (Pixel{3, 2, 1}));
    // The button face resolves through the system table, not as the raw number.
    EXPECT_EQ(colorToPixel(0x8000000F), colorToPixel(ColourResolver::instance().rgb(0x8000000F)));
    EXPECT_EQ(ColourResolver::instance().rgb(0x8000000F), 0xF0F0F0u);
    EXPECT_EQ(ColourResolver::instance().rgb(0x800000FF), 0u) << "unknown index";
    EXPECT_EQ(clampByte(300), 255);
    EXPECT_EQ(clampByte(-3), 0);
    EXPECT_EQ(clampRange(9, 0, 4), 4);
}

// The target's listeners must see the finished copy: bytes and every flag in place, once.
TEST(PixelStore, CopyIntoNotifiesOnceWithEverythingInPlace)
{
    TfcBitmap src;
    setPattern(src, 5, 3);
    src.transparent = true;
    src.smoothStretching = true;
    src.transparentColor = 0x00FF00;
    src.respectPalette = true;
    src.halftonePalette = true;
    src.pixelFormat = PixelFormat::Bits8;
    src.colorTable[5] = 77;
    src.hadColorTable = true;
    src.deeperThanDisplay = true;

    TfcBitmap dst;
    dst.resizeBlank(2, 2);
    int calls[2] = {0, 0};
    bool sawAll = true;
    for (int i = 0; i < 2; ++i)
        dst.addChangeListener([&, i](TfcBitmap &t) {
            ++calls[i];
            sawAll = sawAll && pixelBytes(t) == pixelBytes(src) && t.transparent && t.smoothStretching &&
                     t.transparentColor == 0x00FF00u && t.respectPalette && t.halftonePalette &&
                     t.pixelFormat == PixelFormat::Bits8 && t.colorTable[5] == 77 && t.hadColorTable &&
                     t.deeperThanDisplay;
        });
    src.copyInto(dst);
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(calls[1], 1);
    EXPECT_TRUE(sawAll);
    EXPECT_FALSE(dst.suppressChange);
}

TEST(PixelStore, TakeContentFromNothingEmptiesAndNotifiesOnce)
{
    TfcBitmap s;
    setPattern(s, 2, 2);
    NotifyCounter n(s);
    s.takeContentFrom(nullptr);
    EXPECT_TRUE(s.isBlank());
    EXPECT_EQ(n.count, 1);

    TfcBitmap empty;
    setPattern(s, 2, 2);
    n.count = 0;
    s.takeContentFrom(&empty);
    EXPECT_TRUE(s.isBlank());
    EXPECT_EQ(n.count, 1);
}

TEST(PixelStore, SaveAndRestoreKeepTheBytes)
{
    TfcBitmap s;
    setPattern(s, 5, 4);
    const auto before = pixelBytes(s);
    s.saveToMemory();
    EXPECT_TRUE(s.isBlank());
    EXPECT_TRUE(s.hasSavedImage());
    NotifyCounter n(s);
    s.restoreFromMemory();
    EXPECT_EQ(n.count, 1);
    EXPECT_EQ(s.width(), 5);
    EXPECT_EQ(pixelBytes(s), before);
    EXPECT_FALSE(s.hasSavedImage());
    s.restoreFromMemory(); // nothing kept: no change
    EXPECT_EQ(s.width(), 5);
}

TEST(PixelStore, LoadFromDibBitsRefusesShortData)
{
    TfcBitmap s;
    setPattern(s, 2, 2);
    const auto before = pixelBytes(s);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(TfcBitmap::rowBytesFor(3) * 2 - 1), 9);
    EXPECT_THROW(s.loadFromDibBits(bytes, 3, 2), InvalidImage);
    EXPECT_EQ(pixelBytes(s), before);
    bytes.push_back(9);
    s.loadFromDibBits(bytes, 3, 2);
    EXPECT_EQ(s.pixel(2, 1), (Pixel{9, 9, 9}));
}

TEST(PixelStore, StretchToSizeScalesTheCurrentPicture)
{
    TfcBitmap s;
    vq::imaging::testing::setGray(s, 2, 1, {0, 255});
    s.smoothStretching = true;
    NotifyCounter n(s);
    s.stretchToSize(4, 1);
    EXPECT_EQ(n.count, 1);
    EXPECT_EQ(vq::imaging::testing::blues(s), (std::vector<int>{0, 63, 127, 191}));
}

// A listener that removes itself (or another) while being told must not break the walk.
TEST(PixelStore, ListenersMayUnsubscribeWhileNotified)
{
    TfcBitmap s;
    std::vector<int> order;
    TfcBitmap::ListenerId second = 0;
    s.addChangeListener([&](TfcBitmap &) {
        order.push_back(1);
        s.removeChangeListener(second);
    });
    second = s.addChangeListener([&](TfcBitmap &) { order.push_back(2); });
    s.addChangeListener([&](TfcBitmap &) { order.push_back(3); });
    s.notifyChange();
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    s.suppressChange = true;
    s.notifyChange();
    EXPECT_EQ(order.size(), 2u);
}

TEST(PixelStore, MaskFollowsPixelChangesButNotTheKeyColourAlone)
{
    TfcBitmap s;
    vq::imaging::testing::setGray(s, 3, 1, {10, 20, 10});
    s.transparentColor = 0x0A0A0A; // gray 10
    EXPECT_EQ(s.mask(), (std::vector<std::uint8_t>{0, 1, 0}));
    s.transparentColor = 0x141414; // gray 20: the cached mask stays
    EXPECT_EQ(s.mask(), (std::vector<std::uint8_t>{0, 1, 0}));
    s.setPixel(0, 0, Pixel{20, 20, 20}); // a pixel change rebuilds it with the current key
    EXPECT_EQ(s.mask(), (std::vector<std::uint8_t>{0, 0, 1}));
}

} // namespace
