#include "capture/frame_format.h"

#include "platform/capture/capture_types.h"

namespace vq::capture {

namespace {

void put16(std::uint8_t *p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t *p, std::uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}

} // namespace

std::int64_t DibRowBytes(std::int64_t bitsPerRow)
{
    return ((bitsPerRow + 31) / 32) * 4;
}

void FillBitmapInfoHeader(BitmapInfoHeader &header, int width, int height, int bitCount)
{
    header = {};
    header.biWidth = width;
    header.biHeight = height;
    header.biBitCount = static_cast<std::uint16_t>(bitCount);
    const std::int64_t size = DibRowBytes(static_cast<std::int64_t>(bitCount) * width) * height;
    header.biSizeImage = size > 0 && size <= 0xFFFFFFFFll ? static_cast<std::uint32_t>(size) : 0;
}

int FrameFormatMode(std::uint32_t compression)
{
    switch (compression) {
    case kBiRgb:
    case kBiBitfields: return 1;
    case fourcc('Y', 'U', 'Y', '2'): return 2;
    case fourcc('U', 'Y', 'V', 'Y'): return 3;
    case fourcc('Y', '4', '1', 'P'): return 4;
    case fourcc('Y', '8', ' ', ' '): return 5;
    default: return 0;
    }
}

std::array<std::uint8_t, kPixelOffset> bitmapFileHeaders(const BitmapInfoHeader &h)
{
    std::array<std::uint8_t, kPixelOffset> out{};
    out[0] = 'B';
    out[1] = 'M';
    put32(&out[2], static_cast<std::uint32_t>(kPixelOffset) + h.biSizeImage);
    put32(&out[10], kPixelOffset);
    std::uint8_t *p = &out[kFileHeaderSize];
    put32(p, h.biSize);
    put32(p + 4, static_cast<std::uint32_t>(h.biWidth));
    put32(p + 8, static_cast<std::uint32_t>(h.biHeight));
    put16(p + 12, h.biPlanes);
    put16(p + 14, h.biBitCount);
    put32(p + 16, h.biCompression);
    put32(p + 20, h.biSizeImage);
    put32(p + 24, static_cast<std::uint32_t>(h.biXPelsPerMeter));
    put32(p + 28, static_cast<std::uint32_t>(h.biYPelsPerMeter));
    put32(p + 32, h.biClrUsed);
    put32(p + 36, h.biClrImportant);
    return out;
}

} // namespace vq::capture
