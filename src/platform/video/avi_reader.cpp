#include "platform/video/avi_reader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "platform/video/ffmpeg_error.h"

namespace vq::video {
namespace {

void setError(std::string *error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// The J formats are deprecated in libswscale; the same planes with a full-range flag are not.
AVPixelFormat plainFormat(AVPixelFormat format, bool &fullRange)
{
    fullRange = true;
    switch (format) {
    case AV_PIX_FMT_YUVJ420P: return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P: return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P: return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P: return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P: return AV_PIX_FMT_YUV411P;
    default: fullRange = false; return format;
    }
}

bool acceptedRawDepth(int bits) { return bits == 16 || bits == 24 || bits == 32; }

} // namespace

struct AviReader::State {
    AVFormatContext *ctx = nullptr;
    AVCodecContext *codec = nullptr;
    SwsContext *sws = nullptr;
    AVPacket *packet = nullptr;
    AVPacket *pending = nullptr; // read past a still frame; nextFrame() takes it first
    bool hasPending = false;
    AVFrame *decoded = nullptr;
    AVFrame *kept = nullptr;
    int streamIndex = -1;
    AviInfo info;
    std::string error;

    ~State()
    {
        sws_freeContext(sws);
        av_frame_free(&decoded);
        av_frame_free(&kept);
        av_packet_free(&packet);
        av_packet_free(&pending);
        avcodec_free_context(&codec);
        avformat_close_input(&ctx);
    }

    std::int64_t packetIndex(const AVPacket *p) const
    {
        return p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    }

    // Next packet of the video stream into `packet`: 1, 0 at the end, negative on a read error.
    int readPacket()
    {
        av_packet_unref(packet);
        if (hasPending) {
            av_packet_move_ref(packet, pending);
            hasPending = false;
            return 1;
        }
        for (;;) {
            const int ret = av_read_frame(ctx, packet);
            if (ret == AVERROR_EOF)
                return 0;
            if (ret < 0)
                return ret;
            if (packet->stream_index == streamIndex)
                return 1;
            av_packet_unref(packet);
        }
    }

    // Decodes `packet` into `decoded`; false when it gives no picture.
    bool decodePacket()
    {
        if (packet->size <= 0)
            return false;
        if (avcodec_send_packet(codec, packet) < 0) {
            avcodec_flush_buffers(codec);
            return false;
        }
        bool got = false;
        for (;;) {
            av_frame_unref(decoded);
            const int ret = avcodec_receive_frame(codec, decoded);
            if (ret < 0)
                break;
            if (decoded->width > 0 && decoded->height > 0) {
                av_frame_unref(kept);
                av_frame_move_ref(kept, decoded);
                got = true;
            }
        }
        return got;
    }

    bool convert(const AVFrame *frame, VideoFrame &out, RowOrder order)
    {
        bool fullRange = false;
        const AVPixelFormat source = plainFormat(static_cast<AVPixelFormat>(frame->format), fullRange);
        if (source == AV_PIX_FMT_NONE || !sws_isSupportedInput(source)) {
            error = "Unsupported picture format in the video";
            return false;
        }
        const int w = info.width;
        const int h = info.height;
        sws = sws_getCachedContext(sws, frame->width, frame->height, source, w, h, AV_PIX_FMT_BGR24,
                                   SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!sws) {
            error = "Cannot convert the video's pictures";
            return false;
        }
        const int *coefficients = sws_getCoefficients(SWS_CS_ITU601);
        sws_setColorspaceDetails(sws, coefficients, fullRange ? 1 : 0, coefficients, 1, 0, 1 << 16, 1 << 16);

        const std::ptrdiff_t stride = VideoFrame::strideFor(w);
        out.bgr.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
        std::uint8_t *dst[4] = {out.bgr.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {static_cast<int>(stride), 0, 0, 0};
        if (order == RowOrder::BottomUp) {
            dst[0] = out.bgr.data() + (h - 1) * stride;
            dstStride[0] = -static_cast<int>(stride);
        }
        if (sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride) != h) {
            error = "Cannot convert the video's pictures";
            return false;
        }
        out.width = w;
        out.height = h;
        out.stride = stride;
        out.order = order;
        return true;
    }
};

AviReader::AviReader(std::unique_ptr<State> state) : d_(std::move(state)) {}

AviReader::~AviReader() = default;

std::unique_ptr<AviReader> AviReader::open(const std::string &path, std::string *error,
                                           AviReaderLimits limits)
{
    detail::quietLibraryLog();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        setError(error, "File not found");
        return nullptr;
    }
    // A FIFO or device would block the open or never end.
    if (!S_ISREG(st.st_mode)) {
        setError(error, "Not a regular file");
        return nullptr;
    }
    if (st.st_size == 0) {
        setError(error, "Empty file");
        return nullptr;
    }
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec) {
        setError(error, "Bad file name");
        return nullptr;
    }
    // "file:" keeps a name such as "http:x.avi" from choosing a protocol.
    const std::string url = "file:" + absolute.string();

    auto state = std::make_unique<State>();
    State &s = *state;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    if (!limits.anyFormat) {
        av_dict_set(&options, "format_whitelist", "avi", 0);
        av_dict_set(&options, "codec_whitelist", "mjpeg,rawvideo,pcm_s16le,pcm_u8", 0);
    }
    int ret = avformat_open_input(&s.ctx, url.c_str(), limits.anyFormat ? nullptr : av_find_input_format("avi"),
                                  &options);
    av_dict_free(&options);
    if (ret < 0) {
        setError(error, (limits.anyFormat ? "Not a video file: " : "Not an AVI file: ") + detail::avErrorText(ret));
        return nullptr;
    }
    if (limits.anyFormat && avformat_find_stream_info(s.ctx, nullptr) < 0) {
        setError(error, "Not a video file");
        return nullptr;
    }
    for (unsigned i = 0; i < s.ctx->nb_streams; ++i) {
        const AVCodecParameters *par = s.ctx->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && s.streamIndex < 0)
            s.streamIndex = static_cast<int>(i);
        else if (par->codec_type == AVMEDIA_TYPE_AUDIO &&
                 (par->codec_id == AV_CODEC_ID_PCM_S16LE || par->codec_id == AV_CODEC_ID_PCM_U8))
            s.info.hasAudio = true;
    }
    if (s.streamIndex < 0) {
        setError(error, "No video stream");
        return nullptr;
    }
    for (unsigned i = 0; i < s.ctx->nb_streams; ++i)
        if (static_cast<int>(i) != s.streamIndex)
            s.ctx->streams[i]->discard = AVDISCARD_ALL;

    AVStream *stream = s.ctx->streams[s.streamIndex];
    const AVCodecParameters *par = stream->codecpar;
    if (par->codec_id == AV_CODEC_ID_MJPEG) {
        s.info.codec = VideoCodec::MotionJpeg;
    } else if (par->codec_id == AV_CODEC_ID_RAWVIDEO && par->codec_tag == 0 &&
               acceptedRawDepth(par->bits_per_coded_sample)) {
        s.info.codec = VideoCodec::RawBgr24;
    } else if (limits.anyFormat && par->codec_id != AV_CODEC_ID_NONE) {
        s.info.codec = VideoCodec::RawBgr24;  // decoded to 24-bit like the rest
    } else {
        setError(error, "Unsupported video codec");
        return nullptr;
    }
    const std::int64_t w = par->width;
    const std::int64_t h = par->height;
    if (w < 1 || h < 1 || w > limits.maxSide || h > limits.maxSide || w * h > limits.maxPixels) {
        setError(error, "Unsupported video size");
        return nullptr;
    }
    s.info.width = static_cast<int>(w);
    s.info.height = static_cast<int>(h);

    // The AVI time base is scale / rate, so timestamps are frame numbers. Other containers keep
    // finer time bases: their rate is the stream's own.
    if (limits.anyFormat && stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
        s.info.rateNum = stream->avg_frame_rate.num;
        s.info.rateDen = stream->avg_frame_rate.den;
    } else if (limits.anyFormat && stream->r_frame_rate.num > 0 && stream->r_frame_rate.den > 0) {
        s.info.rateNum = stream->r_frame_rate.num;
        s.info.rateDen = stream->r_frame_rate.den;
    } else if (stream->time_base.num > 0 && stream->time_base.den > 0) {
        s.info.rateNum = stream->time_base.den;
        s.info.rateDen = stream->time_base.num;
    } else if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0) {
        s.info.rateNum = stream->avg_frame_rate.num;
        s.info.rateDen = stream->avg_frame_rate.den;
    }
    // A file cut among its frames still claims its full length in the header; the duration found
    // from the frames present is then the shorter one.
    const std::int64_t claimed = stream->nb_frames;
    const std::int64_t present = stream->duration != AV_NOPTS_VALUE ? stream->duration : 0;
    if (limits.anyFormat)
        s.info.frameCount = std::max<std::int64_t>(0, claimed);  // durations there are not in frames
    else if (claimed > 0 && present > 0)
        s.info.frameCount = std::min(claimed, present);
    else
        s.info.frameCount = std::max<std::int64_t>(0, std::max(claimed, present));

    const AVCodec *decoder = avcodec_find_decoder(par->codec_id);
    s.codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    s.packet = av_packet_alloc();
    s.pending = av_packet_alloc();
    s.decoded = av_frame_alloc();
    s.kept = av_frame_alloc();
    if (!s.codec || !s.packet || !s.pending || !s.decoded || !s.kept ||
        avcodec_parameters_to_context(s.codec, par) < 0) {
        setError(error, "No decoder for the video");
        return nullptr;
    }
    s.codec->thread_count = 1;
    s.codec->max_pixels = limits.maxPixels;
    AVDictionary *codecOptions = nullptr;
    if (!limits.anyFormat)
        av_dict_set(&codecOptions, "codec_whitelist", "mjpeg,rawvideo", 0);
    ret = avcodec_open2(s.codec, decoder, &codecOptions);
    av_dict_free(&codecOptions);
    if (ret < 0) {
        setError(error, "No decoder for the video: " + detail::avErrorText(ret));
        return nullptr;
    }
    return std::unique_ptr<AviReader>(new AviReader(std::move(state)));
}

const AviInfo &AviReader::info() const { return d_->info; }

const std::string &AviReader::lastError() const { return d_->error; }

ReadResult AviReader::readFrame(std::int64_t n, VideoFrame &out, RowOrder order)
{
    State &s = *d_;
    if (s.info.frameCount <= 0) {
        s.error = "The video has no frames";
        return ReadResult::Error;
    }
    n = std::clamp<std::int64_t>(n, 0, s.info.frameCount - 1);
    s.hasPending = false;
    av_packet_unref(s.pending);
    if (av_seek_frame(s.ctx, s.streamIndex, n, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(s.ctx, s.streamIndex, 0, AVSEEK_FLAG_BACKWARD) < 0) {
        s.error = "Cannot seek in the video";
        return ReadResult::Error;
    }
    avcodec_flush_buffers(s.codec);
    av_frame_unref(s.kept);

    std::int64_t found = -1;
    for (;;) {
        const int ret = s.readPacket();
        if (ret <= 0)
            break;
        const std::int64_t index = s.packetIndex(s.packet);
        if (index != AV_NOPTS_VALUE && index > n && found >= 0) {
            av_packet_move_ref(s.pending, s.packet);
            s.hasPending = true;
            break;
        }
        if (s.decodePacket()) {
            found = index == AV_NOPTS_VALUE ? n : index;
            if (found >= n)
                break;
        }
    }
    if (found < 0) {
        s.error = "The frame could not be decoded";
        return ReadResult::Error;
    }
    if (!s.convert(s.kept, out, order))
        return ReadResult::Error;
    out.index = found;
    return ReadResult::Ok;
}

ReadResult AviReader::nextFrame(VideoFrame &out, RowOrder order)
{
    State &s = *d_;
    for (;;) {
        const int ret = s.readPacket();
        if (ret == 0)
            return ReadResult::End;
        if (ret < 0) {
            s.error = "Cannot read the video: " + detail::avErrorText(ret);
            return ReadResult::Error;
        }
        const std::int64_t index = s.packetIndex(s.packet);
        if (!s.decodePacket())
            continue;
        if (!s.convert(s.kept, out, order))
            return ReadResult::Error;
        out.index = index == AV_NOPTS_VALUE ? -1 : index;
        return ReadResult::Ok;
    }
}

} // namespace vq::video
