#include "capture/avi_sequence_recorder.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace vq::capture {

namespace {

RecordResult recordResult(video::FrameResult result)
{
    switch (result) {
    case video::FrameResult::Written: return RecordResult::Written;
    case video::FrameResult::LimitReached: return RecordResult::Complete;
    case video::FrameResult::Failed: return RecordResult::Failed;
    case video::FrameResult::Dropped:
    case video::FrameResult::Rejected:
    default: return RecordResult::Skipped;
    }
}

} // namespace

bool AviSequenceRecorder::open(const std::string &path, const Format &format, const SequenceSetup &setup,
                               const CompressionSettings &compression, int audioSampleRate)
{
    format_ = format;
    decoder_.reset();
    if (format.fourcc != kFourccMjpg && format.fourcc != kFourccBgr24) {
        decoder_ = DecoderRegistry::locate(format);
        if (!decoder_)
            return false;
        buffer_.assign(decoder_->outputFormat().sizeImage, 0);
    }
    video::AviWriterSettings settings;
    settings.width = format.width;
    settings.height = format.height;
    const double fps = setup.usPerFrame > 0 ? 1e6 / setup.usPerFrame : 10.0;
    settings.framesPerSecond = static_cast<int>(std::clamp<long long>(std::llround(fps), 1, 1000));
    settings.codec = compression.codec == RecordingCodec::Uncompressed24 ? video::VideoCodec::RawBgr24
                                                                         : video::VideoCodec::MotionJpeg;
    settings.jpegQuality = std::clamp(compression.jpegQuality, 1, 100);
    settings.timeLimitSec = setup.limitEnabled ? setup.timeLimitSec : 0;
    settings.audio = audioSampleRate > 0;
    if (settings.audio)
        settings.audioSampleRate = audioSampleRate;
    framesPerSecond_ = settings.framesPerSecond;
    audioSampleRate_ = audioSampleRate;
    return writer_.open(path, settings);
}

bool AviSequenceRecorder::writeAudio(const std::vector<std::int16_t> &samples)
{
    return audioSampleRate_ <= 0 || writer_.writeAudio(samples);
}

RecordResult AviSequenceRecorder::write(const FrameHeader &frame, std::int64_t)
{
    if (!frame.data)
        return RecordResult::Skipped;
    const std::size_t available = std::min(frame.bytesUsed, frame.bufferLength);
    const int w = format_.width, h = format_.height;
    if (format_.fourcc == kFourccMjpg)
        return recordResult(writer_.writeJpegFrame(std::span(frame.data, available), frame.timestampUs));
    if (format_.fourcc == kFourccBgr24) {
        const std::ptrdiff_t stride = std::max(format_.bytesPerLine, w * 3);
        if (available < static_cast<std::size_t>(stride) * (h - 1) + static_cast<std::size_t>(w) * 3)
            return RecordResult::Skipped;
        video::BgrView view{frame.data, w, h, stride};
        if (!format_.topDown)
            view = {frame.data + stride * (h - 1), w, h, -stride};
        return recordResult(writer_.writeBgrFrame(view, frame.timestampUs));
    }
    const int stride = decoder_->outputFormat().stride;
    if (!decoder_->decode(frame.data, available, buffer_.data(), stride))
        return RecordResult::Skipped;
    const video::BgrView view{buffer_.data() + static_cast<std::ptrdiff_t>(stride) * (h - 1), w, h,
                              -static_cast<std::ptrdiff_t>(stride)};
    return recordResult(writer_.writeBgrFrame(view, frame.timestampUs));
}

bool AviSequenceRecorder::finish()
{
    if (audioSampleRate_ > 0 && writer_.isOpen()) {
        const std::int64_t videoSamples = writer_.frameSlots() * audioSampleRate_ / framesPerSecond_;
        const std::int64_t missing = videoSamples - writer_.audioSamplesWritten();
        if (missing > 0)
            writer_.writeAudio(std::vector<std::int16_t>(static_cast<std::size_t>(missing), 0));
    }
    return writer_.close();
}

RecorderFactory aviRecorderFactory()
{
    return [] { return std::make_unique<AviSequenceRecorder>(); };
}

} // namespace vq::capture
