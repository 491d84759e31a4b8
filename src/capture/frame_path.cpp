#include "capture/frame_path.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vq::capture {

namespace {

constexpr int kMaxSide = 16384;

bool staleFrame(const Format &source, const FrameHeader &frame)
{
    return source.serial != 0 && frame.formatSerial != 0 && frame.formatSerial != source.serial;
}

} // namespace

SetupResult FramePath::setup(const Format &source)
{
    std::lock_guard lock(mutex_);
    ++setupSerial_;
    source_ = source;
    ready_ = false;
    failureLogged_ = false;
    mailboxFull_ = false;
    decoder_.reset();
    if (source.width <= 0 || source.height <= 0 || source.width > kMaxSide || source.height > kMaxSide)
        return {false, "No decoder for video format " + fourccText(source.fourcc)};
    if (source.fourcc != kFourccBgr24) {
        decoder_ = DecoderRegistry::locate(source);
        if (!decoder_)
            return {false, "No decoder for video format " + fourccText(source.fourcc)};
        decoder_->begin();
        frameMode_ = 0;
    } else {
        frameMode_ = 1;
    }
    // Every decoder writes 24-bit B, G, R, so the file always says 24 bits, whatever the source.
    FillBitmapInfoHeader(videoFormat_, source.width, source.height, 24);
    shape(spare_);
    shape(streamSpare_);
    shape(mailbox_);
    ready_ = true;
    return {true, {}};
}

void FramePath::shape(FrameBitmap24 &buffer) const
{
    buffer.width = videoFormat_.biWidth;
    buffer.height = videoFormat_.biHeight;
    buffer.stride = static_cast<int>(DibRowBytes(24ll * videoFormat_.biWidth));
    buffer.pixels.assign(videoFormat_.biSizeImage, 0);
}

bool FramePath::fill(const FrameHeader &frame, FrameBitmap24 &target, std::string &why)
{
    if (!frame.data) {
        why = "no frame data";
        return false;
    }
    const std::size_t available = std::min(frame.bytesUsed, frame.bufferLength);
    if (frameMode_ == 0) {
        if (!decoder_->decode(frame.data, available, target.pixels.data(), target.stride)) {
            why = decoder_->lastError();
            return false;
        }
        return true;
    }
    // Copy mode: never read past the delivered bytes; a frame shorter than the image is dropped.
    const int w = source_.width, h = source_.height;
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
    const std::size_t srcStride = std::max<std::size_t>(static_cast<std::size_t>(std::max(0, source_.bytesPerLine)), rowBytes);
    if (available < srcStride * static_cast<std::size_t>(h - 1) + rowBytes) {
        why = "short frame";
        return false;
    }
    for (int y = 0; y < h; ++y) {
        const int row = source_.topDown ? h - 1 - y : y;
        std::uint8_t *dst = target.pixels.data() + static_cast<std::size_t>(row) * target.stride;
        std::memcpy(dst, frame.data + static_cast<std::size_t>(y) * srcStride, rowBytes);
        std::memset(dst + rowBytes, 0, static_cast<std::size_t>(target.stride) - rowBytes);
    }
    return true;
}

std::string FramePath::noteFailure(const std::string &)
{
    if (failureLogged_)
        return {};
    failureLogged_ = true;
    return "Video frame could not be decoded";
}

FrameResult FramePath::loadFrame(const FrameHeader &frame)
{
    std::lock_guard lock(mutex_);
    if (!ready_)
        return {FrameOutcome::Dropped, {}};
    if (staleFrame(source_, frame))
        return {FrameOutcome::FormatChanged, {}};
    std::string why;
    if (!fill(frame, spare_, why))
        return {FrameOutcome::Dropped, noteFailure(why)};
    std::swap(frameBitmap_, spare_);
    if (spare_.pixels.size() != videoFormat_.biSizeImage || spare_.width != videoFormat_.biWidth)
        shape(spare_);  // the buffer that came back is from an earlier setup
    return {FrameOutcome::Loaded, {}};
}

FramePath::StreamResult FramePath::acceptStreamFrame(const FrameHeader &frame)
{
    std::lock_guard lock(mutex_);
    if (!ready_ || staleFrame(source_, frame))
        return {};
    std::string why;
    if (!fill(frame, streamSpare_, why))
        return {false, noteFailure(why)};
    std::swap(streamSpare_, mailbox_);
    const bool wasEmpty = !mailboxFull_;
    mailboxFull_ = true;
    mailboxSerial_ = setupSerial_;
    return {wasEmpty, {}};
}

bool FramePath::takeStreamFrame()
{
    std::lock_guard lock(mutex_);
    if (!mailboxFull_)
        return false;
    mailboxFull_ = false;
    if (mailboxSerial_ != setupSerial_)
        return false;
    std::swap(frameBitmap_, mailbox_);
    if (mailbox_.pixels.size() != videoFormat_.biSizeImage || mailbox_.width != videoFormat_.biWidth)
        shape(mailbox_);
    return true;
}

std::vector<std::uint8_t> FramePath::frameStream() const
{
    std::lock_guard lock(mutex_);
    const auto headers = bitmapFileHeaders(videoFormat_);
    std::vector<std::uint8_t> file(headers.begin(), headers.end());
    file.resize(kPixelOffset + videoFormat_.biSizeImage, 0);
    if (frameBitmap_.pixels.size() == videoFormat_.biSizeImage)
        std::copy(frameBitmap_.pixels.begin(), frameBitmap_.pixels.end(), file.begin() + kPixelOffset);
    return file;
}

void FramePath::close()
{
    std::lock_guard lock(mutex_);
    if (decoder_)
        decoder_->end();
    decoder_.reset();
    ready_ = false;
}

} // namespace vq::capture
