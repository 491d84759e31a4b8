#pragma once
// A synthetic camera behind a real capture window, and a main-window stand-in that records what
// the preview routines ask of it.
#include "capture/avi_sequence_recorder.h"
#include "capture/preview.h"
#include "capture/video_recorder.h"
#include "composition_test_app.h"
#include "platform/capture/synthetic_camera.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace vq::capture::testing {

struct SyntheticRig {
    explicit SyntheticRig(SyntheticConfig config = {}, std::shared_ptr<Clock> useClock = nullptr)
    {
        clock = useClock ? std::move(useClock) : std::make_shared<ManualClock>(0);
        system.setClock(clock);
        auto backend = std::make_shared<SyntheticBackend>(clock);
        camera = std::make_shared<SyntheticCamera>(std::move(config));
        backend->addCamera(camera);
        system.addBackend(backend);
        system.setRecorderFactory(aviRecorderFactory());
        drivers = system.drivers();
        window = system.createWindow(320, 240);
    }
    ~SyntheticRig()
    {
        if (window)
            window->driverDisconnect();
    }
    bool connect() { return window->driverConnect(drivers.front()); }

    std::shared_ptr<Clock> clock;
    CaptureSystem system;
    std::shared_ptr<SyntheticCamera> camera;
    std::vector<DriverInfo> drivers;
    std::unique_ptr<CaptureWindow> window;
};

class FakeHost : public PreviewHost {
public:
    explicit FakeHost(CaptureWindow *w) : window_(w) {}

    CaptureWindow *window() override { return window_; }
    bool connected() override { return isConnected; }
    bool minimized() override { return isMinimized; }
    bool &previewBusy() override { return busy; }
    void pump() override
    {
        ++pumps;
        if (onPump)
            onPump();
    }
    void setPreviewTimer(bool on) override
    {
        previewTimer = on;
        calls.push_back(on ? "preview on" : "preview off");
    }
    void setDelayPreviewTimer(bool on) override
    {
        delayTimer = on;
        calls.push_back(on ? "delay on" : "delay off");
    }
    void compose(bool force) override { calls.push_back(force ? "compose forced" : "compose"); }
    void clearComposeBusy() override { calls.push_back("compose busy cleared"); }
    void setupFrameFormat() override { calls.push_back("setup frame format"); }
    void updateCaptureSize() override { calls.push_back("update capture size"); }
    void log(const std::string &text) override { logs.push_back(text); }
    std::chrono::milliseconds captureStopBound() override { return bound; }
    bool recording() override { return isRecording; }

    void forget() { window_ = nullptr; }

    bool isConnected = true;
    bool isMinimized = false;
    bool isRecording = false;
    bool busy = false;
    bool previewTimer = false;
    bool delayTimer = false;
    int pumps = 0;
    std::function<void()> onPump;
    std::vector<std::string> calls;
    std::vector<std::string> logs;
    std::chrono::milliseconds bound{2000};

private:
    CaptureWindow *window_;
};

struct RecordingEnd {
    bool started = false;
    bool finished = false;
    bool ok = false;
};

/// Starts a recording and runs the event loop until the recorder reports, at most `bound`.
/// `meanwhile` runs from the event loop once the recording has started.
inline RecordingEnd recordToTheEnd(VideoRecorder &recorder, const std::string &path, int seconds, int fps,
                                   bool audio = false, const std::function<void()> &meanwhile = {},
                                   std::chrono::milliseconds bound = std::chrono::seconds(60))
{
    ensureGuiApplication();
    RecordingEnd end;
    QEventLoop loop;
    QObject::connect(&recorder, &VideoRecorder::finished, &loop, [&](bool ok) {
        end.finished = true;
        end.ok = ok;
        loop.quit();
    });
    end.started = recorder.start(QString::fromStdString(path), seconds, fps, audio);
    if (!end.started || end.finished)
        return end;
    if (meanwhile)
        QTimer::singleShot(0, &loop, meanwhile);
    QTimer::singleShot(bound, &loop, &QEventLoop::quit);
    loop.exec();
    return end;
}

/// Waits (bounded) until `done` holds.
inline bool eventually(const std::function<bool()> &done, std::chrono::milliseconds bound = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace vq::capture::testing
