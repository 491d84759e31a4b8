#include "capture/capture_size.h"

namespace vq::capture {

std::string videoSizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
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

bool cameraDeliversOtherSize(CaptureWindow *window, int width, int height)
{
    Format format;
    if (!window || !window->getVideoFormat(format))
        return false;
    return format.width != width || format.height != height;
}

} // namespace vq::capture
