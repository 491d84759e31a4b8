#pragma once
// Optimised effect kernels. Each gives exactly the bytes of its counterpart in reference.h.
#include <array>

#include "imaging/reference.h"

namespace vq::imaging {
class ThreadPool;
}

namespace vq::imaging::fast {

/// Saturation(S)'s tables, and one row of it.
struct SaturationTables {
    explicit SaturationTables(std::int32_t S);
    void row(std::uint8_t *row, std::int64_t width) const;
    std::int32_t S;
    std::array<std::int32_t, 256> m{}, base{};
    std::array<std::uint8_t, 256> third{};
};

/// Kernels given a pool split the rows over it; a null pool runs them on the caller.
void saturation(PixelSpan p, std::int32_t S, ThreadPool *pool = nullptr);
void invert(PixelSpan p);
void emboss(PixelSpan p);
/// `blend` is only read.
void alphaBlend(PixelSpan p, PixelSpan blend, std::uint8_t amount, const Pixel *key);
bool blurPass(PixelSpan p, std::int32_t r);
void gaussianBlur(PixelSpan p, std::int32_t n);
void sharpen(PixelSpan p, std::int32_t r);
/// Draws through a CounterRandom without virtual calls; any other source takes the plain path.
/// `then`, when not -1, runs Saturation(then) afterwards, row by row as each becomes final.
void sponge(PixelSpan p, std::int32_t n, RandomSource &random, ThreadPool *pool = nullptr,
            std::int32_t then = -1);
void wave(PixelSpan p, long double xDiv, long double yDiv, long double ratio, bool wrap,
          ThreadPool *pool = nullptr);
void rotate(PixelSpan p, Point centre, long double angle, ThreadPool *pool = nullptr);

} // namespace vq::imaging::fast
