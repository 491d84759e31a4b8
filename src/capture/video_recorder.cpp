#include "capture/video_recorder.h"

#include "capture/preview.h"

namespace vq::capture {

namespace {
constexpr std::chrono::milliseconds kStopBound{2000};
constexpr std::chrono::milliseconds kPollInterval{20};
} // namespace

CaptureVideoRecorder::CaptureVideoRecorder(PreviewHost &host, std::chrono::milliseconds grace)
    : host_(host), grace_(grace)
{
    poll_.setInterval(kPollInterval);
    connect(&poll_, &QTimer::timeout, this, &CaptureVideoRecorder::poll);
}

bool CaptureVideoRecorder::available() const
{
    return host_.window() != nullptr;
}

std::chrono::milliseconds CaptureVideoRecorder::stopBound() const
{
    if (!running())
        return kStopBound;
    return std::chrono::seconds(seconds_) + grace_;
}

bool CaptureVideoRecorder::start(const QString &path, int seconds, int fps, bool audio)
{
    CaptureWindow *window = host_.window();
    if (running() || !window || seconds < 1)
        return false;
    if (!window->setCaptureFile(path.toStdString()))
        return false;
    host_.setPreviewTimer(false);
    if (!startSequenceCapture(host_, {static_cast<double>(fps), audio, static_cast<double>(seconds)}, true)) {
        if (host_.connected())
            host_.setPreviewTimer(true);
        return false;
    }
    window_ = window;
    seconds_ = seconds;
    deadline_ = std::chrono::steady_clock::now() + stopBound();
    poll_.start();
    return true;
}

void CaptureVideoRecorder::poll()
{
    CaptureWindow *window = host_.window();
    // A window that went (a disconnect) is not asked: the recording did not end by itself.
    if (window != window_)
        return end(false, true);
    Status status;
    if (!window->getStatus(status) || !status.capturingNow)
        return end(window->lastFileComplete(), true);
    if (std::chrono::steady_clock::now() >= deadline_) {
        window->abort();
        host_.log("Capture did not stop");
        end(false, true);
    }
}

void CaptureVideoRecorder::cancel()
{
    if (!running())
        return;
    // The abort joins the capture thread, which finishes the file first.
    if (host_.window() == window_)
        window_->abort();
    end(false, false);
}

void CaptureVideoRecorder::end(bool ok, bool previewOn)
{
    poll_.stop();
    window_ = nullptr;
    if (previewOn && host_.connected())
        host_.setPreviewTimer(true);
    Q_EMIT finished(ok);
}

} // namespace vq::capture
