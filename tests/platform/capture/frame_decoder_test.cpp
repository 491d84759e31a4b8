// Frame decoders against synthetic camera frames.
#include "platform/capture/frame_decoder.h"
#include "platform/capture/synthetic_camera.h"

#include <gtest/gtest.h>

#include "platform/capture/yuv_formula.h"

#include <cstdlib>
#include <random>

namespace vq::capture {
namespace {

using testing::formulaPixel;

std::vector<std::uint8_t> referenceDecode(const Format &f, const std::vector<std::uint8_t> &src)
{
    const int stride = ((f.width * 3 + 3) / 4) * 4;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * f.height, 0);
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t *s = &src[static_cast<std::size_t>(y) * f.bytesPerLine];
        std::uint8_t *d = &out[static_cast<std::size_t>(f.height - 1 - y) * stride];
        for (int x = 0; x < f.width; ++x) {
            if (f.fourcc == kFourccY800) {
                d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = s[x];
                continue;
            }
            const std::uint8_t *pair = s + (x / 2) * 4;
            const bool yuyv = f.fourcc == kFourccYuy2;
            const int yy = yuyv ? pair[(x % 2) * 2] : pair[1 + (x % 2) * 2];
            const int u = yuyv ? pair[1] : pair[0];
            const int v = yuyv ? pair[3] : pair[2];
            formulaPixel(yy, u, v, d + 3 * x);
        }
    }
    return out;
}

struct PackedCase {
    std::uint32_t fourcc;
    int width, height, padding;
};

class PackedDecoders : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedDecoders, EqualTheFormulaBottomUpWithZeroPadding)
{
    const PackedCase &c = GetParam();
    SyntheticConfig config;
    config.rowPadding = c.padding;
    const Format format = syntheticFormat(config, c.fourcc, c.width, c.height);
    const std::vector<std::uint8_t> frame = syntheticFrame(config, format, 5);
    auto decoder = DecoderRegistry::locate(format);
    ASSERT_TRUE(decoder);
    const DecodedFormat &out = decoder->outputFormat();
    std::vector<std::uint8_t> dst(out.sizeImage, 0xEE);
    ASSERT_TRUE(decoder->decode(frame.data(), frame.size(), dst.data(), out.stride));
    EXPECT_EQ(dst, referenceDecode(format, frame));
}

INSTANTIATE_TEST_SUITE_P(Formats, PackedDecoders,
                         ::testing::Values(PackedCase{kFourccYuy2, 320, 240, 0},
                                           PackedCase{kFourccYuy2, 320, 240, 64},
                                           PackedCase{kFourccUyvy, 402, 300, 0},
                                           PackedCase{kFourccUyvy, 176, 144, 64},
                                           PackedCase{kFourccY800, 402, 300, 0},
                                           PackedCase{kFourccY800, 160, 120, 64}));

TEST(PackedDecoders, RandomBytesEqualTheFormula)
{
    std::mt19937 random(7);
    Format format{kFourccYuy2, 34, 6, 34 * 2 + 4, 0, true, 0};
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(format.bytesPerLine) * format.height);
    for (auto &b : frame)
        b = static_cast<std::uint8_t>(random());
    auto decoder = DecoderRegistry::locate(format);
    ASSERT_TRUE(decoder);
    std::vector<std::uint8_t> dst(decoder->outputFormat().sizeImage);
    ASSERT_TRUE(decoder->decode(frame.data(), frame.size(), dst.data(), decoder->outputFormat().stride));
    EXPECT_EQ(dst, referenceDecode(format, frame));
}

TEST(DecoderRegistry, OutputIsAlways24BitAtTheSourceSize)
{
    auto decoder = DecoderRegistry::locate(Format{kFourccMjpg, 176, 144, 0, 50000, true, 0});
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->outputFormat().stride, 528);
    EXPECT_EQ(decoder->outputFormat().sizeImage, 528u * 144);
    for (std::uint32_t none : {kFourccH264, fourcc('Y', '4', '1', 'P'), fourcc('S', '5', '0', '1')}) {
        EXPECT_FALSE(DecoderRegistry::locate(Format{none, 320, 240, 0, 0, true, 0})) << fourccText(none);
        EXPECT_FALSE(DecoderRegistry::decodable(none));
    }
    EXPECT_FALSE(DecoderRegistry::locate(Format{kFourccYuy2, 0, 240, 0, 0, true, 0}));
    EXPECT_FALSE(DecoderRegistry::locate(Format{kFourccYuy2, 100000, 2, 0, 0, true, 0}));
}

double meanDifference(const std::vector<std::uint8_t> &bottomUp, int stride, const std::vector<std::uint8_t> &topDown,
                      int w, int h)
{
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 3; ++x)
            sum += std::abs(bottomUp[static_cast<std::size_t>(h - 1 - y) * stride + x] -
                            topDown[static_cast<std::size_t>(y) * w * 3 + x]);
    return sum / (static_cast<double>(w) * h * 3);
}

class MjpegDecoding : public ::testing::Test {
protected:
    std::vector<std::uint8_t> decode(const std::vector<std::uint8_t> &jpeg, bool *ok = nullptr)
    {
        auto decoder = DecoderRegistry::locate(format);
        std::vector<std::uint8_t> dst(decoder->outputFormat().sizeImage, 0xEE);
        const bool done = decoder->decode(jpeg.data(), jpeg.size(), dst.data(), decoder->outputFormat().stride);
        if (ok)
            *ok = done;
        else
            EXPECT_TRUE(done) << decoder->lastError();
        return dst;
    }

    SyntheticConfig config;
    Format format = syntheticFormat(config, kFourccMjpg, 402, 300);
};

TEST_F(MjpegDecoding, CloseToTheSourceAndTheRightWayUp)
{
    const std::vector<std::uint8_t> dst = decode(syntheticFrame(config, format, 9));
    const std::vector<std::uint8_t> source = renderSyntheticBgr(config, 402, 300, 9);
    EXPECT_LT(meanDifference(dst, 1208, source, 402, 300), 3.0);
    for (int y = 0; y < 300; ++y)
        EXPECT_EQ(dst[static_cast<std::size_t>(y) * 1208 + 1206], 0) << "padding row " << y;
}

TEST_F(MjpegDecoding, FramesWithoutHuffmanTablesDecodeIdentically)
{
    const std::vector<std::uint8_t> full = syntheticFrame(config, format, 2);
    config.mjpegWithoutDht = true;
    const std::vector<std::uint8_t> bare = syntheticFrame(config, format, 2);
    ASSERT_LT(bare.size(), full.size());
    EXPECT_EQ(decode(bare), decode(full));
}

TEST_F(MjpegDecoding, BadFramesAreRefused)
{
    const std::vector<std::uint8_t> good = syntheticFrame(config, format, 2);
    std::vector<std::uint8_t> corrupt = good;
    std::fill(corrupt.begin() + 2, corrupt.begin() + 64, std::uint8_t{0x5A});
    const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<std::uint8_t> padded = good;
    padded.resize(good.size() + 500, 0);  // padding after the end marker is fine
    std::fill(padded.end() - 100, padded.end(), std::uint8_t{0x33});
    const Format small = syntheticFormat(config, kFourccMjpg, 64, 48);
    const std::vector<std::uint8_t> otherSize = syntheticFrame(config, small, 2);
    bool ok = true;
    decode(corrupt, &ok);
    EXPECT_FALSE(ok) << "corrupt";
    decode(truncated, &ok);
    EXPECT_FALSE(ok) << "truncated";
    decode(otherSize, &ok);
    EXPECT_FALSE(ok) << "another size than the format's";
    decode({0xFF, 0xD8}, &ok);
    EXPECT_FALSE(ok) << "two bytes";
    decode(padded, &ok);
    EXPECT_TRUE(ok) << "zero padding";
}

TEST(PackedDecoders, ShortFramesAreRefused)
{
    SyntheticConfig config;
    for (std::uint32_t code : {kFourccYuy2, kFourccUyvy, kFourccY800, kFourccNv12}) {
        const Format format = syntheticFormat(config, code, 320, 240);
        const std::vector<std::uint8_t> frame = syntheticFrame(config, format, 1);
        auto decoder = DecoderRegistry::locate(format);
        ASSERT_TRUE(decoder) << fourccText(code);
        std::vector<std::uint8_t> dst(decoder->outputFormat().sizeImage);
        EXPECT_FALSE(decoder->decode(frame.data(), frame.size() - 1, dst.data(), decoder->outputFormat().stride))
            << fourccText(code);
        EXPECT_FALSE(decoder->decode(nullptr, 0, dst.data(), decoder->outputFormat().stride));
    }
}

TEST(SwscaleDecoders, Nv12CloseToTheSourceBottomUp)
{
    SyntheticConfig config;
    config.pattern = SyntheticPattern::Bars;
    const Format format = syntheticFormat(config, kFourccNv12, 320, 240);
    const std::vector<std::uint8_t> frame = syntheticFrame(config, format, 0);
    auto decoder = DecoderRegistry::locate(format);
    ASSERT_TRUE(decoder);
    std::vector<std::uint8_t> dst(decoder->outputFormat().sizeImage);
    ASSERT_TRUE(decoder->decode(frame.data(), frame.size(), dst.data(), decoder->outputFormat().stride));
    const std::vector<std::uint8_t> source = renderSyntheticBgr(config, 320, 240, 0);
    EXPECT_LT(meanDifference(dst, 960, source, 320, 240), 6.0);
}

} // namespace
} // namespace vq::capture
