#include "imaging/picture24.h"

#include <cstring>

#include "platform/jpeg/jpeg_codec.h"

namespace vq::imaging {

Picture24 Picture24::blank(int width, int height)
{
    Picture24 p;
    if (width < 1 || height < 1)
        return p;
    p.width = width;
    p.height = height;
    p.stride = strideFor(width);
    p.bgr.assign(static_cast<std::size_t>(p.stride) * height, 0xFF);
    return p;
}

PublishedPicture::PublishedPicture(Picture24 picture, std::uint64_t generation)
    : picture_(std::move(picture)), generation_(generation)
{
}

std::shared_ptr<const std::vector<std::uint8_t>> PublishedPicture::jpeg(int quality) const
{
    quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    std::lock_guard lock(jpegMutex_);
    if (jpegBytes_ && jpegQuality_ == quality)
        return jpegBytes_;
    if (picture_.isEmpty())
        return nullptr;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    if (!vq::jpeg::encode({picture_.bgr.data(), picture_.width, picture_.height, picture_.stride,
                           vq::jpeg::PixelLayout::Bgr24},
                          quality, *bytes))
        return nullptr;
    jpegQuality_ = quality;
    jpegBytes_ = std::move(bytes);
    return jpegBytes_;
}

std::vector<std::uint8_t> PublishedPicture::bmp() const
{
    return writeBmp24(picture_.bgr.data(), picture_.width, picture_.height, picture_.stride);
}

void OutputPictureStore::publish(Picture24 picture)
{
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = ++generation_;
    }
    auto published = std::make_shared<const PublishedPicture>(std::move(picture), generation);
    std::lock_guard lock(mutex_);
    latest_ = std::move(published);
}

std::shared_ptr<const PublishedPicture> OutputPictureStore::take() const
{
    std::lock_guard lock(mutex_);
    return latest_;
}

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

std::vector<std::uint8_t> writeBmp24(const std::uint8_t *topDownRows, int width, int height,
                                     std::ptrdiff_t stride)
{
    if (width < 0 || height < 0)
        width = height = 0;
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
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
    for (int y = 0; y < height; ++y)
        std::memcpy(h + 54 + static_cast<std::size_t>(height - 1 - y) * rowBytes,
                    topDownRows + y * stride, static_cast<std::size_t>(width) * 3);
    return file;
}

} // namespace vq::imaging
