#pragma once
// The movie's timer, the motion button's colours and the motion label's place. The recording
// itself is capture/video_recorder.h.
#include <cstdint>

namespace vq::capture {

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
