#include "platform/video/avi_audio.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "platform/video/ffmpeg_error.h"

namespace vq::video {

std::optional<PcmTrack> readAviPcm(const std::string &path, std::size_t maxBytes)
{
    detail::quietLibraryLog();
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    if (ec)
        return std::nullopt;
    const std::string url = "file:" + absolute.string();

    AVFormatContext *ctx = nullptr;
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", "avi", 0);
    const int ret = avformat_open_input(&ctx, url.c_str(), av_find_input_format("avi"), &options);
    av_dict_free(&options);
    if (ret < 0)
        return std::nullopt;
    struct Closer {
        AVFormatContext **ctx;
        ~Closer() { avformat_close_input(ctx); }
    } closer{&ctx};

    int index = -1;
    PcmTrack track;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters *par = ctx->streams[i]->codecpar;
        const bool pcm = par->codec_id == AV_CODEC_ID_PCM_S16LE || par->codec_id == AV_CODEC_ID_PCM_U8;
        if (index < 0 && par->codec_type == AVMEDIA_TYPE_AUDIO && pcm) {
            index = static_cast<int>(i);
            track.sampleRate = par->sample_rate;
            track.channels = par->ch_layout.nb_channels;
            track.bitsPerSample = par->codec_id == AV_CODEC_ID_PCM_U8 ? 8 : 16;
        } else {
            ctx->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    if (index < 0 || track.sampleRate < 1000 || track.sampleRate > 192000 || track.channels < 1 ||
        track.channels > 8)
        return std::nullopt;

    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return std::nullopt;
    bool tooBig = false;
    while (av_read_frame(ctx, packet) >= 0) {
        if (packet->stream_index == index && packet->size > 0) {
            if (track.data.size() + static_cast<std::size_t>(packet->size) > maxBytes) {
                tooBig = true;
                av_packet_unref(packet);
                break;
            }
            track.data.insert(track.data.end(), packet->data, packet->data + packet->size);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    const std::size_t frame = static_cast<std::size_t>(track.bytesPerFrame());
    track.data.resize(track.data.size() - track.data.size() % frame); // whole sample frames only
    if (tooBig || track.data.empty())
        return std::nullopt;
    return track;
}

} // namespace vq::video
