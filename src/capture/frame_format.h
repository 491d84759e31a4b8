#pragma once
// The camera frame as an in-memory Windows bitmap file: the 14-byte file header, the 40-byte
// info header and the pixels at offset 54, rows bottom-up and padded to 4 bytes.
#include <array>
#include <cstdint>

namespace vq::capture {

inline constexpr int kFileHeaderSize = 14;
inline constexpr int kInfoHeaderSize = 40;
inline constexpr int kPixelOffset = kFileHeaderSize + kInfoHeaderSize;

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiBitfields = 3;

struct BitmapInfoHeader {
    std::uint32_t biSize = kInfoHeaderSize;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // positive: bottom-up rows
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = kBiRgb;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
    bool operator==(const BitmapInfoHeader &) const = default;
};

/// Byte length of one DIB row of `bitsPerRow` bits: a multiple of 4.
std::int64_t DibRowBytes(std::int64_t bitsPerRow);

/// A BI_RGB header of the given size and depth, rows bottom-up, biSizeImage filled in.
void FillBitmapInfoHeader(BitmapInfoHeader &header, int width, int height, int bitCount);

/// 1: the frame is copied as delivered (BI_RGB, BI_BITFIELDS); 2 to 5: the YUV formats YUY2,
/// UYVY, Y41P and "Y8  "; 0: any other, compressed, format.
int FrameFormatMode(std::uint32_t compression);

/// The file header and the info header, little-endian, as they open the frame file.
std::array<std::uint8_t, kPixelOffset> bitmapFileHeaders(const BitmapInfoHeader &header);

} // namespace vq::capture
