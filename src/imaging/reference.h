#pragma once
// Plain scalar effect kernels, written for clarity rather than speed. They decide every output
// byte; the optimised kernels must produce the same bytes.
#include <algorithm>
#include <array>
#include <cstdint>

#include "imaging/effects.h"

namespace vq::imaging {

/// Writable view of 24-bit rows: `width` pixels of B, G, R per row, rows `stride` bytes apart.
/// Only the 3 * width pixel bytes of a row are ever touched.
struct PixelSpan {
    std::uint8_t *data = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t stride = 0;

    bool empty() const { return data == nullptr || width <= 0 || height <= 0; }
    std::uint8_t *row(std::int64_t y) const { return data + y * stride; }
    std::uint8_t *at(std::int64_t x, std::int64_t y) const { return row(y) + 3 * x; }
};

/// View of a store's pixels (bumps its generation); an empty store gives an empty view.
PixelSpan spanOf(TfcBitmap &store);

namespace reference {

void grayScale(PixelSpan p);
void lightness(PixelSpan p, std::int32_t L);
void saturation(PixelSpan p, std::int32_t S);
void contrast(PixelSpan p, std::int32_t C);
/// `key`: pixels equal to it are skipped; null for none.
void applyColor(PixelSpan p, std::int32_t red, std::int32_t green, std::int32_t blue,
                const Pixel *key);
void tint(PixelSpan p, std::int32_t red, std::int32_t green, std::int32_t blue);
void invert(PixelSpan p);
void makeMask(PixelSpan p, Pixel key);
void replaceColor(PixelSpan p, Pixel from, Pixel to);
/// `blend` has the size of `p`. `key`: pixels whose blend pixel equals it stay; null for none.
void alphaBlend(PixelSpan p, PixelSpan blend, std::uint8_t amount, const Pixel *key);
/// Returns whether any byte changed.
bool blurPass(PixelSpan p, std::int32_t r);
void gaussianBlur(PixelSpan p, std::int32_t n);
void sharpen(PixelSpan p, std::int32_t r);
void sponge(PixelSpan p, std::int32_t n, RandomSource &random);
void emboss(PixelSpan p);
void flip(PixelSpan p, bool horizontal);
void wave(PixelSpan p, long double xDiv, long double yDiv, long double ratio, bool wrap);
void rotate(PixelSpan p, Point centre, long double angle);

} // namespace reference

namespace detail {
using ByteTable = std::array<std::uint8_t, 256>;
/// The byte tables of Lightness(L) and Contrast(C), and c + offset clamped (ApplyColor's
/// c - 192 + part, Tint's c + offset).
ByteTable lightnessTable(std::int32_t L);
ByteTable contrastTable(std::int32_t C);
ByteTable offsetTable(std::int64_t offset);
/// nearest(v), halves to even, saturated to +-2^62 (NaN gives 0), as a 64-bit integer.
std::int64_t nearestSaturated(long double v);
/// GaussianBlur's passes, using `pass` for one BlurPass; passes whose radius reaches past every
/// edge are all the same operation and stop once one of them changes nothing.
template <class Pass>
void gaussianPasses(PixelSpan p, std::int32_t n, Pass pass)
{
    if (p.empty() || n < 1)
        return;
    const std::int32_t saturated = std::max(p.width, p.height) - 1;
    std::int32_t r = n;
    while (r >= 1 && r >= saturated) {
        const bool changed = pass(p, r);
        --r;
        if (!changed) {
            r = std::min(r, saturated - 1);
            break;
        }
    }
    for (; r >= 1; --r)
        pass(p, r);
}
} // namespace detail

} // namespace vq::imaging
