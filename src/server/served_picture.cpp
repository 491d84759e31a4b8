#include "server/served_picture.h"

namespace vq::server {

ServedPicture::ServedPicture(const imaging::OutputPictureStore &pictures, Encode encode)
    : pictures_(pictures), encode_(std::move(encode))
{
    if (!encode_)
        encode_ = [](const imaging::PublishedPicture &picture, int quality) {
            return picture.jpeg(quality);
        };
}

std::shared_ptr<const ServedPicture::Entry> ServedPicture::current() const
{
    std::lock_guard lock(mutex_);
    return current_;
}

std::uint64_t ServedPicture::completedGeneration() const
{
    const auto entry = current();
    return entry ? entry->generation : 0;
}

http::SharedBody ServedPicture::get(int quality)
{
    const std::shared_ptr<const imaging::PublishedPicture> published = pictures_.take();
    if (!published)
        return nullptr;
    const auto upToDate = [&](const std::shared_ptr<const Entry> &entry) {
        return entry && entry->quality == quality && entry->generation >= published->generation();
    };
    std::shared_ptr<const Entry> last = current();
    if (upToDate(last))
        return last->body;
    std::unique_lock making(making_, std::try_to_lock);
    if (!making.owns_lock()) {
        if (last && last->quality == quality)
            return last->body;
        // Nothing at this quality to answer with: wait for the one being made.
        making.lock();
    }
    // Another request may have finished it meanwhile.
    last = current();
    if (upToDate(last))
        return last->body;
    http::SharedBody body = http::prepareBody(encode_(*published, quality));
    if (!body)
        return last && last->quality == quality ? last->body : nullptr;
    auto made = std::make_shared<const Entry>(Entry{published->generation(), quality, body});
    std::lock_guard lock(mutex_);
    current_ = std::move(made);
    return body;
}

} // namespace vq::server
