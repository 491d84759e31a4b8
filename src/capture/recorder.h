#pragma once
// Recording a video through the capture window: the capture file is set, a time-limited
// streaming capture into it runs on the capture thread while the main thread keeps pumping, and
// the file is finished (its index written) on every way out: the time limit, a stop, a write
// error or the loss of the device. Motion JPEG unless the compression dialog chose uncompressed
// 24-bit. Also the movie's timer and label rules.
#include "capture/preview.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace vq::capture {

enum class RecordingResult {
    Recorded,    // the capture ran and ended by itself: a whole, indexed file with frames in it
                 // (shorter than asked when the camera went away during it)
    NoWindow,    // no capture window: nothing recorded
    NotStarted,  // not connected, refused setup, or the file could not be created
    DidNotStop,  // still running at the bound: aborted, logged
    Incomplete,  // a write error, no frame at all, or the capture window went during the recording
};

/// Main thread.
class Recorder {
public:
    /// Records `path` for the options' length, then runs the short streaming capture without a
    /// file that ends every motion video, stops it and waits. The preview timer is off meanwhile
    /// and on again afterwards while connected. Every wait is bounded by stopBound().
    RecordingResult record(PreviewHost &host, const std::string &path, const StreamingOptions &options);

    bool recording() const { return recording_; }
    /// How long waiting for a capture to end may take: the length + 5 s while recording, else 2 s.
    std::chrono::milliseconds stopBound() const;

private:
    bool recording_ = false;
    unsigned limitSec_ = 0;
};

/// The movie timer's interval: trunc(length * 1000) ms; 0 (never ticks) for 0 or less.
int movieTimerIntervalMs(double lengthSec);

/// The motion button's colour outside a movie or motion period (Windows colour values).
inline constexpr std::uint32_t kButtonOn = 0x00FF00;       // clLime
inline constexpr std::uint32_t kButtonOff = 0xC0DCC0;      // clMoneyGreen
inline constexpr std::uint32_t kButtonBusy = 0x00FFFF;     // clYellow
inline constexpr std::uint32_t kButtonNoCamera = 0xDDDDDD;
std::uint32_t motionButtonColour(bool buttonEnabled, bool motionDetectionOn);

/// The motion label sits 2 pixels right and down of its place while a movie runs. Placed by
/// state, so a second movie started during one does not move it again.
struct LabelOffset {
    int dx = 0;
    int dy = 0;
    bool operator==(const LabelOffset &) const = default;
};
LabelOffset motionLabelOffset(bool movieRunning);

} // namespace vq::capture
