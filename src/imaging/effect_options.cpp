#include "imaging/effect_options.h"

#include <exception>

namespace vq::imaging {

namespace {

template <typename T>
bool change(T &field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

} // namespace

void RotateSettings::setCenterX(std::int32_t v)
{
    if (change(centerX_, v))
        options_.applyEffects();
}

void RotateSettings::setCenterY(std::int32_t v)
{
    if (change(centerY_, v))
        options_.applyEffects();
}

void RotateSettings::setAngle(std::int32_t v)
{
    if (change(angle_, v))
        options_.applyEffects();
}

void AlphaBlendSettings::setAmount(std::uint8_t v)
{
    if (change(amount_, v))
        options_.applyEffects();
}

void AlphaBlendSettings::notifyOptions()
{
    if (notifying_)
        return;
    notifying_ = true;
    try {
        options_.applyEffects();
    } catch (...) {
        notifying_ = false;
        throw;
    }
    notifying_ = false;
}

void WaveSettings::setXDiv(std::int32_t v)
{
    if (change(xDiv_, v))
        options_.applyEffects();
}

void WaveSettings::setYDiv(std::int32_t v)
{
    if (change(yDiv_, v))
        options_.applyEffects();
}

void WaveSettings::setRatio(std::int32_t v)
{
    if (change(ratio_, v))
        options_.applyEffects();
}

void WaveSettings::setWrap(bool v)
{
    if (change(wrap_, v))
        options_.applyEffects();
}

EffectOptions::EffectOptions() : alphaBlend_(*this), rotation_(*this), wave_(*this) {}

void EffectOptions::setColor(Colour c)
{
    if (change(color_, c))
        applyEffects();
}

void EffectOptions::setTintColor(Colour c)
{
    if (change(tintColor_, c))
        applyEffects();
}

std::int32_t EffectOptions::intValue(IntOption which) const
{
    return ints_[static_cast<int>(which)];
}

void EffectOptions::setInt(IntOption which, std::int32_t v)
{
    if (change(ints_[static_cast<int>(which)], v))
        applyEffects();
}

bool EffectOptions::flag(BoolOption which) const
{
    return flags_[static_cast<int>(which)];
}

void EffectOptions::setFlag(BoolOption which, bool v)
{
    if (change(flags_[static_cast<int>(which)], v))
        applyEffects();
}

void EffectOptions::applyEffects()
{
    // The guards, in this order.
    if (ownerLoading && ownerLoading())
        return;
    if (!targetBitmap || targetBitmap->isBlank())
        return;
    if (!sourcePicture)
        return;
    if (sourcePicture->isBlank())
        return;
    if (lockCount_ >= 1)
        return;
    if (batchDepth_ > 0) {
        batchPending_ = true;
        return;
    }
    runChain();
}

void EffectOptions::baseImage(const TfcBitmap &picture, TfcBitmap &target) const
{
    const std::int32_t W = target.width(), H = target.height();
    if (picture.width() == W && picture.height() == H) {
        target.loadPixelsFrom(picture); // a straight copy, taking the picture's transparent flag
        return;
    }
    // Key areas of a masked picture would otherwise keep the previous render's pixels.
    if (picture.transparent)
        target.fillWhite();
    if (tiled)
        drawTiled(picture, target, Rect{0, 0, W, H});
    else
        drawStretched(picture, target, Rect{0, 0, W, H}, target.smoothStretching, picture.transparent);
}

void EffectOptions::runChain()
{
    TfcBitmap &t = *targetBitmap;
    baseImage(*sourcePicture, t);
    if (t.isBlank())
        return;

    if (grayScale())
        GrayScale(t);
    if (lightness() != 0)
        Lightness(t, lightness());
    if (alphaBlend_.amount() != 0 && !alphaBlend_.bitmap().isBlank())
        AlphaBlend(t, alphaBlend_.bitmap(), alphaBlend_.amount(), true);
    if (color_ != kNoColour) {
        const std::uint32_t rgb = ColourResolver::instance().rgb(color_);
        ApplyColor(t, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    }
    if (tintColor_ != kNoColour) {
        const std::uint32_t rgb = ColourResolver::instance().rgb(tintColor_);
        Tint(t, (rgb & 0xFF) >> 1, ((rgb >> 8) & 0xFF) >> 1, ((rgb >> 16) & 0xFF) >> 1);
    }
    if (sponge() != 0) {
        if (random)
            Sponge(t, sponge(), *random);
        else
            Sponge(t, sponge());
    }
    if (saturation() != -1)
        Saturation(t, saturation());
    if (gaussianBlur() != 0)
        GaussianBlur(t, gaussianBlur());
    if (embossed())
        Emboss(t);
    if (inverted())
        Invert(t);
    if (contrast() != 0)
        Contrast(t, contrast());
    if (sharpen() != 0)
        Sharpen(t, sharpen());
    if (horizontallyFlipped())
        Flip(t, true);
    if (verticallyFlipped())
        Flip(t, false);
    if (wave_.ratio() != 0 && wave_.xDiv() != 0 && wave_.yDiv() != 0)
        Wave(t, static_cast<long double>(wave_.xDiv()), static_cast<long double>(wave_.yDiv()),
             static_cast<long double>(wave_.ratio()), wave_.wrap());
    if (rotation_.angle() != 0)
        Rotate(t, Point{rotation_.centerX(), rotation_.centerY()},
               static_cast<long double>(rotation_.angle()));

    ++renders_;
    if (onChange)
        onChange(*this);
}

BatchUpdate::BatchUpdate(EffectOptions &options)
    : options_(options), uncaught_(std::uncaught_exceptions())
{
    ++options_.batchDepth_;
}

BatchUpdate::~BatchUpdate() noexcept(false)
{
    if (--options_.batchDepth_ > 0 || !options_.batchPending_)
        return;
    options_.batchPending_ = false;
    if (std::uncaught_exceptions() > uncaught_)
        return;
    options_.applyEffects(); // the guards are tested again at the end
}

} // namespace vq::imaging
