#include "capture/recorder.h"

#include <climits>
#include <cmath>

namespace vq::capture {

int movieTimerIntervalMs(double lengthSec)
{
    if (!(lengthSec > 0.0))
        return 0;
    const double ms = std::trunc(lengthSec * 1000.0);
    return ms >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
}

std::uint32_t motionButtonColour(bool buttonEnabled, bool motionDetectionOn)
{
    if (!buttonEnabled)
        return kButtonNoCamera;
    return motionDetectionOn ? kButtonOn : kButtonOff;
}

LabelOffset motionLabelOffset(bool movieRunning)
{
    return movieRunning ? LabelOffset{2, 2} : LabelOffset{};
}

} // namespace vq::capture
