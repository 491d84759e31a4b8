#pragma once
// Option rules of the captions and the watermark placements: the "W x H" size text and the
// placements read from their editors and kept across size changes.
#include <QSize>
#include <QString>

#include <optional>

namespace vq::capture {

/// Placements are kept within this many pixels either way of the picture's corner.
inline constexpr int kPlacementLimit = 1'000'000;
/// The largest side a picture size may have.
inline constexpr int kMaxVideoSide = 8192;

/// A "Video Window Size" text such as "352 x 288": split at the first "x", the width before it
/// (less the one blank in front of it), the height from the second character after it. Both
/// must be decimal integers within 1..kMaxVideoSide; otherwise nothing, and nothing may change.
std::optional<QSize> parseVideoSize(const QString &text);

/// A spin editor's value as a placement: truncated toward zero, within +-kPlacementLimit.
int placementFromValue(double value);

/// A kept placement after a size change: newSize x kept / oldSize, stored as a float, so
/// repeated changes do not drift. An old size of 0 keeps the value.
float rescalePlacement(float kept, int newSize, int oldSize);

/// Kept placements of the text caption, the time caption and the watermark.
struct KeptPlacements {
    float textX = 0, textY = 0, timeX = 0, timeY = 0, pictureX = 0, pictureY = 0;
};

/// All six rescaled from `from` to `to`.
KeptPlacements rescalePlacements(const KeptPlacements &kept, QSize from, QSize to);

} // namespace vq::capture
