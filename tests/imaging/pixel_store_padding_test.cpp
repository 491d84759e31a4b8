// Row padding carries no meaning: no drawing routine may read it as pixels or write it.
#include <functional>
#include <gtest/gtest.h>

#include "imaging/picture_convert.h"
#include "imaging/pixel_store.h"
#include "pixel_fixtures.h"

using namespace vq::imaging;
using vq::imaging::testing::pixelBytes;
using vq::imaging::testing::setPattern;

namespace {

constexpr std::uint8_t kSentinel = 0xA5;

void fillPadding(TfcBitmap &s)
{
    for (int y = 0; y < s.height(); ++y)
        std::fill_n(s.writableRow(y) + 3 * s.width(), s.rowPadding(), kSentinel);
}

bool paddingIntact(const TfcBitmap &s)
{
    for (int y = 0; y < s.height(); ++y)
        for (int i = 0; i < s.rowPadding(); ++i)
            if (s.row(y)[3 * s.width() + i] != kSentinel)
                return false;
    return true;
}

TEST(Padding, DrawsLeaveItAlone)
{
    const std::vector<std::pair<const char *, std::function<void(const TfcBitmap &, TfcBitmap &)>>> draws = {
        {"blit", [](const TfcBitmap &s, TfcBitmap &c) { blit(s, c, -1, 0); }},
        {"nearest", [](const TfcBitmap &s, TfcBitmap &c) { stretchNearest(s, c, Rect{0, 0, c.width() + 3, c.height()}); }},
        {"bilinear", [](const TfcBitmap &s, TfcBitmap &c) { stretchBilinear(s, c); }},
        {"tiled", [](const TfcBitmap &s, TfcBitmap &c) { drawTiled(s, c, Rect{0, 0, c.width(), c.height()}); }},
        {"masked", [](const TfcBitmap &s, TfcBitmap &c) { drawMasked(s, c, 0, 0); }},
        {"masked smooth stretch", [](const TfcBitmap &s, TfcBitmap &c) {
             drawStretched(s, c, Rect{0, 0, c.width() + 1, c.height() + 2}, true, true);
         }},
    };
    for (int w : {1, 2, 3, 5})
        for (const auto &[name, draw] : draws) {
            TfcBitmap src, canvas;
            setPattern(src, w + 1, 3);
            fillPadding(src);
            canvas.resizeBlank(w, 4);
            fillPadding(canvas);
            draw(src, canvas);
            EXPECT_TRUE(paddingIntact(canvas)) << name << " at width " << w;
            EXPECT_TRUE(paddingIntact(src)) << name << " at width " << w;
        }
}

// Pixels only: a store whose padding differs still converts to the same picture and back.
TEST(Padding, OutputPictureRoundTrip)
{
    TfcBitmap s;
    setPattern(s, 5, 3);
    const Picture24 p = toPicture24(s);
    EXPECT_EQ(p.stride, 16);
    TfcBitmap back;
    loadFromPicture24(p, back);
    EXPECT_EQ(pixelBytes(back), pixelBytes(s));

    Picture24 odd; // a wider stride than the store's
    odd.width = 2;
    odd.height = 2;
    odd.stride = 10;
    odd.bgr = {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 7, 8, 9, 10, 11, 12};
    loadFromPicture24(odd, back);
    EXPECT_EQ(pixelBytes(back), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    odd.bgr.pop_back();
    EXPECT_THROW(loadFromPicture24(odd, back), InvalidImage);
    EXPECT_EQ(back.width(), 2);
    loadFromPicture24(Picture24{}, back);
    EXPECT_TRUE(back.isBlank());
}

} // namespace
