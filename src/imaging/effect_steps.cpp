#include "imaging/effect_steps.h"

#include "imaging/effects_fast.h"
#include "imaging/effects_fused.h"
#include "imaging/thread_pool.h"

namespace vq::imaging {

void applyStepsOneByOne(TfcBitmap &t, const ChainSteps &s, RandomSource &random)
{
    if (s.grayScale)
        GrayScale(t);
    if (s.lightness != 0)
        Lightness(t, s.lightness);
    if (s.blendOn())
        AlphaBlend(t, *s.blend, s.blendAmount, true);
    if (s.applyColor)
        ApplyColor(t, s.applyRed, s.applyGreen, s.applyBlue);
    if (s.tint)
        Tint(t, s.tintRed, s.tintGreen, s.tintBlue);
    if (s.sponge != 0)
        Sponge(t, s.sponge, random);
    if (s.saturation != -1)
        Saturation(t, s.saturation);
    if (s.gaussianBlur != 0)
        GaussianBlur(t, s.gaussianBlur);
    if (s.embossed)
        Emboss(t);
    if (s.inverted)
        Invert(t);
    if (s.contrast != 0)
        Contrast(t, s.contrast);
    if (s.sharpen != 0)
        Sharpen(t, s.sharpen);
    if (s.flipHorizontal)
        Flip(t, true);
    if (s.flipVertical)
        Flip(t, false);
    if (s.waveRatio != 0 && s.waveXDiv != 0 && s.waveYDiv != 0)
        Wave(t, s.waveXDiv, s.waveYDiv, s.waveRatio, s.waveWrap);
    if (s.angle != 0)
        Rotate(t, s.centre, s.angle);
}

const TfcBitmap *ChainRunner::blendAtSize(const TfcBitmap &blend, std::int32_t w, std::int32_t h)
{
    if (blend.width() == w && blend.height() == h)
        return &blend;
    const bool fresh = stretchedFrom_ == &blend && stretchedGeneration_ == blend.generation() &&
                       stretchedSmooth_ == blend.smoothStretching && stretched_.width() == w &&
                       stretched_.height() == h;
    if (!fresh) {
        stretchedFrom_ = nullptr;
        stretched_.resizeBlank(w, h);
        if (stretched_.isBlank())
            return nullptr;
        drawInto(blend, stretched_, Rect{0, 0, w, h}, /*allowMask=*/false);
        stretchedFrom_ = &blend;
        stretchedGeneration_ = blend.generation();
        stretchedSmooth_ = blend.smoothStretching;
    }
    stretched_.transparent = blend.transparent;
    return &stretched_;
}

void ChainRunner::run(TfcBitmap &t, const ChainSteps &s, RandomSource &random, ThreadPool *pool)
{
    if (t.isBlank())
        return;
    const PixelSpan p = spanOf(t);

    fast::PointSteps point;
    point.grayScale = s.grayScale;
    point.lightness = s.lightness;
    PixelSpan blendSpan;
    Pixel blendKey, applyKey;
    if (s.blendOn()) {
        if (const TfcBitmap *blend = blendAtSize(*s.blend, t.width(), t.height())) {
            blendSpan = {const_cast<std::uint8_t *>(blend->pixels()), blend->width(),
                         blend->height(), blend->rowBytes()};
            point.blend = &blendSpan;
            point.blendAmount = s.blendAmount;
            // The key is the stretched blend's own top-left pixel, never its transparentColor.
            blendKey = blend->pixel(0, 0);
            point.blendKey = blend->transparent ? &blendKey : nullptr;
        }
    }
    point.applyColor = s.applyColor;
    point.applyRed = s.applyRed;
    point.applyGreen = s.applyGreen;
    point.applyBlue = s.applyBlue;
    if (s.applyColor && t.transparentColor != kNoColour) {
        applyKey = colorToPixel(t.transparentColor);
        point.applyKey = &applyKey;
    }
    point.tint = s.tint;
    point.tintRed = s.tintRed;
    point.tintGreen = s.tintGreen;
    point.tintBlue = s.tintBlue;
    // Sponge moves pixels between the two: Saturation joins the pass only without it.
    if (s.sponge == 0)
        point.saturation = s.saturation;
    fast::pointSteps(p, point, pool);
    if (s.sponge != 0) {
        // Saturation rides along with Sponge's rows on one thread; split over the pool it is
        // faster on its own.
        const bool split = pool && pool->bandsFor(p.height, p.width) > 1;
        fast::sponge(p, s.sponge, random, pool, split ? -1 : s.saturation);
        if (split && s.saturation != -1)
            fast::saturation(p, s.saturation, pool);
    }

    if (s.gaussianBlur >= 1)
        fast::gaussianBlur(p, s.gaussianBlur);
    if (s.embossed)
        fast::emboss(p);
    if (s.inverted && s.contrast == 0)
        fast::invert(p);
    else
        fast::invertContrast(p, s.inverted, s.contrast, pool);
    if (s.sharpen != 0)
        fast::sharpen(p, s.sharpen);
    fast::Moves moves;
    moves.flipHorizontal = s.flipHorizontal;
    moves.flipVertical = s.flipVertical;
    // Values of steps that are off stay at their defaults, so that they do not count as a change.
    if (s.waveRatio != 0 && s.waveXDiv != 0 && s.waveYDiv != 0) {
        moves.waveXDiv = s.waveXDiv;
        moves.waveYDiv = s.waveYDiv;
        moves.waveRatio = s.waveRatio;
        moves.waveWrap = s.waveWrap;
    }
    if (s.angle != 0) {
        moves.angle = s.angle;
        moves.centre = s.centre;
    }
    moves_.run(p, moves, pool);
}

} // namespace vq::imaging
