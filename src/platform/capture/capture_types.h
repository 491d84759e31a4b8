#pragma once
// Plain values exchanged with the capture layer: driver descriptions, capabilities, the video
// format, status, sequence settings and the frame handed to callbacks.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vq::capture {

constexpr std::uint32_t fourcc(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

/// Format codes of the layer. 0 is packed 24-bit B, G, R.
inline constexpr std::uint32_t kFourccBgr24 = 0;
inline constexpr std::uint32_t kFourccYuy2 = fourcc('Y', 'U', 'Y', '2');
inline constexpr std::uint32_t kFourccUyvy = fourcc('U', 'Y', 'V', 'Y');
inline constexpr std::uint32_t kFourccY800 = fourcc('Y', '8', '0', '0');
inline constexpr std::uint32_t kFourccMjpg = fourcc('M', 'J', 'P', 'G');
inline constexpr std::uint32_t kFourccNv12 = fourcc('N', 'V', '1', '2');
inline constexpr std::uint32_t kFourccH264 = fourcc('H', '2', '6', '4');

/// Four printable characters of a format code ("YUY2"), or "BGR" for 0.
std::string fourccText(std::uint32_t code);

/// Fixed error ids reported through the error callback.
inline constexpr int kErrorDeviceLost = 1001;
inline constexpr int kErrorFramesDropped = 1002;
inline constexpr int kErrorCaptureFile = 1003;
inline constexpr int kErrorFormatRefused = 1004;
/// Status id: a sequence asked for audio, which the layer does not record.
inline constexpr int kStatusVideoOnly = 2001;

struct DriverInfo {
    std::string name;     // what users see
    std::string version;  // V4L2: bus_info, stable per port
    std::string id;       // "/dev/video2", "synthetic:0"
    /// The text of the driver combo's entry: name, one blank, version.
    std::string entryText() const { return name + " " + version; }
    bool operator==(const DriverInfo &) const = default;
};

struct Caps {
    bool hasOverlay = false;
    bool hasDlgSource = false;
    bool hasDlgFormat = false;
    bool hasDlgDisplay = false;
    bool suppliesPalettes = false;
};

struct Format {
    std::uint32_t fourcc = kFourccBgr24;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    std::uint32_t sizeImage = 0;
    bool topDown = true;
    std::uint64_t serial = 0;  // bumped by every format change
};

struct Status {
    int imageWidth = 0;
    int imageHeight = 0;
    bool capturingNow = false;
    bool liveWindow = false;
    std::uint64_t captured = 0;
    std::uint64_t dropped = 0;
};

struct SequenceSetup {
    std::uint32_t usPerFrame = 66667;
    bool yield = true;
    int percentDropForError = 10;
    bool abortLeft = false;
    bool abortRight = false;
    int vKeyAbort = 0;
    bool mciControl = false;
    bool captureAudio = false;
    bool limitEnabled = false;
    unsigned timeLimitSec = 0;
};

/// One frame as the driver delivers it. `data` is valid only while the callback runs.
struct FrameHeader {
    const std::uint8_t *data = nullptr;
    std::size_t bufferLength = 0;
    std::size_t bytesUsed = 0;
    std::int64_t timestampUs = 0;
    std::uint64_t formatSerial = 0;
    std::uint64_t sequence = 0;  // frame number since streaming started
};

using FrameFn = std::function<void(const FrameHeader &)>;
using TextFn = std::function<void(int id, const std::string &text)>;

/// A control as the source dialog shows it.
struct Control {
    std::uint32_t id = 0;
    std::string name;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;
    /// The named values of a menu control (value, name); empty for a plain number.
    std::vector<std::pair<int, std::string>> menu{};
    bool operator==(const Control &) const = default;
};

/// One choice of the format dialog.
struct FormatChoice {
    std::uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    std::uint32_t usPerFrame = 0;  // fastest interval listed for that size
    bool operator==(const FormatChoice &) const = default;
};

/// Codec of a recording, chosen in the compression dialog.
enum class RecordingCodec { MotionJpeg = 1, Uncompressed24 };

struct CompressionSettings {
    RecordingCodec codec = RecordingCodec::MotionJpeg;
    int jpegQuality = 90;
};

} // namespace vq::capture
