#pragma once
// The picture the server answers with: the JPEG of the newest published picture, written once into
// its memory file and swapped in whole. While one request makes the body of a new picture, the
// others are answered at once with the last complete one instead of waiting for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "imaging/picture24.h"
#include "platform/http/http_server_layer.h"

namespace vq::server {

class ServedPicture {
public:
    /// JPEG bytes of a picture at a quality, or null when encoding failed.
    using Encode = std::function<http::SharedBytes(const imaging::PublishedPicture &, int quality)>;

    /// `encode` defaults to the picture's own shared encode.
    explicit ServedPicture(const imaging::OutputPictureStore &pictures, Encode encode = {});

    /// Any thread, several at a time. The body of the newest picture at `quality` (1..100) when it
    /// is complete or nobody is making it yet (then this request makes it); while another request
    /// makes it, the last complete body at this quality. Null when nothing was published or the
    /// picture could not be encoded, and no older body at this quality is there to answer with.
    http::SharedBody get(int quality);

    /// Any thread. Generation of the newest complete body, 0 before the first.
    std::uint64_t completedGeneration() const;

private:
    struct Entry {
        std::uint64_t generation = 0;
        int quality = 0;
        http::SharedBody body;
    };
    std::shared_ptr<const Entry> current() const;

    const imaging::OutputPictureStore &pictures_;
    Encode encode_;
    mutable std::mutex mutex_;  // only for copying or swapping current_
    std::shared_ptr<const Entry> current_;
    std::mutex making_;  // held by the one request that makes a new body
};

} // namespace vq::server
