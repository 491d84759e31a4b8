#pragma once
// Sequence capture into an AVI file: the capture window's recorder for movies and motion videos.
// Camera JPEG frames are stored as they come; other frames are decoded to 24-bit first.
#include "platform/capture/capture_window.h"
#include "platform/capture/frame_decoder.h"
#include "platform/video/avi_writer.h"

#include <memory>
#include <vector>

namespace vq::capture {

/// Capture thread only, like every SequenceRecorder.
class AviSequenceRecorder final : public SequenceRecorder {
public:
    bool open(const std::string &path, const Format &format, const SequenceSetup &setup,
              const CompressionSettings &compression, int audioSampleRate) override;
    RecordResult write(const FrameHeader &frame, std::int64_t slot) override;
    bool writeAudio(const std::vector<std::int16_t> &samples) override;
    /// A sound track shorter than the video (the input's latency) is filled up with silence.
    bool finish() override;
    const std::string &lastError() const { return writer_.lastError(); }

private:
    video::AviWriter writer_;
    Format format_;
    std::unique_ptr<FrameDecoder> decoder_;
    std::vector<std::uint8_t> buffer_;
    int framesPerSecond_ = 10;
    int audioSampleRate_ = 0;
};

/// The factory to give CaptureSystem::setRecorderFactory.
RecorderFactory aviRecorderFactory();

} // namespace vq::capture
