#pragma once
// Connecting and disconnecting the capture driver, without widgets. Serves the main window's
// TFormGhost::FillDriverList (DriverList::fill), TFormGhost::ConnectCapture
// (CaptureConnection::connect) and TFormGhost::DisconnectCapture (CaptureConnection::disconnect),
// and TFormGhost::InstallCaptureCallbacks / RemoveCaptureCallbacks; the handlers live in
// src/capture/form_ghost_capture.cpp and do the widget work around these calls.
#include "platform/capture/capture_window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vq::capture {

/// The entries of the driver combo: entry 0 is "no driver", entry k the k-th listed driver.
/// Each entry keeps the driver it was listed for, so entry k connects that very device whatever
/// gaps the device numbers have.
class DriverList {
public:
    /// Appends one entry per driver the system lists; returns the texts appended
    /// (name, a blank, version). Like the combo, the list is not cleared first.
    std::vector<std::string> fill(CaptureSystem &system);

    /// Number of combo entries, "no driver" included.
    int entryCount() const { return static_cast<int>(drivers_.size()) + 1; }
    std::string entryText(int entry) const;
    /// The driver behind entry k >= 1; null for "no driver" and out-of-range entries.
    const DriverInfo *driver(int entry) const;
    /// The entry whose text equals `text` ignoring ASCII case, or -1.
    int findEntry(const std::string &text) const;

private:
    std::vector<DriverInfo> drivers_;
};

/// The four handlers behind the capture callbacks. Each is called only while the window's user
/// data is set (after a complete connect). The frame handler runs on the main thread inside a
/// grab; the stream, error and status handlers may run on the capture thread.
struct CaptureHandlers {
    std::function<void(CaptureWindow *, const FrameHeader &)> frame;
    std::function<void(CaptureWindow *, const FrameHeader &)> stream;
    std::function<void(CaptureWindow *, int id, const std::string &text)> error;
    std::function<void(CaptureWindow *, int id, const std::string &text)> status;
};

/// Registers the four callbacks (frame, video stream, error, status, in that order); nothing
/// for a missing window.
void installCaptureCallbacks(CaptureWindow *window, const CaptureHandlers &handlers);
/// Clears the four callbacks in the same order; when it returns none of them runs any more.
void removeCaptureCallbacks(CaptureWindow *window);

/// The text a driver error is shown and logged with: the decimal id, one blank and the driver's
/// text (shown as plain text). Nothing for id 0: the driver clears its error.
std::optional<std::string> captureErrorMessage(int id, const std::string &text);

/// What the window shows after a connect.
struct ConnectOutcome {
    enum class Result {
        Busy,       // a connect is already running: nothing was done
        NoDriver,   // "no driver" chosen: compose without camera
        Failed,     // nothing connected (or capabilities unreadable): compose without camera
        Connected,
    };
    Result result = Result::Failed;
    /// Set by the first-run search: the entry to select and the text to store.
    int selectedEntry = -1;
    std::string storedText;
    bool searched = false;
    /// The compression dialog is offered whenever a driver was to be connected.
    bool showCompression = false;
    Caps caps;
    int previewRateMs = 0;
    /// Why a chosen driver did not connect, for the error history log; empty otherwise (also
    /// for "no driver" and for a first-run search that found no camera).
    std::string log;
};

/// The steps of a connect that belong to the main window.
struct ConnectHooks {
    /// First run: bring the WebCam page and the "Video Device" group forward.
    std::function<void()> openVideoDeviceGroup;
    /// After the 24-bit request: SetupFrameFormat, then UpdateCaptureSize.
    std::function<void()> setupFrameFormat;
    std::function<void()> updateCaptureSize;
    /// Installs the four callbacks on the new window.
    std::function<void(CaptureWindow *)> installCallbacks;
    /// Pump pending messages (the driver may show its own windows meanwhile).
    std::function<void()> pump;
};

struct ConnectRequest {
    int comboIndex = -1;     // the driver combo's selected entry (-1: none)
    std::string storedText;  // "Select driver" as stored; empty on a first run
    int videoWidth = 320;
    int videoHeight = 240;
    void *userData = nullptr;  // the main window object
};

class CaptureConnection {
public:
    using Sleeper = std::function<void(int ms)>;

    CaptureConnection(CaptureSystem &system, const DriverList &drivers, Sleeper sleeper);

    /// ConnectCapture: disconnects, then connects the chosen driver (or, on a first run, the
    /// first entry that answers) with a 24-bit request at the picture size. A failed capability
    /// query counts as a failed connect: the driver is disconnected again.
    ConnectOutcome connect(const ConnectRequest &request, const ConnectHooks &hooks);

    /// DisconnectCapture, in order: `interfaceSteps` (the window's own steps), abort, the four
    /// callbacks cleared, preview and overlay off, driver disconnect, window destroyed, a 400 ms
    /// pause. Does nothing (no call, no pause) while not connected.
    bool disconnect(const std::function<void()> &interfaceSteps = {});

    bool connected() const { return connected_; }
    bool busy() const { return busy_; }
    /// The capture window, or null when none exists.
    CaptureWindow *window() const { return window_.get(); }

private:
    CaptureSystem &system_;
    const DriverList &drivers_;
    Sleeper sleeper_;
    std::unique_ptr<CaptureWindow> window_;
    bool connected_ = false;
    bool busy_ = false;
};

} // namespace vq::capture
