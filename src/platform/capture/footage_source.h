#pragma once
// Footage for the test camera: a video file (AVI with Motion JPEG or uncompressed frames, or any
// local file the FFmpeg libraries read) played in a loop, one decoded frame per frame period, so
// the program can be tried and tested on real pictures without a camera.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vq::video {
class AviReader;
}

namespace vq::capture {

/// Thread-safe; frames are asked for in rising numbers (the camera's frame clock).
class FootageSource {
public:
    /// Null with the reason in `error` when the file cannot be played: missing, not a video, a
    /// codec without a decoder, no frame at all, or larger than 4096 pixels a side.
    static std::shared_ptr<FootageSource> open(const std::string &path, std::string *error = nullptr);
    ~FootageSource();
    FootageSource(const FootageSource &) = delete;
    FootageSource &operator=(const FootageSource &) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    /// The file's frame period, in microseconds (1 to 1000 frames a second).
    std::uint32_t usPerFrame() const { return usPerFrame_; }
    const std::string &path() const { return path_; }

    /// Frame `n` of the camera as top-down B, G, R rows of width * 3 bytes. The file runs on
    /// from the last frame asked for (by at most a few seconds' worth) and starts over at its end;
    /// a frame that cannot be decoded keeps the picture before it.
    std::vector<std::uint8_t> frame(std::uint64_t n);

private:
    FootageSource() = default;
    bool advance();
    bool reopen();

    std::string path_;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t usPerFrame_ = 100000;
    std::mutex mutex_;
    std::unique_ptr<video::AviReader> reader_;
    std::vector<std::uint8_t> current_;  // packed rows of width * 3
    std::uint64_t currentN_ = 0;
};

} // namespace vq::capture
