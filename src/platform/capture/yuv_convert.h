#pragma once
// Packed 4:2:2 (YUY2, UYVY) to 24-bit B, G, R with the program's one integer formula (BT.601,
// limited range): C = Y - 16, D = U - 128, E = V - 128,
//   B = clamp((298 C + 516 D + 128) >> 8)
//   G = clamp((298 C - 100 D - 208 E + 128) >> 8)
//   R = clamp((298 C + 409 E + 128) >> 8).
// The vector paths compute exactly these bytes (they are tested equal to the scalar one over every
// Y, U, V); the widest one the processor runs is chosen once, at the first call.
#include <cstdint>

namespace vq::capture {

enum class SimdPath { Scalar, Sse2, Avx2 };

/// Byte order inside each 4-byte pair of pixels.
enum class Packed422 { Yuy2, Uyvy };

/// Whether this processor runs `path`.
bool simdPathAvailable(SimdPath path);
/// The widest available path.
SimdPath bestSimdPath();

/// Converts `height` rows of `width` pixels; `dst` rows are bottom-up, `dstStride` bytes apart,
/// and their padding bytes are set to 0. Any thread.
void convertPacked422(const std::uint8_t *src, int srcStride, int width, int height,
                      std::uint8_t *dst, int dstStride, Packed422 order, SimdPath path);

} // namespace vq::capture
