#include "capture/preview.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace vq::capture {

namespace {

bool capturing(PreviewHost &host)
{
    CaptureWindow *window = host.window();
    Status status;
    return window && window->getStatus(status) && status.capturingNow;
}

// Clears a busy flag on every way out, exceptions included.
class BusyScope {
public:
    explicit BusyScope(bool &flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &flag_;
};

bool openDialog(CaptureWindow *window, DriverDialog dialog)
{
    if (!window)
        return false;
    switch (dialog) {
    case DriverDialog::Format: return window->dlgVideoFormat();
    case DriverDialog::Source: return window->dlgVideoSource();
    case DriverDialog::Display: return window->dlgVideoDisplay();
    case DriverDialog::Compression: return window->dlgVideoCompression();
    }
    return false;
}

} // namespace

int previewIntervalMs(double rate)
{
    if (!(rate >= 1.0))
        rate = 1.0;
    rate = std::min(rate, 1000.0);
    return static_cast<int>(std::trunc(1000.0 / rate));
}

bool waitWhileCapturing(PreviewHost &host, std::chrono::milliseconds bound)
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (capturing(host)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            if (CaptureWindow *window = host.window())
                window->abort();
            host.log("Capture did not stop");
            return false;
        }
        host.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void previewTick(PreviewHost &host)
{
    // A tick asked for during a recording (an extra grab, an upload while minimised) must neither
    // cut it short nor wait for its end.
    if (host.recording()) {
        if (host.minimized())
            host.compose(true);
        return;
    }
    if (host.previewBusy()) {
        if (CaptureWindow *window = host.window())
            window->abort();
        host.pump();
        return;
    }
    BusyScope busy(host.previewBusy());
    host.setPreviewTimer(false);
    host.pump();
    if (CaptureWindow *window = host.window()) {
        try {
            window->grabFrameNoStop();
        } catch (...) {
            host.log("capGrabFrameNoStop failed");
        }
        waitWhileCapturing(host, host.captureStopBound());
    }
    if (host.minimized())
        host.compose(true);
    if (host.connected())
        host.setPreviewTimer(true);
}

bool driverDialogForTag(int tag, DriverDialog &dialog)
{
    if (tag < 0 || tag > 3)
        return false;
    dialog = static_cast<DriverDialog>(tag);
    return true;
}

bool showDriverDialog(PreviewHost &host, DriverDialog dialog)
{
    const bool source = dialog == DriverDialog::Source;
    host.setPreviewTimer(false);
    if (source)
        host.previewBusy() = true;
    host.setDelayPreviewTimer(true);
    const bool shown = openDialog(host.window(), dialog);
    // A dialog closed within the delay must not start a streaming capture after the stop below.
    host.setDelayPreviewTimer(false);
    host.pump();
    host.setupFrameFormat();
    host.updateCaptureSize();
    if (CaptureWindow *window = host.window()) {
        if (source)
            window->abort();
        else
            window->stop();
    }
    waitWhileCapturing(host, host.captureStopBound());
    if (source)
        host.previewBusy() = false;
    host.setPreviewTimer(true);
    return shown;
}

void delayedStreamingTick(PreviewHost &host, const StreamingOptions &options)
{
    host.setDelayPreviewTimer(false);
    if (CaptureWindow *window = host.window())
        window->abort();
    waitWhileCapturing(host, host.captureStopBound());
    host.clearComposeBusy();
    startSequenceCapture(host, options, false);
}

SequenceSetup sequenceSetupFor(SequenceSetup setup, const StreamingOptions &options, bool toFile)
{
    double rate = options.frameRate;
    if (!(rate >= 1.0))
        rate = 1.0;
    rate = std::min(rate, 1000.0);
    setup.usPerFrame = static_cast<std::uint32_t>(std::trunc(1000000.0 / rate));
    setup.yield = true;
    setup.percentDropForError = 30;
    setup.abortLeft = false;
    setup.abortRight = false;
    setup.vKeyAbort = 0;
    setup.mciControl = false;
    setup.captureAudio = options.captureAudio;
    setup.limitEnabled = toFile;
    if (toFile) {
        const double seconds = options.lengthSec >= 0.0 ? std::min(options.lengthSec, 86400.0) : 0.0;
        setup.timeLimitSec = static_cast<unsigned>(std::trunc(seconds));
    }
    return setup;
}

bool startSequenceCapture(PreviewHost &host, const StreamingOptions &options, bool toFile)
{
    CaptureWindow *window = host.window();
    if (!host.connected() || !window)
        return false;
    SequenceSetup setup;
    if (!window->getSequenceSetup(setup))
        return false;
    setup = sequenceSetupFor(setup, options, toFile);
    if (!window->setSequenceSetup(setup))
        return false;
    return toFile ? window->sequence() : window->sequenceNoFile();
}

std::string nextVideoWindowSize(const std::vector<std::string> &picks, const std::string &current)
{
    if (picks.empty())
        return {};
    const auto found = std::find(picks.begin(), picks.end(), current);
    if (found == picks.end() || found + 1 == picks.end())
        return picks.front();
    return *(found + 1);
}

} // namespace vq::capture
