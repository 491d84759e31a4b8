#pragma once
// AVI recording file: one video stream at a constant frame rate (Motion JPEG or uncompressed
// 24-bit) and an optional 16-bit mono PCM stream. Frames are placed by their capture timestamps:
// a frame in a slot already taken is dropped, a gap stays an empty frame so that frame numbers
// keep matching the time.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/video/avi_types.h"

namespace vq::video {

struct AviWriterSettings {
    int width = 0;           ///< 1..16384
    int height = 0;          ///< 1..16384
    int framesPerSecond = 10; ///< 1..1000; the video time base is 1 / framesPerSecond
    VideoCodec codec = VideoCodec::MotionJpeg;
    int jpegQuality = 90;    ///< used when BGR frames are encoded to Motion JPEG
    bool audio = false;      ///< adds a PCM 16-bit mono stream
    int audioSampleRate = 22050;
    unsigned timeLimitSec = 0;   ///< 0: no limit
    std::int64_t frameLimit = 0; ///< frame slots; 0: no limit
};

enum class FrameResult {
    Written,      ///< stored in its slot
    Dropped,      ///< its slot (or a later one) was already taken
    Rejected,     ///< bad frame data (wrong size, not a JPEG); the file is unharmed
    LimitReached, ///< the frame lies past the time or frame limit; not stored
    Failed,       ///< writing failed; see lastError(); the file is unusable from here on
};

/// Not thread-safe: one thread at a time (the capture thread while recording).
class AviWriter {
public:
    AviWriter();
    ~AviWriter(); ///< closes an open file (writing its index)
    AviWriter(const AviWriter &) = delete;
    AviWriter &operator=(const AviWriter &) = delete;

    /// Creates or truncates `path` and writes the file header. False with lastError() on failure
    /// (bad settings, folder missing, no permission, write error).
    [[nodiscard]] bool open(const std::string &path, const AviWriterSettings &settings);

    /// A JPEG frame as the camera sent it. Motion JPEG: stored as it is, after a header check
    /// (its size must match). Raw: decoded and stored as 24-bit rows. A frame without its
    /// end-of-image marker (cut off in transfer) is rejected.
    FrameResult writeJpegFrame(std::span<const std::uint8_t> jpeg, std::int64_t timestampUs);
    /// A BGR frame of the file's size. Motion JPEG: encoded at the quality of the settings.
    FrameResult writeBgrFrame(const BgrView &frame, std::int64_t timestampUs);
    /// Mono 16-bit samples in time order. Samples past the time limit are left out.
    /// False when the file has no audio stream or writing failed.
    bool writeAudio(std::span<const std::int16_t> samples);

    /// Writes the index and closes the file. True when the whole file was written. Safe to call
    /// on a writer that is not open (returns false) or that failed (tries the index, returns false).
    bool close();

    bool isOpen() const;
    /// True once a frame arrived past the limit: the recording is complete.
    bool limitReached() const;
    /// Frames stored; dropped frames (same slot); empty slots left between stored frames.
    std::int64_t framesWritten() const;
    std::int64_t framesDropped() const;
    std::int64_t gapFrames() const;
    /// Frame slots covered so far (last stored slot + 1), the file's video length.
    std::int64_t frameSlots() const;
    /// Audio samples stored.
    std::int64_t audioSamplesWritten() const;
    const std::string &lastError() const;

private:
    struct State;
    std::unique_ptr<State> d_;
};

} // namespace vq::video
