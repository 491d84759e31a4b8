#pragma once
// Recording a video through the capture window without holding up the message loop: start() sets
// the capture file and starts a time-limited streaming capture, which runs on the capture thread;
// a timer on the main thread watches for its end and reports it through finished(). The capture
// window finishes the file (its index written) on every way out: the time limit, a stop, a write
// error or the loss of the device. Motion JPEG unless the compression dialog chose uncompressed
// 24-bit.
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

namespace vq::capture {

class CaptureWindow;
class PreviewHost;

/// Main thread.
class VideoRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    /// A camera is connected (a capture window exists).
    virtual bool available() const = 0;
    /// Records `seconds` (at least 1) at `fps` frames a second into `path`, always as AVI
    /// whatever the name. False when nothing started: no finished() follows then.
    virtual bool start(const QString &path, int seconds, int fps, bool audio) = 0;
    virtual bool running() const = 0;
    /// Ends a running recording at once; finished(false) comes before this returns.
    virtual void cancel() = 0;

Q_SIGNALS:
    /// ok: a whole, indexed AVI file with frames in it was written (shorter than asked when the
    /// camera went away during it).
    void finished(bool ok);
};

/// The recorder of the capture window the host holds. The preview timer is off while it records
/// and on again afterwards while connected.
class CaptureVideoRecorder final : public VideoRecorder {
public:
    /// `grace`: how long past its length a recording may take to end before it is aborted.
    explicit CaptureVideoRecorder(PreviewHost &host, std::chrono::milliseconds grace = std::chrono::seconds(5));

    bool available() const override;
    bool start(const QString &path, int seconds, int fps, bool audio) override;
    bool running() const override { return window_ != nullptr; }
    /// Leaves the preview timer off: a cancel comes with the capture window going.
    void cancel() override;

    /// How long waiting for a capture to end may take: the length + grace while recording, else 2 s.
    std::chrono::milliseconds stopBound() const;

private:
    void poll();
    void end(bool ok, bool previewOn);

    PreviewHost &host_;
    std::chrono::milliseconds grace_;
    QTimer poll_;
    CaptureWindow *window_ = nullptr;
    int seconds_ = 0;
    std::chrono::steady_clock::time_point deadline_;
};

} // namespace vq::capture
