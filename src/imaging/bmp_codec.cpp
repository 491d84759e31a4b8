#include "imaging/bmp_codec.h"

#include <cstring>

namespace vq::imaging {

namespace {

void put16(std::uint8_t *p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

std::vector<std::uint8_t> writeBmpRows(const std::uint8_t *topDownRows, std::int32_t width,
                                       std::int32_t height, std::ptrdiff_t stride)
{
    if (width <= 0 || height <= 0 || !topDownRows || !TfcBitmap::sizeAllowed(width, height))
        width = height = 0;
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(TfcBitmap::rowBytesFor(width));
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> file(54 + static_cast<std::size_t>(imageBytes), 0);
    std::uint8_t *h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<std::uint32_t>(file.size()));
    put32(h + 10, 54);
    put32(h + 14, 40);
    put32(h + 18, static_cast<std::uint32_t>(width));
    put32(h + 22, static_cast<std::uint32_t>(height));
    put16(h + 26, 1);
    put16(h + 28, 24);
    put32(h + 34, imageBytes);
    put32(h + 38, 2835); // 72 dpi
    put32(h + 42, 2835);
    for (std::int32_t y = 0; y < height; ++y)
        std::memcpy(h + 54 + static_cast<std::size_t>(height - 1 - y) * rowBytes,
                    topDownRows + y * stride, static_cast<std::size_t>(width) * 3);
    return file;
}

std::vector<std::uint8_t> writeBmp(const TfcBitmap &store)
{
    return writeBmpRows(store.pixels(), store.width(), store.height(), store.rowBytes());
}

} // namespace vq::imaging
