#pragma once
// JPEG encode and decode on libjpeg-turbo. No libjpeg error ever exits the process: every failure
// returns false with a short reason.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vq::jpeg {

enum class PixelLayout { Bgr24, Rgb24, Gray8 };

/// A picture in memory. Rows run top-down from `pixels`; a negative `stride` walks a bottom-up
/// buffer (pass the address of its last row).
struct ImageView {
    const std::uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
    PixelLayout layout = PixelLayout::Bgr24;
};

/// Largest picture that a decode accepts; a header beyond it is refused before any pixel memory.
struct DecodeLimits {
    int maxSide = 16384;
    std::int64_t maxPixels = std::int64_t{1} << 26;
    /// A file that ends before its picture does fails, instead of being filled in grey.
    bool refuseTruncated = false;
};

struct HeaderInfo {
    int width = 0;
    int height = 0;
    int components = 0;
};

/// Any thread. Quality is clamped to 1..100; baseline, 4:2:0, the library's defaults otherwise.
[[nodiscard]] bool encode(const ImageView &image, int quality, std::vector<std::uint8_t> &out,
                          std::string *error = nullptr);

/// Any thread. Reads only the header.
[[nodiscard]] bool readHeader(std::span<const std::uint8_t> data, HeaderInfo &info,
                              std::string *error = nullptr, DecodeLimits limits = {});

/// Any thread. Decodes into a caller buffer of exactly `width` x `height` (the header's size, else
/// false) with the given stride and layout. On failure the buffer may hold part of the picture.
[[nodiscard]] bool decodeInto(std::span<const std::uint8_t> data, std::uint8_t *dst, int width,
                              int height, std::ptrdiff_t stride, PixelLayout layout,
                              std::string *error = nullptr, DecodeLimits limits = {});

/// A decoded picture: packed top-down rows of width * 3 bytes in B, G, R order.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr;
};

/// Any thread. Whether the data ends with an end-of-image marker (cameras may pad after it). A
/// frame cut off in transfer does not.
[[nodiscard]] bool endsWithEndOfImage(std::span<const std::uint8_t> data);

/// Any thread. `out` is left unchanged on failure.
[[nodiscard]] bool decode(std::span<const std::uint8_t> data, DecodedImage &out,
                          std::string *error = nullptr, DecodeLimits limits = {});

} // namespace vq::jpeg
