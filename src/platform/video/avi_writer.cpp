#include "platform/video/avi_writer.h"
#include "platform/video/avi_repair.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

#include "platform/jpeg/jpeg_codec.h"
#include "platform/video/ffmpeg_error.h"

namespace vq::video {
namespace {

constexpr int kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;
// The AVI muxer refuses a jump of more than this many empty frames; longer pauses are shortened.
constexpr std::int64_t kMaxGap = 60000;
constexpr int kIoBufferSize = 1 << 16;

std::string errnoText(int code) { return std::strerror(code); }

} // namespace

struct AviWriter::State {
    AviWriterSettings settings;
    int fd = -1;
    int ioErrno = 0;
    AVFormatContext *ctx = nullptr;
    AVIOContext *io = nullptr;
    AVStream *video = nullptr;
    AVStream *audio = nullptr;
    AVPacket *packet = nullptr;
    bool headerWritten = false;
    bool failed = false;
    bool limitReached = false;

    bool haveFirst = false;
    std::int64_t firstUs = 0;
    std::int64_t lastSlot = -1;
    std::int64_t shift = 0;
    std::int64_t written = 0;
    std::int64_t dropped = 0;
    std::int64_t gaps = 0;
    std::int64_t slotLimit = 0;
    std::int64_t audioSamples = 0;
    std::int64_t audioLimit = 0;

    std::vector<std::uint8_t> payload;
    std::string error;

    ~State() { release(); }

    void release()
    {
        if (ctx) {
            avformat_free_context(ctx);
            ctx = nullptr;
        }
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        av_packet_free(&packet);
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        video = audio = nullptr;
    }

    bool fail(std::string text)
    {
        failed = true;
        error = std::move(text);
        return false;
    }

    std::string writeErrorText(int ret) const
    {
        return "Cannot write capture file: " + (ioErrno ? errnoText(ioErrno) : detail::avErrorText(ret));
    }

    bool checkIo(int ret)
    {
        if (ret < 0 || (io && io->error < 0))
            return fail(writeErrorText(ret < 0 ? ret : io->error));
        return true;
    }

#if LIBAVFORMAT_VERSION_MAJOR >= 61
    static int writeCallback(void *opaque, const std::uint8_t *buf, int size);
#else
    static int writeCallback(void *opaque, std::uint8_t *buf, int size);
#endif
    static std::int64_t seekCallback(void *opaque, std::int64_t offset, int whence);

    enum class SlotCheck { Ok, Dropped, Rejected, Limit };
    SlotCheck slotFor(std::int64_t timestampUs, std::int64_t &slot) const;
    FrameResult precheck(bool open, std::int64_t timestampUs, std::int64_t &slot);
    FrameResult writeVideoPacket(const std::uint8_t *data, std::size_t size, std::int64_t timestampUs,
                                 std::int64_t slot);
};

#if LIBAVFORMAT_VERSION_MAJOR >= 61
int AviWriter::State::writeCallback(void *opaque, const std::uint8_t *buf, int size)
#else
int AviWriter::State::writeCallback(void *opaque, std::uint8_t *buf, int size)
#endif
{
    auto *state = static_cast<AviWriter::State *>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(state->fd, buf + done, static_cast<std::size_t>(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            state->ioErrno = errno;
            return AVERROR(errno);
        }
        if (n == 0) {
            state->ioErrno = EIO;
            return AVERROR(EIO);
        }
        done += static_cast<int>(n);
    }
    return size;
}

std::int64_t AviWriter::State::seekCallback(void *opaque, std::int64_t offset, int whence)
{
    auto *state = static_cast<AviWriter::State *>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        struct stat st {};
        if (::fstat(state->fd, &st) != 0)
            return AVERROR(errno);
        return st.st_size;
    }
    const off_t at = ::lseek(state->fd, static_cast<off_t>(offset), whence);
    if (at < 0)
        return AVERROR(errno);
    return at;
}

namespace {

std::string checkSettings(const AviWriterSettings &s)
{
    if (s.width < 1 || s.height < 1 || s.width > kMaxSide || s.height > kMaxSide ||
        std::int64_t{s.width} * s.height > kMaxPixels)
        return "Unsupported video size";
    if (s.framesPerSecond < 1 || s.framesPerSecond > 1000)
        return "Unsupported frame rate";
    if (s.audio && (s.audioSampleRate < 1000 || s.audioSampleRate > 192000))
        return "Unsupported audio sample rate";
    if (s.frameLimit < 0)
        return "Negative frame limit";
    return {};
}

} // namespace

AviWriter::AviWriter() : d_(std::make_unique<State>()) {}

AviWriter::~AviWriter() { close(); }

bool AviWriter::open(const std::string &path, const AviWriterSettings &settings)
{
    detail::quietLibraryLog();
    if (isOpen())
        close();
    d_ = std::make_unique<State>();
    State &s = *d_;
    s.settings = settings;
    if (std::string bad = checkSettings(settings); !bad.empty())
        return s.fail(bad);
    if (path.empty())
        return s.fail("No capture file name");

    s.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);  // read back to repair a cut-off file
    if (s.fd < 0)
        return s.fail("Cannot create capture file: " + errnoText(errno));

    if (avformat_alloc_output_context2(&s.ctx, nullptr, "avi", nullptr) < 0 || !s.ctx) {
        s.release();
        return s.fail("AVI muxer not available");
    }
    auto *buffer = static_cast<std::uint8_t *>(av_malloc(kIoBufferSize));
    s.io = buffer ? avio_alloc_context(buffer, kIoBufferSize, 1, &s, nullptr, State::writeCallback,
                                             State::seekCallback)
                  : nullptr;
    s.packet = av_packet_alloc();
    if (!s.io || !s.packet) {
        if (!s.io)
            av_free(buffer);
        s.release();
        return s.fail("Out of memory");
    }
    s.io->seekable = AVIO_SEEKABLE_NORMAL;
    s.ctx->pb = s.io;
    s.ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Each frame reaches the file as it is written, so a full disk later costs no frames.
    s.ctx->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    s.ctx->max_interleave_delta = 1000000; // at most a second of frames waits for audio

    const bool raw = settings.codec == VideoCodec::RawBgr24;
    s.video = avformat_new_stream(s.ctx, nullptr);
    if (!s.video) {
        s.release();
        return s.fail("Out of memory");
    }
    AVCodecParameters *vp = s.video->codecpar;
    vp->codec_type = AVMEDIA_TYPE_VIDEO;
    vp->codec_id = raw ? AV_CODEC_ID_RAWVIDEO : AV_CODEC_ID_MJPEG;
    vp->codec_tag = raw ? 0 : MKTAG('M', 'J', 'P', 'G');
    vp->format = raw ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_YUVJ420P;
    vp->width = settings.width;
    vp->height = settings.height;
    vp->bits_per_coded_sample = 24;
    s.video->time_base = AVRational{1, settings.framesPerSecond};
    s.video->avg_frame_rate = AVRational{settings.framesPerSecond, 1};

    if (settings.audio) {
        s.audio = avformat_new_stream(s.ctx, nullptr);
        if (!s.audio) {
            s.release();
            return s.fail("Out of memory");
        }
        AVCodecParameters *ap = s.audio->codecpar;
        ap->codec_type = AVMEDIA_TYPE_AUDIO;
        ap->codec_id = AV_CODEC_ID_PCM_S16LE;
        ap->sample_rate = settings.audioSampleRate;
        av_channel_layout_default(&ap->ch_layout, 1);
        ap->bits_per_coded_sample = 16;
        ap->block_align = 2;
        ap->bit_rate = std::int64_t{settings.audioSampleRate} * 16;
        s.audio->time_base = AVRational{1, settings.audioSampleRate};
    }

    AVDictionary *options = nullptr;
    if (raw)
        av_dict_set(&options, "flipped_raw_rgb", "1", 0); // BI_RGB rows are stored bottom-up
    const int ret = avformat_write_header(s.ctx, &options);
    av_dict_free(&options);
    if (!s.checkIo(ret)) {
        std::string text = s.error;
        s.release();
        return s.fail(text);
    }
    s.headerWritten = true;

    s.slotLimit = settings.frameLimit;
    if (settings.timeLimitSec > 0) {
        const std::int64_t byTime = std::int64_t{settings.timeLimitSec} * settings.framesPerSecond;
        s.slotLimit = s.slotLimit > 0 ? std::min(s.slotLimit, byTime) : byTime;
        s.audioLimit = std::int64_t{settings.timeLimitSec} * settings.audioSampleRate;
    }
    if (raw)
        s.payload.assign(static_cast<std::size_t>(VideoFrame::strideFor(settings.width)) *
                             static_cast<std::size_t>(settings.height),
                         0);
    return true;
}

// Finds the slot of a timestamp without taking it.
AviWriter::State::SlotCheck AviWriter::State::slotFor(std::int64_t timestampUs, std::int64_t &slot) const
{
    const State &s = *this;
    const std::int64_t first = s.haveFirst ? s.firstUs : timestampUs;
    if (timestampUs < first)
        return SlotCheck::Dropped;
    const std::int64_t delta = timestampUs - first;
    if (delta > std::numeric_limits<std::int64_t>::max() / 2000)
        return SlotCheck::Rejected;
    const std::int64_t raw = (delta * s.settings.framesPerSecond + 500000) / 1000000;
    if (s.slotLimit > 0 && raw >= s.slotLimit)
        return SlotCheck::Limit;
    slot = raw - s.shift;
    if (slot <= s.lastSlot)
        return SlotCheck::Dropped;
    return SlotCheck::Ok;
}

FrameResult AviWriter::State::writeVideoPacket(const std::uint8_t *data, std::size_t size,
                                               std::int64_t timestampUs, std::int64_t slot)
{
    State &s = *this;
    if (size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
        s.error = "Frame too large";
        return FrameResult::Rejected;
    }
    if (s.lastSlot >= 0 && slot - s.lastSlot - 1 > kMaxGap) {
        const std::int64_t cut = slot - s.lastSlot - 1 - kMaxGap;
        s.shift += cut;
        slot -= cut;
    }
    const AVRational frameBase{1, s.settings.framesPerSecond};
    av_packet_unref(s.packet);
    s.packet->data = const_cast<std::uint8_t *>(data);
    s.packet->size = static_cast<int>(size);
    s.packet->stream_index = s.video->index;
    s.packet->pts = s.packet->dts = av_rescale_q(slot, frameBase, s.video->time_base);
    s.packet->duration = av_rescale_q(1, frameBase, s.video->time_base);
    s.packet->flags = AV_PKT_FLAG_KEY;
    const int ret = av_interleaved_write_frame(s.ctx, s.packet);
    if (!s.checkIo(ret))
        return FrameResult::Failed;
    if (!s.haveFirst) {
        s.haveFirst = true;
        s.firstUs = timestampUs;
    }
    if (s.lastSlot >= 0)
        s.gaps += slot - s.lastSlot - 1;
    s.lastSlot = slot;
    ++s.written;
    return FrameResult::Written;
}

FrameResult AviWriter::State::precheck(bool open, std::int64_t timestampUs, std::int64_t &slot)
{
    State &s = *this;
    if (!open) {
        s.error = "Capture file not open";
        return FrameResult::Failed;
    }
    if (s.failed)
        return FrameResult::Failed;
    switch (slotFor(timestampUs, slot)) {
    case SlotCheck::Ok: return FrameResult::Written;
    case SlotCheck::Dropped: ++s.dropped; return FrameResult::Dropped;
    case SlotCheck::Rejected: s.error = "Frame timestamp out of range"; return FrameResult::Rejected;
    case SlotCheck::Limit: s.limitReached = true; return FrameResult::LimitReached;
    }
    return FrameResult::Rejected;
}

FrameResult AviWriter::writeJpegFrame(std::span<const std::uint8_t> jpeg, std::int64_t timestampUs)
{
    State &s = *d_;
    std::int64_t slot = 0;
    if (FrameResult pre = s.precheck(isOpen(), timestampUs, slot); pre != FrameResult::Written)
        return pre;
    const int w = s.settings.width;
    const int h = s.settings.height;
    // A frame cut off in transfer still has a valid header; players would show it grey.
    if (!jpeg::endsWithEndOfImage(jpeg)) {
        s.error = "JPEG frame cut off";
        return FrameResult::Rejected;
    }
    if (s.settings.codec == VideoCodec::MotionJpeg) {
        jpeg::HeaderInfo info;
        std::string why;
        if (!jpeg::readHeader(jpeg, info, &why) || info.width != w || info.height != h) {
            s.error = why.empty() ? "JPEG frame of another size" : "Bad JPEG frame: " + why;
            return FrameResult::Rejected;
        }
        return s.writeVideoPacket(jpeg.data(), jpeg.size(), timestampUs, slot);
    }
    const std::ptrdiff_t stride = VideoFrame::strideFor(w);
    std::uint8_t *lastRow = s.payload.data() + (h - 1) * stride;
    std::string why;
    if (!jpeg::decodeInto(jpeg, lastRow, w, h, -stride, jpeg::PixelLayout::Bgr24, &why)) {
        s.error = "Bad JPEG frame: " + why;
        return FrameResult::Rejected;
    }
    return s.writeVideoPacket(s.payload.data(), s.payload.size(), timestampUs, slot);
}

FrameResult AviWriter::writeBgrFrame(const BgrView &frame, std::int64_t timestampUs)
{
    State &s = *d_;
    std::int64_t slot = 0;
    if (FrameResult pre = s.precheck(isOpen(), timestampUs, slot); pre != FrameResult::Written)
        return pre;
    const int w = s.settings.width;
    const int h = s.settings.height;
    const std::ptrdiff_t rowBytes = std::ptrdiff_t{w} * 3;
    if (!frame.pixels || frame.width != w || frame.height != h ||
        (frame.stride < rowBytes && frame.stride > -rowBytes)) {
        s.error = "Frame of another size";
        return FrameResult::Rejected;
    }
    if (s.settings.codec == VideoCodec::MotionJpeg) {
        const jpeg::ImageView view{frame.pixels, w, h, frame.stride, jpeg::PixelLayout::Bgr24};
        std::string why;
        if (!jpeg::encode(view, s.settings.jpegQuality, s.payload, &why)) {
            s.error = "JPEG encoding failed: " + why;
            return FrameResult::Rejected;
        }
        return s.writeVideoPacket(s.payload.data(), s.payload.size(), timestampUs, slot);
    }
    const std::ptrdiff_t stride = VideoFrame::strideFor(w);
    for (int y = 0; y < h; ++y)
        std::memcpy(s.payload.data() + (h - 1 - y) * stride, frame.pixels + y * frame.stride,
                    static_cast<std::size_t>(rowBytes));
    return s.writeVideoPacket(s.payload.data(), s.payload.size(), timestampUs, slot);
}

bool AviWriter::writeAudio(std::span<const std::int16_t> samples)
{
    State &s = *d_;
    if (!isOpen() || !s.audio || s.failed)
        return false;
    std::size_t count = samples.size();
    if (s.audioLimit > 0) {
        const std::int64_t room = std::max<std::int64_t>(0, s.audioLimit - s.audioSamples);
        count = static_cast<std::size_t>(std::min<std::int64_t>(room, static_cast<std::int64_t>(count)));
    }
    constexpr std::size_t kChunk = 1 << 16;
    for (std::size_t at = 0; at < count; at += kChunk) {
        const std::size_t n = std::min(kChunk, count - at);
        const AVRational sampleBase{1, s.settings.audioSampleRate};
        av_packet_unref(s.packet);
        s.packet->data = reinterpret_cast<std::uint8_t *>(const_cast<std::int16_t *>(samples.data() + at));
        s.packet->size = static_cast<int>(n * sizeof(std::int16_t));
        s.packet->stream_index = s.audio->index;
        s.packet->pts = s.packet->dts = av_rescale_q(s.audioSamples, sampleBase, s.audio->time_base);
        s.packet->duration = av_rescale_q(static_cast<std::int64_t>(n), sampleBase, s.audio->time_base);
        s.packet->flags = AV_PKT_FLAG_KEY;
        if (!s.checkIo(av_interleaved_write_frame(s.ctx, s.packet)))
            return false;
        s.audioSamples += static_cast<std::int64_t>(n);
    }
    return true;
}

bool AviWriter::close()
{
    State &s = *d_;
    if (!isOpen())
        return false;
    // After a failed write the muxer's state is lost; keep the frames written whole.
    bool ok = !s.failed;
    if (ok) {
        const int ret = av_write_trailer(s.ctx);
        if (ret < 0 || s.io->error < 0) {
            s.error = s.writeErrorText(ret < 0 ? ret : s.io->error);
            ok = false;
        }
    }
    const int fd = s.fd;
    s.fd = -1;
    s.release();
    s.headerWritten = false;
    if (!ok) {
        // Also when the disk fills during the final flush and index: the frames are on disk,
        // only the headers and the index are missing.
        const detail::RepairResult repair = detail::repairCutOffAvi(fd);
        if (!repair.repaired && !repair.error.empty())
            s.error += "; " + repair.error;
    }
    if (::close(fd) != 0 && ok) {
        s.error = "Cannot write capture file: " + errnoText(errno);
        ok = false;
    }
    if (!ok)
        s.failed = true;
    return ok;
}

bool AviWriter::isOpen() const { return d_->headerWritten; }
bool AviWriter::limitReached() const { return d_->limitReached; }
std::int64_t AviWriter::framesWritten() const { return d_->written; }
std::int64_t AviWriter::framesDropped() const { return d_->dropped; }
std::int64_t AviWriter::gapFrames() const { return d_->gaps; }
std::int64_t AviWriter::frameSlots() const { return d_->lastSlot + 1; }
std::int64_t AviWriter::audioSamplesWritten() const { return d_->audioSamples; }
const std::string &AviWriter::lastError() const { return d_->error; }

} // namespace vq::video
