#pragma once
// Reads the video stream of an AVI file: its size, frame count and rate, any frame by number
// (the still frames) and the frames in order (playback). Only the AVI demuxer and the decoders of
// the program's recordings are used: Motion JPEG and uncompressed RGB (either row order), with
// 8- or 16-bit PCM audio noted. Corrupt, truncated or hostile files give an error, never a crash
// or a hang.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/video/avi_types.h"

namespace vq::video {

struct AviReaderLimits {
    int maxSide = 16384;
    std::int64_t maxPixels = std::int64_t{1} << 26;
    /// Any local file and video codec the FFmpeg libraries read (footage for the test camera),
    /// not only AVI with the codecs of the program's recordings. The rate is then the stream's
    /// frame rate, and the frame count may be 0 where the container does not say.
    bool anyFormat = false;
};

struct AviInfo {
    int width = 0;
    int height = 0;
    VideoCodec codec = VideoCodec::MotionJpeg; ///< RawBgr24 stands for any uncompressed RGB
    std::int64_t frameCount = 0;               ///< frames present, empty (dropped) slots included
    int rateNum = 0;                           ///< frames per second = rateNum / rateDen
    int rateDen = 1;
    bool hasAudio = false;

    double framesPerSecond() const { return rateDen > 0 ? double(rateNum) / rateDen : 0.0; }
    double durationSeconds() const
    {
        return rateNum > 0 ? double(frameCount) * rateDen / rateNum : 0.0;
    }
};

enum class ReadResult {
    Ok,
    End,   ///< no frame after the last one (sequential reading only)
    Error, ///< see the error text
};

/// One open file. Not thread-safe: one thread at a time.
class AviReader {
public:
    ~AviReader();
    AviReader(const AviReader &) = delete;
    AviReader &operator=(const AviReader &) = delete;

    /// Null on any failure, with the reason in `error`: missing or not a regular file, empty,
    /// not AVI, no video stream, a codec other than Motion JPEG or uncompressed RGB, a size of 0
    /// or beyond the limits.
    static std::unique_ptr<AviReader> open(const std::string &path, std::string *error = nullptr,
                                           AviReaderLimits limits = {});

    const AviInfo &info() const;

    /// Frame `n`, clamped to [0, frameCount - 1]. An empty slot (a dropped frame) or a frame that
    /// cannot be decoded gives the last good frame before it. Afterwards nextFrame() goes on with
    /// the frame after `n`.
    ReadResult readFrame(std::int64_t n, VideoFrame &out, RowOrder order = RowOrder::TopDown);

    /// The next decodable frame in file order, with its number in `out.index`; empty slots are
    /// skipped (the previous picture stays). Starts at frame 0 after open().
    ReadResult nextFrame(VideoFrame &out, RowOrder order = RowOrder::TopDown);

    const std::string &lastError() const;

private:
    struct State;
    explicit AviReader(std::unique_ptr<State> state);
    std::unique_ptr<State> d_;
};

} // namespace vq::video
