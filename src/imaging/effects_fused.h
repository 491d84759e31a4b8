#pragma once
// Runs of the chain's per-pixel steps done in one pass over the picture. Composing byte tables is
// exact, and a pixel's steps only read that pixel (and the blend pixel at its place), so each
// pass gives exactly the bytes of its steps run one after another.
#include <array>
#include <cstdint>

#include "imaging/reference.h"

namespace vq::imaging {
class ThreadPool;
}

namespace vq::imaging::fast {

/// GrayScale, Lightness, AlphaBlend, ApplyColor and Tint, in this order, each optional.
struct PointSteps {
    bool grayScale = false;
    std::int32_t lightness = 0;
    /// Same size as the picture; null for no blend. `blendKey`: blend pixels equal to it stay.
    const PixelSpan *blend = nullptr;
    std::uint8_t blendAmount = 0;
    const Pixel *blendKey = nullptr;
    /// ApplyColor parts (red, green, blue); off when `applyColor` is false. Pixels equal to
    /// `applyKey` (when set) skip ApplyColor but not Tint.
    bool applyColor = false;
    std::int32_t applyRed = 192, applyGreen = 192, applyBlue = 192;
    const Pixel *applyKey = nullptr;
    /// Tint offsets (red, green, blue); off when `tint` is false.
    bool tint = false;
    std::int32_t tintRed = 0, tintGreen = 0, tintBlue = 0;
    /// Saturation run after the others in the same pass; -1 for none.
    std::int32_t saturation = -1;
};

/// Whether any of the steps changes a pixel.
bool anyPointStep(const PointSteps &steps);
void pointSteps(PixelSpan p, const PointSteps &steps, ThreadPool *pool);

/// Invert (when `invert`) then Contrast(C) (when C is not 0), as one table pass.
void invertContrast(PixelSpan p, bool invert, std::int32_t C, ThreadPool *pool);

/// Flip horizontally, vertically, or both in one pass (a half turn).
void flip(PixelSpan p, bool horizontal, bool vertical, ThreadPool *pool);

} // namespace vq::imaging::fast
