#include "imaging/picture24.h"

#include <cstring>

#include "imaging/bmp_codec.h"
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

std::vector<std::uint8_t> writeBmp24(const std::uint8_t *topDownRows, int width, int height,
                                     std::ptrdiff_t stride)
{
    return writeBmpRows(topDownRows, width, height, stride);
}

} // namespace vq::imaging
