#pragma once
// The watermark stamp: each watermark pixel weighted into the picture beneath it, with the
// program's exact arithmetic (single-precision weights, extended-precision sums, truncation).
#include <cstdint>

#include "capture/watermark.h"
#include "imaging/pixel_store.h"

namespace vq::capture {

/// The uniform weight of a transparency in percent: float(t x 0.01), or 1 when transparency
/// is off. `percent` is kept within 0..100.
float transparencyWeight(bool transparencyOn, int percent);
/// The weight of an alpha byte: float(a / 255).
float alphaWeight(std::uint8_t alpha);
/// One byte: trunc(wm x q + (1 - q) x old), as extended precision gives it.
std::uint8_t blendByte(std::uint8_t wm, std::uint8_t old, float q);

/// Where the stamp goes: the watermark's top-left corner at (left, top) of the picture, both as
/// the placement editors hold them.
struct StampPlacement {
    double horizontal = 0;
    double vertical = 0;
};

/// Stamps `wm` into `picture`, weighting each pixel by its alpha when the watermark has an alpha
/// plane, else by `uniformWeight`. Watermark pixels outside the picture are skipped. Only the
/// watermark's rectangle is touched.
void stampWatermark(imaging::PixelStore &picture, const WatermarkImage &wm, StampPlacement at,
                    float uniformWeight);

} // namespace vq::capture
