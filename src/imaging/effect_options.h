#pragma once
// The effect settings of one imager and the fixed-order chain that turns its picture into its
// work bitmap. Every run starts again from the picture, so the result depends only on the
// current settings, never on the order in which they were changed.
#include <cstdint>
#include <functional>

#include "imaging/effect_steps.h"
#include "imaging/effects.h"
#include "imaging/pixel_store.h"

namespace vq::imaging {

class EffectOptions;

/// Rotation: angle in degrees (0 is off); a centre of -1 means the middle of the picture.
class RotateSettings {
public:
    explicit RotateSettings(EffectOptions &options) : options_(options) {}
    std::int32_t centerX() const { return centerX_; }
    std::int32_t centerY() const { return centerY_; }
    std::int32_t angle() const { return angle_; }
    void setCenterX(std::int32_t v);
    void setCenterY(std::int32_t v);
    void setAngle(std::int32_t v);

private:
    EffectOptions &options_;
    std::int32_t centerX_ = -1;
    std::int32_t centerY_ = -1;
    std::int32_t angle_ = 0;
};

/// Blending with a second picture, `amount` on a scale of 256 (0 is off).
class AlphaBlendSettings {
public:
    explicit AlphaBlendSettings(EffectOptions &options) : options_(options) {}
    std::uint8_t amount() const { return amount_; }
    void setAmount(std::uint8_t v);
    /// The blend picture, owned here. Setting it or its transparent flag renders nothing: the
    /// caller renders afterwards.
    const TfcBitmap &bitmap() const { return bitmap_; }
    TfcBitmap &bitmap() { return bitmap_; }
    void setBitmap(const TfcBitmap *picture) { bitmap_.takeContentFrom(picture); }
    bool transparent() const { return bitmap_.transparent; }
    void setTransparent(bool v) { bitmap_.transparent = v; }
    /// Renders the options, unless a render it started is still running.
    void notifyOptions();

private:
    EffectOptions &options_;
    std::uint8_t amount_ = 0;
    TfcBitmap bitmap_;
    bool notifying_ = false;
};

/// Wave distortion; off while any of ratio, xDiv, yDiv is 0.
class WaveSettings {
public:
    explicit WaveSettings(EffectOptions &options) : options_(options) {}
    std::int32_t xDiv() const { return xDiv_; }
    std::int32_t yDiv() const { return yDiv_; }
    std::int32_t ratio() const { return ratio_; }
    bool wrap() const { return wrap_; }
    void setXDiv(std::int32_t v);
    void setYDiv(std::int32_t v);
    void setRatio(std::int32_t v);
    void setWrap(bool v);

private:
    EffectOptions &options_;
    std::int32_t xDiv_ = 0;
    std::int32_t yDiv_ = 0;
    std::int32_t ratio_ = 0;
    bool wrap_ = false;
};

/// The integer properties, in the order of their shared setter's index.
enum class IntOption { Lightness, Saturation, Sponge, GaussianBlur, Contrast, Sharpen };
/// The boolean properties, in the order of their shared setter's index.
enum class BoolOption { Embossed, Inverted, GrayScale, HorizontallyFlipped, VerticallyFlipped };

/// Effect settings of one imager. Every setter compares first: an unchanged value does nothing,
/// a changed one is stored and the chain runs at once (or once at the end of a BatchUpdate).
/// One thread at a time: the thread that renders the imager.
class EffectOptions {
public:
    EffectOptions();
    EffectOptions(const EffectOptions &) = delete;
    EffectOptions &operator=(const EffectOptions &) = delete;

    // Wiring by the owner.
    const TfcBitmap *sourcePicture = nullptr; ///< the unprocessed picture (not owned)
    TfcBitmap *targetBitmap = nullptr;        ///< the work bitmap (not owned); its smoothing governs the base stretch
    std::function<bool()> ownerLoading;       ///< true while the owner reads its stored settings
    std::function<void(EffectOptions &)> onChange; ///< after every completed run
    bool tiled = false;                       ///< a smaller picture repeats instead of stretching
    /// Generator for Sponge; null uses the library's default one.
    RandomSource *random = nullptr;
    /// Threads the effects split their rows over; null runs them on the rendering thread.
    ThreadPool *pool = nullptr;

    AlphaBlendSettings &alphaBlend() { return alphaBlend_; }
    const AlphaBlendSettings &alphaBlend() const { return alphaBlend_; }
    RotateSettings &rotation() { return rotation_; }
    const RotateSettings &rotation() const { return rotation_; }
    WaveSettings &wave() { return wave_; }
    const WaveSettings &wave() const { return wave_; }

    Colour color() const { return color_; }
    void setColor(Colour c);
    Colour tintColor() const { return tintColor_; }
    void setTintColor(Colour c);

    std::int32_t intValue(IntOption which) const;
    void setInt(IntOption which, std::int32_t v);
    bool flag(BoolOption which) const;
    void setFlag(BoolOption which, bool v);

    std::int32_t lightness() const { return intValue(IntOption::Lightness); }
    std::int32_t saturation() const { return intValue(IntOption::Saturation); } ///< -1 is off
    std::int32_t sponge() const { return intValue(IntOption::Sponge); }
    std::int32_t gaussianBlur() const { return intValue(IntOption::GaussianBlur); }
    std::int32_t contrast() const { return intValue(IntOption::Contrast); }
    std::int32_t sharpen() const { return intValue(IntOption::Sharpen); }
    void setLightness(std::int32_t v) { setInt(IntOption::Lightness, v); }
    void setSaturation(std::int32_t v) { setInt(IntOption::Saturation, v); }
    void setSponge(std::int32_t v) { setInt(IntOption::Sponge, v); }
    void setGaussianBlur(std::int32_t v) { setInt(IntOption::GaussianBlur, v); }
    void setContrast(std::int32_t v) { setInt(IntOption::Contrast, v); }
    void setSharpen(std::int32_t v) { setInt(IntOption::Sharpen, v); }

    bool embossed() const { return flag(BoolOption::Embossed); }
    bool inverted() const { return flag(BoolOption::Inverted); }
    bool grayScale() const { return flag(BoolOption::GrayScale); }
    bool horizontallyFlipped() const { return flag(BoolOption::HorizontallyFlipped); }
    bool verticallyFlipped() const { return flag(BoolOption::VerticallyFlipped); }
    void setEmbossed(bool v) { setFlag(BoolOption::Embossed, v); }
    void setInverted(bool v) { setFlag(BoolOption::Inverted, v); }
    void setGrayScale(bool v) { setFlag(BoolOption::GrayScale, v); }
    void setHorizontallyFlipped(bool v) { setFlag(BoolOption::HorizontallyFlipped, v); }
    void setVerticallyFlipped(bool v) { setFlag(BoolOption::VerticallyFlipped, v); }

    /// One-way: the options never render again.
    void lockChanges() { ++lockCount_; }
    std::int32_t lockCount() const { return lockCount_; }

    /// Rebuilds the target from the picture and applies every effect that is on, in the fixed
    /// order, then calls onChange. Does nothing (and calls nothing) while the owner is loading,
    /// the target is empty, there is no or an empty picture, or the options are locked.
    /// Inside a BatchUpdate the run is deferred to the batch's end.
    void applyEffects();

    /// Number of completed runs, for callers that count renders.
    std::uint64_t renderCount() const { return renders_; }

    /// The current settings as the chain applies them (colours resolved).
    ChainSteps steps() const;

private:
    friend class BatchUpdate;
    void runChain();
    void baseImage(const TfcBitmap &picture, TfcBitmap &target) const;

    AlphaBlendSettings alphaBlend_;
    RotateSettings rotation_;
    WaveSettings wave_;
    Colour color_ = kNoColour;
    Colour tintColor_ = kNoColour;
    std::int32_t ints_[6] = {0, -1, 0, 0, 0, 0};
    bool flags_[5] = {false, false, false, false, false};
    std::int32_t lockCount_ = 0;
    std::int32_t batchDepth_ = 0;
    bool batchPending_ = false;
    std::uint64_t renders_ = 0;
    ChainRunner runner_;
};

/// Groups several changes of one imager's options into one render at the end (only when
/// something asked for a render meanwhile). Nests.
class BatchUpdate {
public:
    explicit BatchUpdate(EffectOptions &options);
    /// Renders when something asked for it; a render error reaches the caller, unless the batch
    /// ends because of another exception (then nothing renders).
    ~BatchUpdate() noexcept(false);
    BatchUpdate(const BatchUpdate &) = delete;
    BatchUpdate &operator=(const BatchUpdate &) = delete;

private:
    EffectOptions &options_;
    int uncaught_;
};

} // namespace vq::imaging
