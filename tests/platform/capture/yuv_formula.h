#pragma once
// The YUV to B, G, R conversion the program promises (BT.601 limited range, integer), written out
// one pixel at a time for the converter tests.
#include <cstdint>

namespace vq::capture::testing {

inline int clampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

inline void formulaPixel(int y, int u, int v, std::uint8_t *bgr)
{
    const int c = y - 16, d = u - 128, e = v - 128;
    bgr[0] = static_cast<std::uint8_t>(clampByte((298 * c + 516 * d + 128) >> 8));
    bgr[1] = static_cast<std::uint8_t>(clampByte((298 * c - 100 * d - 208 * e + 128) >> 8));
    bgr[2] = static_cast<std::uint8_t>(clampByte((298 * c + 409 * e + 128) >> 8));
}

} // namespace vq::capture::testing
