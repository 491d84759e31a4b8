#pragma once
// Taking the size the driver delivers as the picture size, and moving the caption and watermark
// placements with it. Serves TFormGhost::UpdateCaptureSize (src/capture/form_ghost_capture.cpp),
// which writes the results into the option items and spin editors.
#include "platform/capture/capture_window.h"

#include <string>

namespace vq::capture {

/// "352 x 288".
std::string videoSizeText(int width, int height);

/// The six placements, kept in float so that repeated size changes do not drift.
struct Placements {
    float textX = 0, textY = 0, timeX = 0, timeY = 0, pictureX = 0, pictureY = 0;
    bool operator==(const Placements &) const = default;
};

inline constexpr float kPlacementLimit = 1000000.0f;

/// value × new / old in extended precision, stored as float and kept within ±1,000,000. The
/// factor is 1 when either size is not positive.
float rescalePlacement(float value, int oldSize, int newSize);
/// The integer shown for a placement: clamped, then truncated toward zero.
int placementValue(float value);
/// Horizontal placements follow the width, vertical ones the height.
Placements rescalePlacements(const Placements &placements, int oldWidth, int oldHeight, int newWidth,
                             int newHeight);

struct CaptureSize {
    bool statusRead = false;
    int width = 0;
    int height = 0;
};

/// The capture window's part of the size update: overlay and preview off, the status read, and
/// scaling off when it was read. A missing window reads nothing.
CaptureSize readCaptureSize(CaptureWindow *window);

} // namespace vq::capture
