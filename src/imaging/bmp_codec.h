#pragma once
// BMP files: the one 24-bit writer of the program and a strict reader for outside files.
#include <cstdint>
#include <span>
#include <vector>

#include "imaging/pixel_store.h"

namespace vq::imaging {

/// Reads a BMP file strictly: 1, 4, 8, 16, 24 or 32 bits, uncompressed, bit fields or RLE, with
/// every size, offset and palette checked against the data. The picture becomes 24-bit in `out`
/// (one notification); its depth and colour table are kept as `out`'s source format. Throws
/// InvalidImage with a short reason and leaves `out` unchanged, without a notification.
void readBmp(std::span<const std::uint8_t> data, TfcBitmap &out);

/// A 24-bit BMP file: 14-byte file header, 40-byte info header, bottom-up rows padded to 4 bytes,
/// no compression. An empty store gives a 0 x 0 file.
std::vector<std::uint8_t> writeBmp(const TfcBitmap &store);
/// The same file from top-down B, G, R rows of any stride.
std::vector<std::uint8_t> writeBmpRows(const std::uint8_t *topDownRows, std::int32_t width,
                                       std::int32_t height, std::ptrdiff_t stride);

} // namespace vq::imaging
