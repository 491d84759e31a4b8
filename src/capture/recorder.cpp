#include "capture/recorder.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vq::capture {

namespace {
constexpr std::chrono::milliseconds kStopBound{2000};
constexpr std::chrono::seconds kRecordingGrace{5};
} // namespace

std::chrono::milliseconds Recorder::stopBound() const
{
    if (!recording_)
        return kStopBound;
    return std::chrono::seconds(limitSec_) + kRecordingGrace;
}

RecordingResult Recorder::record(PreviewHost &host, const std::string &path, const StreamingOptions &options)
{
    CaptureWindow *window = host.window();
    if (!window)
        return RecordingResult::NoWindow;
    if (!window->setCaptureFile(path))
        return RecordingResult::NotStarted;
    host.setPreviewTimer(false);
    recording_ = true;
    limitSec_ = sequenceSetupFor({}, options, true).timeLimitSec;
    RecordingResult result = RecordingResult::NotStarted;
    if (startSequenceCapture(host, options, true)) {
        if (!waitWhileCapturing(host, stopBound()))
            result = RecordingResult::DidNotStop;
        else if (host.window() != window || !window->lastFileComplete())
            result = RecordingResult::Incomplete;  // a window that went (a disconnect) is not asked
        else
            result = RecordingResult::Recorded;
    }
    recording_ = false;
    startSequenceCapture(host, options, false);
    if (CaptureWindow *w = host.window())
        w->stop();
    waitWhileCapturing(host, stopBound());
    if (host.connected())
        host.setPreviewTimer(true);
    host.pump();
    return result;
}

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
