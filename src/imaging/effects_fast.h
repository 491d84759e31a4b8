#pragma once
// Optimised effect kernels. Each gives exactly the bytes of its counterpart in reference.h.
#include "imaging/reference.h"

namespace vq::imaging::fast {

void saturation(PixelSpan p, std::int32_t S);
void invert(PixelSpan p);
void emboss(PixelSpan p);
/// `blend` is only read.
void alphaBlend(PixelSpan p, PixelSpan blend, std::uint8_t amount, const Pixel *key);
bool blurPass(PixelSpan p, std::int32_t r);
void gaussianBlur(PixelSpan p, std::int32_t n);
void sharpen(PixelSpan p, std::int32_t r);
/// Draws through a CounterRandom without virtual calls; any other source takes the plain path.
void sponge(PixelSpan p, std::int32_t n, RandomSource &random);
void wave(PixelSpan p, long double xDiv, long double yDiv, long double ratio, bool wrap);
void rotate(PixelSpan p, Point centre, long double angle);

} // namespace vq::imaging::fast
