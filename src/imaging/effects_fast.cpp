#include "imaging/effects_fast.h"

namespace vq::imaging::fast {

void alphaBlend(PixelSpan p, PixelSpan blend, std::uint8_t amount, const Pixel *key)
{
    reference::alphaBlend(p, blend, amount, key);
}

bool blurPass(PixelSpan p, std::int32_t r) { return reference::blurPass(p, r); }

void gaussianBlur(PixelSpan p, std::int32_t n)
{
    detail::gaussianPasses(p, n, [](PixelSpan s, std::int32_t r) { return blurPass(s, r); });
}

void sharpen(PixelSpan p, std::int32_t r) { reference::sharpen(p, r); }

void rotate(PixelSpan p, Point centre, long double angle) { reference::rotate(p, centre, angle); }

} // namespace vq::imaging::fast
