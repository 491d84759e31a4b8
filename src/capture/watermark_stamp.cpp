#include "capture/watermark_stamp.h"

#include <algorithm>
#include <array>

#include "capture/caption_options.h"

namespace vq::capture {

float transparencyWeight(bool transparencyOn, int percent)
{
    if (!transparencyOn)
        return 1.0f;
    return static_cast<float>(std::clamp(percent, 0, 100) * 0.01L);
}

namespace {

const std::array<float, 256> &alphaWeights()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int a = 0; a < 256; ++a)
            t[static_cast<std::size_t>(a)] = static_cast<float>(a * (1.0L / 255));
        return t;
    }();
    return table;
}

} // namespace

float alphaWeight(std::uint8_t alpha)
{
    return alphaWeights()[alpha];
}

std::uint8_t blendByte(std::uint8_t wm, std::uint8_t old, float q)
{
    // Double gives the same truncation as extended precision for every weight the program uses
    // (all transparencies and alphas over all byte pairs), at a fraction of the cost.
    const double w = q;
    const double v = wm * w + (1.0 - w) * old;
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

void stampWatermark(imaging::PixelStore &picture, const WatermarkImage &wm, StampPlacement at,
                    float uniformWeight)
{
    if (picture.isBlank() || wm.empty())
        return;
    const std::int64_t W = picture.width();
    const std::int64_t H = picture.height();
    const std::int64_t w = wm.width;
    const std::int64_t h = wm.height;
    if (wm.pixels.size() < static_cast<std::size_t>(w * h * 3)
        || (wm.hasAlpha && wm.alpha.size() < static_cast<std::size_t>(w * h)))
        return;
    const std::array<float, 256> &weights = alphaWeights();
    const std::int64_t left = placementFromValue(at.horizontal);
    // The watermark's bottom row, counted from the picture's bottom.
    const std::int64_t bottom = placementFromValue(static_cast<double>(H - h) - at.vertical);
    const std::int64_t c0 = std::max<std::int64_t>(0, -left);
    const std::int64_t c1 = std::min<std::int64_t>(w, W - left);
    if (c0 >= c1)
        return;
    for (std::int64_t r = 0; r < h; ++r) {
        const std::int64_t ty = bottom + r;
        if (ty < 0 || ty >= H)
            continue;
        std::uint8_t *row = picture.writableRow(static_cast<std::int32_t>(H - 1 - ty));
        const std::uint8_t *src = wm.pixels.data() + (w * r) * 3;
        const std::uint8_t *alpha = wm.hasAlpha ? wm.alpha.data() + w * r : nullptr;
        for (std::int64_t c = c0; c < c1; ++c) {
            const float q = alpha ? weights[alpha[c]] : uniformWeight;
            std::uint8_t *px = row + (left + c) * 3;
            for (int k = 0; k < 3; ++k)
                px[k] = blendByte(src[c * 3 + k], px[k], q);
        }
    }
}

} // namespace vq::capture
