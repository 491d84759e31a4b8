#pragma once
// The chain's sixteen steps as plain values, and the two ways to run them: one routine after
// another (the bytes every run must give), and the fast run that fuses per-pixel steps into
// single passes, keeps the stretched blend picture between runs and splits rows over a pool.
#include <cstdint>

#include "imaging/effects.h"
#include "imaging/pixel_moves.h"
#include "imaging/pixel_store.h"

namespace vq::imaging {

class ThreadPool;

/// One run's settings, colours already resolved; each step is off at its off value.
struct ChainSteps {
    bool grayScale = false;
    std::int32_t lightness = 0;
    const TfcBitmap *blend = nullptr; ///< off when null, empty or with an amount of 0
    std::uint8_t blendAmount = 0;
    bool applyColor = false;
    std::int32_t applyRed = 0, applyGreen = 0, applyBlue = 0;
    bool tint = false;
    std::int32_t tintRed = 0, tintGreen = 0, tintBlue = 0;
    std::int32_t sponge = 0;
    std::int32_t saturation = -1;
    std::int32_t gaussianBlur = 0;
    bool embossed = false;
    bool inverted = false;
    std::int32_t contrast = 0;
    std::int32_t sharpen = 0;
    bool flipHorizontal = false;
    bool flipVertical = false;
    std::int32_t waveXDiv = 0, waveYDiv = 0, waveRatio = 0; ///< off while any is 0
    bool waveWrap = false;
    std::int32_t angle = 0; ///< off at 0
    Point centre;

    bool blendOn() const { return blend && !blend->isBlank() && blendAmount != 0; }
};

/// The public routines, one after another in the chain's order.
void applyStepsOneByOne(TfcBitmap &target, const ChainSteps &steps, RandomSource &random);

/// The same bytes, faster. Keeps the blend picture stretched to the target's size until the
/// blend, its flags or the size change, and the table of the moving steps until they or the
/// size change. One thread at a time (the one that renders).
class ChainRunner {
public:
    /// `pool` null runs every kernel on the caller.
    void run(TfcBitmap &target, const ChainSteps &steps, RandomSource &random, ThreadPool *pool);

private:
    /// The blend at the target's size (the blend itself when it has it); null when it cannot be
    /// stretched.
    const TfcBitmap *blendAtSize(const TfcBitmap &blend, std::int32_t w, std::int32_t h);

    TfcBitmap stretched_;
    const TfcBitmap *stretchedFrom_ = nullptr;
    std::uint64_t stretchedGeneration_ = 0;
    bool stretchedSmooth_ = false;
    fast::PixelMoves moves_;
};

} // namespace vq::imaging
