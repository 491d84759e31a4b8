#pragma once
// Taking the size the driver delivers as the picture size. Serves TFormGhost::UpdateCaptureSize
// (src/capture/form_ghost_capture.cpp), which writes the size into "Video Window Size" and moves
// the kept placements with it (caption_options.h).
#include "platform/capture/capture_window.h"

#include <string>

namespace vq::capture {

/// "352 x 288".
std::string videoSizeText(int width, int height);

struct CaptureSize {
    bool statusRead = false;
    int width = 0;
    int height = 0;
};

/// The capture window's part of the size update: overlay and preview off, the status read, and
/// scaling off when it was read. A missing window reads nothing.
CaptureSize readCaptureSize(CaptureWindow *window);

/// True when the window's camera delivers frames of another size than width x height; false
/// without a window or a readable format.
bool cameraDeliversOtherSize(CaptureWindow *window, int width, int height);

} // namespace vq::capture
