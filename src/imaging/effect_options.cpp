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

ChainSteps EffectOptions::steps() const
{
    ChainSteps s;
    s.grayScale = grayScale();
    s.lightness = lightness();
    s.blend = &alphaBlend_.bitmap();
    s.blendAmount = alphaBlend_.amount();
    if (color_ != kNoColour) {
        const std::uint32_t rgb = ColourResolver::instance().rgb(color_);
        s.applyColor = true;
        s.applyRed = rgb & 0xFF;
        s.applyGreen = (rgb >> 8) & 0xFF;
        s.applyBlue = (rgb >> 16) & 0xFF;
    }
    if (tintColor_ != kNoColour) {
        const std::uint32_t rgb = ColourResolver::instance().rgb(tintColor_);
        s.tint = true;
        s.tintRed = (rgb & 0xFF) >> 1;
        s.tintGreen = ((rgb >> 8) & 0xFF) >> 1;
        s.tintBlue = ((rgb >> 16) & 0xFF) >> 1;
    }
    s.sponge = sponge();
    s.saturation = saturation();
    s.gaussianBlur = gaussianBlur();
    s.embossed = embossed();
    s.inverted = inverted();
    s.contrast = contrast();
    s.sharpen = sharpen();
    s.flipHorizontal = horizontallyFlipped();
    s.flipVertical = verticallyFlipped();
    s.waveXDiv = wave_.xDiv();
    s.waveYDiv = wave_.yDiv();
    s.waveRatio = wave_.ratio();
    s.waveWrap = wave_.wrap();
    s.angle = rotation_.angle();
    s.centre = Point{rotation_.centerX(), rotation_.centerY()};
    return s;
}

void EffectOptions::runChain()
{
    TfcBitmap &t = *targetBitmap;
    baseImage(*sourcePicture, t);
    if (t.isBlank())
        return;
    runner_.run(t, steps(), random ? *random : defaultRandom(), pool);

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
