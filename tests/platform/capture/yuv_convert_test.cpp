// The vector YUY2 / UYVY converters against the plain formula: every Y, U, V, every width's tail,
// odd source strides and the zeroed row padding, on each path this processor runs.
#include "platform/capture/yuv_convert.h"

#include <gtest/gtest.h>

#include "platform/capture/yuv_formula.h"

#include <random>
#include <vector>

namespace vq::capture {
namespace {

const char *nameOf(SimdPath path)
{
    return path == SimdPath::Avx2 ? "AVX2" : (path == SimdPath::Sse2 ? "SSE2" : "scalar");
}

std::vector<SimdPath> vectorPaths()
{
    std::vector<SimdPath> paths;
    for (SimdPath p : {SimdPath::Sse2, SimdPath::Avx2})
        if (simdPathAvailable(p))
            paths.push_back(p);
    return paths;
}

using testing::formulaPixel;

struct Frame {
    int width, height, srcStride, dstStride;
    std::vector<std::uint8_t> src;
};

std::vector<std::uint8_t> convert(const Frame &f, Packed422 order, SimdPath path)
{
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(f.dstStride) * f.height, 0xEE);
    convertPacked422(f.src.data(), f.srcStride, f.width, f.height, dst.data(), f.dstStride, order, path);
    return dst;
}

TEST(YuvConvert, ScalarPathIsTheFormulaBottomUpWithZeroPadding)
{
    Frame f{5, 3, 12, 16, {}};
    std::mt19937 random(3);
    for (int i = 0; i < f.srcStride * f.height; ++i)
        f.src.push_back(static_cast<std::uint8_t>(random()));
    const std::vector<std::uint8_t> out = convert(f, Packed422::Yuy2, SimdPath::Scalar);
    for (int y = 0; y < f.height; ++y) {
        const std::uint8_t *s = &f.src[static_cast<std::size_t>(y) * f.srcStride];
        const std::uint8_t *d = &out[static_cast<std::size_t>(f.height - 1 - y) * f.dstStride];
        for (int x = 0; x < f.width; ++x) {
            std::uint8_t want[3];
            const std::uint8_t *pair = s + (x / 2) * 4;
            formulaPixel(pair[(x % 2) * 2], pair[1], pair[3], want);
            EXPECT_EQ(std::vector<std::uint8_t>(d + 3 * x, d + 3 * x + 3),
                      std::vector<std::uint8_t>(want, want + 3)) << x << ", " << y;
        }
        EXPECT_EQ(d[15], 0) << "padding";
    }
}

// Every (Y, U, V): row u, pair v, and Y0 = y, Y1 = y + 128 over 128 frames.
TEST(YuvConvert, VectorPathsEqualTheFormulaForEveryYuv)
{
    const std::vector<SimdPath> paths = vectorPaths();
    if (paths.empty())
        GTEST_SKIP() << "no vector path on this processor";
    Frame f{512, 256, 1024, 1536, std::vector<std::uint8_t>(1024 * 256)};
    for (int y = 0; y < 128; ++y) {
        for (int u = 0; u < 256; ++u)
            for (int v = 0; v < 256; ++v) {
                std::uint8_t *pair = &f.src[static_cast<std::size_t>(u) * f.srcStride + 4 * v];
                pair[0] = static_cast<std::uint8_t>(y);
                pair[1] = static_cast<std::uint8_t>(u);
                pair[2] = static_cast<std::uint8_t>(y + 128);
                pair[3] = static_cast<std::uint8_t>(v);
            }
        const std::vector<std::uint8_t> want = convert(f, Packed422::Yuy2, SimdPath::Scalar);
        for (SimdPath path : paths)
            ASSERT_EQ(convert(f, Packed422::Yuy2, path), want) << nameOf(path) << ", Y " << y;
    }
}

// Widths 1 .. 40 reach every tail length of both vector widths; strides are odd on purpose.
TEST(YuvConvert, VectorPathsEqualScalarOnEveryTailAndStride)
{
    std::mt19937 random(11);
    for (SimdPath path : vectorPaths())
        for (Packed422 order : {Packed422::Yuy2, Packed422::Uyvy})
            for (int width = 1; width <= 40; ++width) {
                const int minimal = (width + 1) / 2 * 4;
                Frame f{width, 7, minimal + static_cast<int>(random() % 9), (width * 3 + 3) / 4 * 4, {}};
                f.src.resize(static_cast<std::size_t>(f.srcStride) * f.height);
                for (auto &b : f.src)
                    b = static_cast<std::uint8_t>(random());
                ASSERT_EQ(convert(f, order, path), convert(f, order, SimdPath::Scalar))
                    << nameOf(path) << (order == Packed422::Yuy2 ? " YUY2" : " UYVY") << ", width "
                    << width << ", stride " << f.srcStride;
            }
}

} // namespace
} // namespace vq::capture
