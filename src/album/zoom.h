#pragma once
// Zoom steps of the Image page: sizes in percent of the real size, computed in extended
// precision so that a whole result below the real size truncates one lower (640 at -5 % is 607).
namespace vq::album {

/// trunc(b * 0.01 * level + b), every step in 80-bit extended precision.
int zoomSize(int base, int level);

/// The largest zoomed picture: a side of 16384 pixels, 64 Mpixel.
inline constexpr int kZoomMaxSide = 16384;
inline constexpr long long kZoomMaxPixels = 1LL << 26;

struct ZoomResult {
    bool applied = false; ///< false: refused, nothing changes on screen
    int level = 0;        ///< the level afterwards
    int width = 0;
    int height = 0;
};

/// One step up; refused when the size would pass the caps.
ZoomResult zoomIn(int level, int step, int baseWidth, int baseHeight);
/// One step down, skipping level 0 on the way; refused when a side would be below 1.
ZoomResult zoomOut(int level, int step, int baseWidth, int baseHeight);

} // namespace vq::album
