#pragma once
// AVX2 forms of some row kernels, for processors that have it (checked once at run time). Each
// gives exactly the bytes of the plain form; the plain forms stay for other processors and for
// the tails of rows.
#include <cstdint>

namespace vq::imaging::fast {

/// Whether the AVX2 forms run: the processor has AVX2 and tests have not switched them off.
bool avx2Enabled();
/// Tests: false runs the plain forms only (until set back to true).
void setAvx2Allowed(bool allowed);

namespace avx2 {
/// Saturation(S) on the first pixels of a row, 16 at a time; returns how many it did.
std::int64_t saturationRow(std::uint8_t *row, std::int64_t width, std::int32_t S);
/// Rotate: for the first pixels of output row y, 4 at a time, the byte offset of the source pixel
/// in the packed copy (rows of `rowLength` bytes), -1 for a pixel outside the picture, -2 for one
/// too near a rounding tie to decide in double. Returns how many it did.
std::int64_t rotateOffsets(std::int32_t *offsets, std::int64_t W, std::int64_t H, std::int64_t rowLength,
                           std::int64_t y, std::int64_t cx, std::int64_t cy, double sd, double cd,
                           double tieMargin);
/// Sponge: for the first pixels of row y, 4 at a time, the byte offset (row y' * stride + 3 x') of
/// the pixel each copies, from CounterRandom(seed)'s draws t0 + 3 x, + 1, + 2. Returns how many.
std::int64_t spongeOffsets(std::int64_t *offsets, std::uint64_t seed, std::uint64_t t0, std::uint32_t n,
                           std::int64_t y, std::int64_t W, std::int64_t H, std::int64_t stride);
/// Invert (when `invert`) then Contrast(C) on the first bytes of a row, 32 at a time, for
/// |C| <= 511; returns how many bytes it did.
std::int64_t invertContrastBytes(std::uint8_t *bytes, std::int64_t count, bool invert, std::int32_t C);
/// GrayScale (when `gray`) then Lightness(L) on the first pixels of a row, 16 at a time; returns
/// how many pixels it did.
std::int64_t grayLightnessRow(std::uint8_t *row, std::int64_t width, bool gray, std::int32_t L);
/// c + first[k] then + second[k], each clamped to 0 .. 255 (k the channel, offsets within
/// -255 .. 255) on the first pixels of a row, 16 at a time; returns how many pixels it did.
std::int64_t offsetsRow(std::uint8_t *row, std::int64_t width, const std::int32_t first[3],
                        const std::int32_t second[3]);
/// BlurPass: out[i] = (A[i + s] + A[i - s] + B[i + s] + B[i - s]) >> 2 for i from `from` on, 32
/// at a time, while i + 32 <= `to` (`out` overlapping neither); sets `changed` when a byte
/// changed. Returns the first i it did not do.
std::int64_t blurBytes(const std::uint8_t *A, const std::uint8_t *B, std::uint8_t *out, std::int64_t from,
                       std::int64_t to, std::int64_t s, bool &changed);
/// Sharpen: partial[i] = 16 O[i] - (U[i - s] + U[i] + U[i + s] + D[i - s] + D[i] + D[i + s] +
/// O[i + s]) for i from `from` on, 16 at a time, while i + 16 <= `to`; returns the first i it
/// did not do.
std::int64_t sharpenPartial(const std::uint8_t *U, const std::uint8_t *D, const std::uint8_t *O,
                            std::int16_t *partial, std::int64_t from, std::int64_t to, std::int64_t s);
/// Sharpen's row recurrence out[i] = f(q[i] - out[i - s]) for i in [m, n), f(v) being
/// min(max(v, 0) >> 3, 255) and out[0 .. m) already in `row` (s <= m, q[i] - 255 within 16
/// bits). `original` guesses the left-hand values; `scratch` holds 2 n values. Writes
/// row[m .. n); false (nothing written) for rows too short for the vector form.
bool sharpenRow(std::uint8_t *row, const std::int16_t *q, const std::uint8_t *original,
                std::int16_t *scratch, std::int64_t n, std::int64_t m, std::int64_t s);
/// Pixel x of `out` becomes the three bytes at source + from[x] (four may be read there), for
/// the first pixels of a row, 8 at a time, stopping 3 pixels or more before its end; returns
/// how many it did.
std::int64_t gatherPixels(std::uint8_t *out, const std::uint8_t *source, const std::int32_t *from,
                          std::int64_t width);
/// Flip: pixels of `from` in reverse order into `to` (rows of `width` pixels that do not
/// overlap), 5 at a time from the second pixel on; returns the first pixel it did not do
/// (the first pixel and those from the returned one on are left to the caller).
std::int64_t reversePixels(const std::uint8_t *from, std::uint8_t *to, std::int64_t width);
} // namespace avx2

} // namespace vq::imaging::fast
