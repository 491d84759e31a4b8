#include "imaging/effects.h"

#include <random>

#include "imaging/effects_fast.h"
#include "imaging/reference.h"

namespace vq::imaging {

void RandomSource::skip(std::uint64_t draws)
{
    for (std::uint64_t i = 0; i < draws; ++i)
        random(0);
}

std::uint32_t CounterRandom::random(std::uint32_t m)
{
    return scale(at(position_++), m);
}

RandomSource &defaultRandom()
{
    thread_local CounterRandom generator{(std::uint64_t{std::random_device{}()} << 32) |
                                         std::random_device{}()};
    return generator;
}

void GrayScale(TfcBitmap &store) { reference::grayScale(spanOf(store)); }

void Lightness(TfcBitmap &store, std::int32_t L)
{
    if (L != 0)
        reference::lightness(spanOf(store), L);
}

void Saturation(TfcBitmap &store, std::int32_t S) { fast::saturation(spanOf(store), S); }

void Contrast(TfcBitmap &store, std::int32_t C)
{
    if (C != 0)
        reference::contrast(spanOf(store), C);
}

void ApplyColor(TfcBitmap &store, std::int32_t red, std::int32_t green, std::int32_t blue)
{
    if (store.isBlank())
        return;
    Pixel key;
    const bool keyed = store.transparentColor != kNoColour;
    if (keyed)
        key = colorToPixel(store.transparentColor);
    reference::applyColor(spanOf(store), red, green, blue, keyed ? &key : nullptr);
}

void Tint(TfcBitmap &store, std::int32_t red, std::int32_t green, std::int32_t blue)
{
    reference::tint(spanOf(store), red, green, blue);
}

void Invert(TfcBitmap &store) { fast::invert(spanOf(store)); }

void MakeMask(TfcBitmap &store, Pixel key) { reference::makeMask(spanOf(store), key); }

void ReplaceColor(TfcBitmap &store, Pixel from, Pixel to)
{
    reference::replaceColor(spanOf(store), from, to);
}

void AlphaBlend(TfcBitmap &store, const TfcBitmap &blend, std::uint8_t amount, bool allowStretch)
{
    // An empty blend would otherwise stretch to plain white and pull the picture toward it.
    if (store.isBlank() || blend.isBlank())
        return;
    const std::int32_t W = store.width(), H = store.height();
    TfcBitmap stretched;
    const TfcBitmap *source = &blend;
    if (blend.width() != W || blend.height() != H) {
        if (!allowStretch)
            throw InvalidOperation(
                "In Alpha Blend, Blend Bitmap must be same dimensions as Current Bitmap");
        stretched.resizeBlank(W, H);
        if (stretched.isBlank())
            return;
        stretched.transparent = blend.transparent;
        drawInto(blend, stretched, Rect{0, 0, W, H}, /*allowMask=*/false);
        source = &stretched;
    }
    // The key is the blend picture's own top-left pixel, never its transparentColor.
    const Pixel key = source->pixel(0, 0);
    const PixelSpan blendSpan{const_cast<std::uint8_t *>(source->pixels()), W, H,
                              source->rowBytes()};
    fast::alphaBlend(spanOf(store), blendSpan, amount, source->transparent ? &key : nullptr);
}

void BlurPass(TfcBitmap &store, std::int32_t r) { fast::blurPass(spanOf(store), r); }

void GaussianBlur(TfcBitmap &store, std::int32_t n)
{
    if (n >= 1)
        fast::gaussianBlur(spanOf(store), n);
}

void Sharpen(TfcBitmap &store, std::int32_t r) { fast::sharpen(spanOf(store), r); }

void Sponge(TfcBitmap &store, std::int32_t n, RandomSource &random)
{
    fast::sponge(spanOf(store), n, random);
}

void Sponge(TfcBitmap &store, std::int32_t n) { Sponge(store, n, defaultRandom()); }

void Emboss(TfcBitmap &store) { fast::emboss(spanOf(store)); }

void Flip(TfcBitmap &store, bool horizontal) { reference::flip(spanOf(store), horizontal); }

void Wave(TfcBitmap &store, long double xDiv, long double yDiv, long double ratio, bool wrap)
{
    fast::wave(spanOf(store), xDiv, yDiv, ratio, wrap);
}

void Rotate(TfcBitmap &store, Point centre, long double angle)
{
    fast::rotate(spanOf(store), centre, angle);
}

} // namespace vq::imaging
