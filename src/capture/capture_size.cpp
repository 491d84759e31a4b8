#include "capture/capture_size.h"

#include <algorithm>
#include <cmath>

namespace vq::capture {

std::string videoSizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

float rescalePlacement(float value, int oldSize, int newSize)
{
    long double scaled = value;
    if (oldSize > 0 && newSize > 0)
        scaled = scaled * newSize / oldSize;
    if (!std::isfinite(static_cast<double>(scaled)))
        scaled = 0;
    return static_cast<float>(std::clamp<long double>(scaled, -kPlacementLimit, kPlacementLimit));
}

int placementValue(float value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(value, -kPlacementLimit, kPlacementLimit)));
}

Placements rescalePlacements(const Placements &p, int oldWidth, int oldHeight, int newWidth, int newHeight)
{
    return {rescalePlacement(p.textX, oldWidth, newWidth),     rescalePlacement(p.textY, oldHeight, newHeight),
            rescalePlacement(p.timeX, oldWidth, newWidth),     rescalePlacement(p.timeY, oldHeight, newHeight),
            rescalePlacement(p.pictureX, oldWidth, newWidth), rescalePlacement(p.pictureY, oldHeight, newHeight)};
}

CaptureSize readCaptureSize(CaptureWindow *window)
{
    CaptureSize size;
    if (!window)
        return size;
    window->setOverlay(false);
    window->setPreview(false);
    Status status;
    if (!window->getStatus(status) || status.imageWidth <= 0 || status.imageHeight <= 0)
        return size;
    size = {true, status.imageWidth, status.imageHeight};
    window->setScale(false);
    return size;
}

} // namespace vq::capture
