#include "platform/jpeg/jpeg_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

using namespace vq::jpeg;

namespace {

std::vector<std::uint8_t> gradient(int w, int h)
{
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t *p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1)); // blue ramps left to right
            p[1] = 128;
            p[2] = static_cast<std::uint8_t>(y * 255 / (h - 1)); // red ramps top to bottom
        }
    return px;
}

std::vector<std::uint8_t> encoded(int w, int h, int quality = 90)
{
    const auto px = gradient(w, h);
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(encode({px.data(), w, h, std::ptrdiff_t{w} * 3, PixelLayout::Bgr24}, quality, out));
    return out;
}

} // namespace

// Catches: swapped channels or flipped rows between the store's B,G,R order and the file.
TEST(JpegCodec, RoundTripKeepsChannelOrderAndRowOrder)
{
    const auto jpeg = encoded(64, 48);
    DecodedImage img;
    ASSERT_TRUE(decode(jpeg, img));
    ASSERT_EQ(img.width, 64);
    ASSERT_EQ(img.height, 48);
    const std::uint8_t *topRight = &img.bgr[(0 * 64 + 63) * 3];
    const std::uint8_t *bottomLeft = &img.bgr[(47 * 64 + 0) * 3];
    EXPECT_GT(topRight[0], 200);
    EXPECT_LT(topRight[2], 40);
    EXPECT_LT(bottomLeft[0], 40);
    EXPECT_GT(bottomLeft[2], 200);
}

// Catches: a bottom-up buffer written upside down.
TEST(JpegCodec, NegativeStrideEncodesBottomUpBuffer)
{
    const int w = 32, h = 32;
    auto px = gradient(w, h); // top-down; treat as bottom-up by walking from the last row
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(encode({px.data() + std::ptrdiff_t{w} * 3 * (h - 1), w, h, -std::ptrdiff_t{w} * 3,
                        PixelLayout::Bgr24}, 95, out));
    DecodedImage img;
    ASSERT_TRUE(decode(out, img));
    EXPECT_GT(img.bgr[(0 * w + 0) * 3 + 2], 200); // first row now holds the old last row
}

TEST(JpegCodec, QualityChangesSizeAndIsClamped)
{
    const auto low = encoded(128, 96, 5);
    const auto high = encoded(128, 96, 100);
    EXPECT_LT(low.size(), high.size());
    EXPECT_EQ(encoded(128, 96, -7), encoded(128, 96, 1));
    EXPECT_EQ(encoded(128, 96, 500), encoded(128, 96, 100));
}

// Catches: libjpeg's default error handler calling exit() on bad input.
TEST(JpegCodec, BadInputIsRefusedNotFatal)
{
    const auto good = encoded(40, 30);
    struct Case { const char *name; std::vector<std::uint8_t> bytes; };
    std::vector<Case> cases = {
        {"empty", {}},
        {"garbage", std::vector<std::uint8_t>(300, 0x5a)},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 20)},
        {"no image data", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 3)},
    };
    for (const auto &c : cases) {
        DecodedImage img;
        std::string error;
        img.width = 7;
        EXPECT_FALSE(decode(c.bytes, img, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(img.width, 7) << c.name << ": output changed on failure";
    }
}

TEST(JpegCodec, LimitsRefuseLargePicturesBeforeDecoding)
{
    const auto jpeg = encoded(200, 100);
    HeaderInfo info;
    ASSERT_TRUE(readHeader(jpeg, info));
    EXPECT_EQ(info.width, 200);
    EXPECT_FALSE(readHeader(jpeg, info, nullptr, DecodeLimits{150, 1 << 20}));
    EXPECT_FALSE(readHeader(jpeg, info, nullptr, DecodeLimits{16384, 199 * 100}));
    std::vector<std::uint8_t> dst(100 * 100 * 3);
    EXPECT_FALSE(decodeInto(jpeg, dst.data(), 100, 100, 300, PixelLayout::Bgr24))
        << "a target of the wrong size must be refused";
}

TEST(JpegCodec, EncodeRefusesEmptyPicture)
{
    std::vector<std::uint8_t> out;
    std::string error;
    EXPECT_FALSE(encode({}, 90, out, &error));
    EXPECT_FALSE(error.empty());
}

namespace {

// The library's own memory destination, row by row: the plain way to write the same file.
std::vector<std::uint8_t> plainLibraryEncode(const std::vector<std::uint8_t> &px, int w, int h, int quality)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&px[static_cast<std::size_t>(cinfo.next_scanline) * w * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

} // namespace

// Catches: a lost or repeated stretch where the output buffer grows, or rows handed over in
// batches out of step. Noise at quality 100 outgrows the first buffer several times.
TEST(JpegCodec, BytesEqualThePlainLibraryEncode)
{
    std::srand(3);
    for (const auto &[w, h] : {std::pair{1, 1}, {7, 33}, {176, 144}, {641, 479}})
        for (const bool noise : {false, true})
            for (int quality : {1, 75, 90, 100}) {
                std::vector<std::uint8_t> px = gradient(std::max(w, 2), std::max(h, 2));
                px.resize(static_cast<std::size_t>(w) * h * 3);
                if (noise)
                    for (auto &b : px)
                        b = static_cast<std::uint8_t>(std::rand());
                std::vector<std::uint8_t> out;
                ASSERT_TRUE(encode({px.data(), w, h, std::ptrdiff_t{w} * 3, PixelLayout::Bgr24}, quality, out));
                EXPECT_EQ(out, plainLibraryEncode(px, w, h, quality))
                    << w << " x " << h << (noise ? " noise" : " gradient") << ", quality " << quality;
            }
}
