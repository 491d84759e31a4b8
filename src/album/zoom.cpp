#include "album/zoom.h"

#include <cfloat>

namespace vq::album {

static_assert(LDBL_MANT_DIG == 64, "the zoom sizes need 80-bit extended precision");

int zoomSize(int base, int level)
{
    // c is the double nearest 0.01, widened: 0.01L would give 608 for 640 at -5.
    const double c = 0.01;
    volatile long double t = static_cast<long double>(base) * c;
    t = t * level;
    t = t + base;
    return static_cast<int>(t);
}

namespace {
ZoomResult sized(int level, int w, int h)
{
    return ZoomResult{true, level, zoomSize(w, level), zoomSize(h, level)};
}
} // namespace

ZoomResult zoomIn(int level, int step, int baseWidth, int baseHeight)
{
    ZoomResult r = sized(level + step, baseWidth, baseHeight);
    if (r.width > kZoomMaxSide || r.height > kZoomMaxSide ||
        static_cast<long long>(r.width) * r.height > kZoomMaxPixels)
        return ZoomResult{false, level, 0, 0};
    return r;
}

ZoomResult zoomOut(int level, int step, int baseWidth, int baseHeight)
{
    int next = level - step;
    if (next == 0)
        next = -step;
    ZoomResult r = sized(next, baseWidth, baseHeight);
    if (r.width < 1 || r.height < 1)
        return ZoomResult{false, level, 0, 0};
    return r;
}

} // namespace vq::album
