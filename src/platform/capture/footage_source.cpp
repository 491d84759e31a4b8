#include "platform/capture/footage_source.h"

#include "platform/video/avi_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vq::capture {

namespace {

constexpr int kMaxSide = 4096;
// A camera clock that jumped far ahead (a long pause between grabs) is not decoded up to.
constexpr std::uint64_t kMaxSkip = 300;

video::AviReaderLimits footageLimits()
{
    video::AviReaderLimits limits;
    limits.maxSide = kMaxSide;
    limits.maxPixels = std::int64_t{kMaxSide} * kMaxSide;
    limits.anyFormat = true;
    return limits;
}

} // namespace

std::shared_ptr<FootageSource> FootageSource::open(const std::string &path, std::string *error)
{
    std::shared_ptr<FootageSource> source(new FootageSource);
    source->path_ = path;
    std::string why;
    source->reader_ = video::AviReader::open(path, &why, footageLimits());
    if (!source->reader_) {
        if (error)
            *error = why;
        return nullptr;
    }
    const video::AviInfo &info = source->reader_->info();
    source->width_ = info.width;
    source->height_ = info.height;
    const double fps = info.framesPerSecond();
    source->usPerFrame_ = static_cast<std::uint32_t>(std::clamp(fps > 0 ? std::llround(1e6 / fps) : 100000LL, 1000LL, 1000000LL));
    // The first frame must decode, or the file is no footage.
    if (!source->advance()) {
        if (error)
            *error = source->reader_ ? source->reader_->lastError() : "The video has no frame";
        if (error && error->empty())
            *error = "The video has no frame";
        return nullptr;
    }
    return source;
}

FootageSource::~FootageSource() = default;

bool FootageSource::reopen()
{
    reader_ = video::AviReader::open(path_, nullptr, footageLimits());
    return reader_ && reader_->info().width == width_ && reader_->info().height == height_;
}

// The next frame of the file into current_, starting over after the last one.
bool FootageSource::advance()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!reader_ && !reopen())
            return false;
        video::VideoFrame decoded;
        const video::ReadResult result = reader_->nextFrame(decoded, video::RowOrder::TopDown);
        if (result == video::ReadResult::Ok) {
            const std::size_t row = static_cast<std::size_t>(width_) * 3;
            current_.resize(row * static_cast<std::size_t>(height_));
            for (int y = 0; y < height_; ++y)
                std::memcpy(current_.data() + row * y, decoded.topDownRow(y), row);
            return true;
        }
        reader_.reset();  // the end, or a file broken from here on: it starts over
    }
    return false;  // the picture before stays
}

std::vector<std::uint8_t> FootageSource::frame(std::uint64_t n)
{
    std::lock_guard lock(mutex_);
    // A camera connected again counts from 0: the footage runs on.
    const std::uint64_t steps = n > currentN_ ? std::min(n - currentN_, kMaxSkip) : (n < currentN_ ? 1 : 0);
    for (std::uint64_t i = 0; i < steps; ++i)
        if (!advance())
            break;
    currentN_ = n;
    return current_;
}

} // namespace vq::capture
