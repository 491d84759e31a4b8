#include "capture/capture_connection.h"

#include <algorithm>
#include <cctype>

namespace vq::capture {

namespace {

bool equalIgnoringCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Clears a flag on every way out of a scope.
struct FlagGuard {
    explicit FlagGuard(bool &flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    bool &flag_;
};

constexpr int kPreviewRateMs = 66;
constexpr int kDisconnectPauseMs = 400;

} // namespace

std::vector<std::string> DriverList::fill(CaptureSystem &system)
{
    std::vector<std::string> texts;
    for (DriverInfo &info : system.drivers()) {
        texts.push_back(info.entryText());
        drivers_.push_back(std::move(info));
    }
    return texts;
}

std::string DriverList::entryText(int entry) const
{
    if (entry == 0)
        return "no driver";
    const DriverInfo *info = driver(entry);
    return info ? info->entryText() : std::string();
}

const DriverInfo *DriverList::driver(int entry) const
{
    if (entry < 1 || entry > static_cast<int>(drivers_.size()))
        return nullptr;
    return &drivers_[static_cast<std::size_t>(entry - 1)];
}

int DriverList::findEntry(const std::string &text) const
{
    for (int entry = 0; entry < entryCount(); ++entry)
        if (equalIgnoringCase(entryText(entry), text))
            return entry;
    return -1;
}

void installCaptureCallbacks(CaptureWindow *window, const CaptureHandlers &handlers)
{
    if (!window)
        return;
    // Frames that arrive before the connect is complete (user data not yet set) are ignored.
    window->setFrameCallback([window, fn = handlers.frame](const FrameHeader &frame) {
        if (window->userData() && fn)
            fn(window, frame);
    });
    window->setVideoStreamCallback([window, fn = handlers.stream](const FrameHeader &frame) {
        if (window->userData() && fn)
            fn(window, frame);
    });
    window->setErrorCallback([window, fn = handlers.error](int id, const std::string &text) {
        if (window->userData() && fn)
            fn(window, id, text);
    });
    window->setStatusCallback([window, fn = handlers.status](int id, const std::string &text) {
        if (window->userData() && fn)
            fn(window, id, text);
    });
}

void removeCaptureCallbacks(CaptureWindow *window)
{
    if (!window)
        return;
    window->setFrameCallback(nullptr);
    window->setVideoStreamCallback(nullptr);
    window->setErrorCallback(nullptr);
    window->setStatusCallback(nullptr);
}

std::optional<std::string> captureErrorMessage(int id, const std::string &text)
{
    if (id == 0)
        return std::nullopt;
    return std::to_string(id) + " " + text;
}

CaptureConnection::CaptureConnection(CaptureSystem &system, const DriverList &drivers, Sleeper sleeper)
    : system_(system), drivers_(drivers), sleeper_(std::move(sleeper))
{
}

ConnectOutcome CaptureConnection::connect(const ConnectRequest &request, const ConnectHooks &hooks)
{
    ConnectOutcome outcome;
    if (busy_) {
        outcome.result = ConnectOutcome::Result::Busy;
        return outcome;
    }
    FlagGuard guard(busy_);
    if (hooks.pump)
        hooks.pump();
    disconnect();

    if (request.comboIndex - 1 == -1) {
        outcome.result = ConnectOutcome::Result::NoDriver;
        return outcome;
    }
    outcome.showCompression = true;
    window_ = system_.createWindow(request.videoWidth, request.videoHeight);

    bool answered = false;
    if (request.storedText.empty()) {
        outcome.searched = true;
        if (hooks.openVideoDeviceGroup)
            hooks.openVideoDeviceGroup();
        for (int entry = 1; entry < drivers_.entryCount(); ++entry) {
            if (window_->driverConnect(*drivers_.driver(entry))) {
                answered = true;
                outcome.selectedEntry = entry;
                outcome.storedText = drivers_.entryText(entry);
                break;
            }
        }
    } else if (const DriverInfo *info = drivers_.driver(request.comboIndex)) {
        answered = window_->driverConnect(*info);
    }

    Caps caps;
    if (answered && !window_->getCaps(caps)) {
        // A driver whose capabilities cannot be read would stay connected with no format and no
        // preview, and the picture would freeze: treat it as a failed connect.
        window_->driverDisconnect();
        answered = false;
        outcome.log = "Video driver capabilities could not be read";
    } else if (!answered && !outcome.searched && drivers_.driver(request.comboIndex)) {
        outcome.log = "Video driver connect failed";
    }
    if (!answered) {
        window_.reset();
        outcome.result = ConnectOutcome::Result::Failed;
        return outcome;
    }

    connected_ = true;
    outcome.caps = caps;
    if (caps.suppliesPalettes)
        window_->palAutoCreate(100, 240);
    // The driver may keep another format; the setup and the size update read it back.
    window_->setVideoFormat(request.videoWidth, request.videoHeight);
    if (hooks.setupFrameFormat)
        hooks.setupFrameFormat();
    if (hooks.updateCaptureSize)
        hooks.updateCaptureSize();
    window_->setUserData(request.userData);
    outcome.previewRateMs = caps.hasOverlay ? 0 : kPreviewRateMs;
    window_->setPreviewRate(outcome.previewRateMs);
    if (hooks.installCallbacks)
        hooks.installCallbacks(window_.get());
    outcome.result = ConnectOutcome::Result::Connected;
    return outcome;
}

bool CaptureConnection::disconnect(const std::function<void()> &interfaceSteps)
{
    if (!connected_)
        return false;
    connected_ = false;
    if (interfaceSteps)
        interfaceSteps();
    if (window_) {
        window_->abort();
        removeCaptureCallbacks(window_.get());
        window_->setPreview(false);
        window_->setOverlay(false);
        window_->driverDisconnect();
        window_->setUserData(nullptr);
    }
    window_.reset();
    if (sleeper_)
        sleeper_(kDisconnectPauseMs);
    return true;
}

} // namespace vq::capture
