#include "platform/capture/capture_window.h"

#include "platform/capture/synthetic_camera.h"
#include "platform/capture/v4l2_backend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace vq::capture {

std::string fourccText(std::uint32_t code)
{
    if (code == kFourccBgr24)
        return "BGR";
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

std::int64_t SteadyClock::nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::sleepUntilUs(std::int64_t timeUs, const std::atomic<bool> &stop)
{
    // Short slices so that a stop is seen within 10 ms.
    while (!stop.load()) {
        const std::int64_t left = timeUs - nowUs();
        if (left <= 0)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(std::min<std::int64_t>(left, 10000)));
    }
}

void ManualClock::sleepUntilUs(std::int64_t timeUs, const std::atomic<bool> &)
{
    std::int64_t now = now_.load();
    while (now < timeUs && !now_.compare_exchange_weak(now, timeUs)) {
    }
}

// ---- CaptureSystem ----

SyntheticConfig testCameraConfig(const std::string &setting)
{
    std::error_code ec;
    const bool named = std::filesystem::exists(setting, ec) || setting.find('/') != std::string::npos ||
                       setting.find('.') != std::string::npos;
    if (!named)
        return {};
    std::string error;
    if (auto footage = FootageSource::open(setting, &error))
        return footageCameraConfig(std::move(footage));
    std::fprintf(stderr, "VQ_SYNTHETIC_CAMERA: cannot play \"%s\" (%s); the test pattern plays instead\n",
                 setting.c_str(), error.c_str());
    return {};
}

std::unique_ptr<CaptureSystem> CaptureSystem::createDefault()
{
    auto system = std::make_unique<CaptureSystem>();
    system->addBackend(std::make_shared<V4l2Backend>(makeLinuxV4l2Io()));
    const char *synthetic = std::getenv("VQ_SYNTHETIC_CAMERA");
    if (synthetic && *synthetic) {
        auto backend = std::make_shared<SyntheticBackend>(system->clock_);
        SyntheticConfig config = testCameraConfig(synthetic);
        // The program shows no display dialog (only format, source and compression), so its
        // test camera offers none, as V4L2 cameras do: no "Video Output" entry that does nothing.
        config.caps.hasDlgDisplay = false;
        backend->addCamera(std::make_shared<SyntheticCamera>(std::move(config)));
        system->addBackend(backend);
    }
    return system;
}

void CaptureSystem::addBackend(std::shared_ptr<CaptureBackend> backend)
{
    backends_.push_back(std::move(backend));
}

std::vector<DriverInfo> CaptureSystem::drivers()
{
    constexpr std::size_t kMaxDrivers = 10;
    listed_.clear();
    std::vector<DriverInfo> result;
    for (std::size_t b = 0; b < backends_.size() && result.size() < kMaxDrivers; ++b) {
        for (DriverInfo &info : backends_[b]->drivers()) {
            if (result.size() == kMaxDrivers)
                break;
            listed_.push_back({info, b});
            result.push_back(std::move(info));
        }
    }
    return result;
}

std::unique_ptr<CaptureWindow> CaptureSystem::createWindow(int width, int height)
{
    return std::make_unique<CaptureWindow>(*this, width, height);
}

// ---- CaptureWindow ----

CaptureWindow::CaptureWindow(CaptureSystem &system, int width, int height)
    : system_(system), width_(width), height_(height)
{
}

CaptureWindow::~CaptureWindow()
{
    driverDisconnect();
}

bool CaptureWindow::driverConnect(const DriverInfo &driver)
{
    if (device_)
        return false;
    const CaptureSystem::Listed *listed = nullptr;
    for (const auto &entry : system_.listed_) {
        if (entry.info == driver) {
            listed = &entry;
            break;
        }
    }
    if (!listed)
        return false;
    std::unique_ptr<CaptureDevice> device = system_.backends_[listed->backend]->open(driver);
    if (!device)
        return false;
    device->setErrorSink([this](int id, const std::string &text) { raiseError(id, text); });
    device_ = std::move(device);
    driver_ = driver;
    return true;
}

bool CaptureWindow::driverDisconnect()
{
    if (!device_)
        return false;
    device_->stopStream();
    audio_.reset();
    device_.reset();
    driver_ = {};
    return true;
}

bool CaptureWindow::getCaps(Caps &caps)
{
    return device_ && device_->getCaps(caps);
}

bool CaptureWindow::getVideoFormat(Format &format)
{
    return device_ && device_->getFormat(format);
}

bool CaptureWindow::setVideoFormat(int width, int height)
{
    if (!device_ || device_->streaming() || width <= 0 || height <= 0)
        return false;
    return device_->setFormat(width, height);
}

bool CaptureWindow::dlgVideoFormat()
{
    if (!device_ || !system_.dialogHost_ || device_->streaming())
        return false;
    const std::vector<FormatChoice> choices = device_->formatChoices();
    Format current;
    device_->getFormat(current);
    FormatChoice chosen;
    if (system_.dialogHost_->videoFormat(choices, current, chosen) && !applyFormatChoice(chosen)) {
        char size[48];
        std::snprintf(size, sizeof size, " %d x %d", chosen.width, chosen.height);
        raiseError(kErrorFormatRefused, "The camera refused the video format " + fourccText(chosen.fourcc) + size);
    }
    return true;
}

bool CaptureWindow::applyFormatChoice(const FormatChoice &choice)
{
    if (!device_)
        return false;
    const std::vector<FormatChoice> listed = device_->formatChoices();
    if (std::find(listed.begin(), listed.end(), choice) == listed.end())
        return false;
    if (!device_->streaming())
        return device_->applyFormatChoice(choice);
    if (recorder_)
        return false; // a recording keeps the format it started with
    pausing_ = true;
    device_->stopStream();
    const bool applied = device_->applyFormatChoice(choice);
    // The sequence goes on in the new format; its frame slots count from the first new frame.
    firstFrame_ = true;
    lastSlot_ = -1;
    const bool resumed = device_->startStream(this);
    pausing_ = false;
    return applied && resumed;
}

bool CaptureWindow::dlgVideoSource()
{
    if (!device_ || !system_.dialogHost_)
        return false;
    CaptureDevice *device = device_.get();
    system_.dialogHost_->videoSource(device->controls(), [device](std::uint32_t id, int value) {
        return device->setControl(id, value);
    });
    return true;
}

bool CaptureWindow::dlgVideoDisplay()
{
    if (!device_ || !system_.dialogHost_ || !device_->hasDisplayDialog())
        return false;
    system_.dialogHost_->videoDisplay();
    return true;
}

bool CaptureWindow::dlgVideoCompression()
{
    if (!device_ || !system_.dialogHost_)
        return false;
    CompressionSettings settings = system_.compression;
    if (system_.dialogHost_->videoCompression(settings)) {
        settings.jpegQuality = std::clamp(settings.jpegQuality, 1, 100);
        system_.compression = settings;
    }
    return true;
}

bool CaptureWindow::setPreview(bool on)
{
    preview_ = on;
    return device_ != nullptr;
}

bool CaptureWindow::setOverlay(bool on)
{
    overlay_ = on;
    return device_ != nullptr;
}

bool CaptureWindow::setPreviewRate(int ms)
{
    previewRateMs_ = ms;
    return device_ != nullptr;
}

bool CaptureWindow::setScale(bool on)
{
    scale_ = on;
    return device_ != nullptr;
}

bool CaptureWindow::palAutoCreate(int, int)
{
    return device_ != nullptr;
}

bool CaptureWindow::getStatus(Status &status)
{
    if (!device_)
        return false;
    Format format;
    if (!device_->getFormat(format))
        format = {};
    status = {};
    status.imageWidth = format.width;
    status.imageHeight = format.height;
    status.capturingNow = device_->streaming();
    status.liveWindow = false;
    status.captured = captured_.load();
    status.dropped = dropped_.load();
    return true;
}

bool CaptureWindow::grabFrameNoStop()
{
    if (!device_ || device_->streaming() || device_->lost())
        return false;
    return device_->grab([this](const FrameHeader &frame) {
        std::lock_guard lock(frameMutex_);
        if (frameFn_)
            frameFn_(frame);
    });
}

bool CaptureWindow::sequence()
{
    return startSequence(true);
}

bool CaptureWindow::sequenceNoFile()
{
    return startSequence(false);
}

bool CaptureWindow::startSequence(bool toFile)
{
    if (!device_ || device_->streaming() || device_->lost())
        return false;
    if (setup_.limitEnabled && setup_.timeLimitSec == 0)
        return false;
    if (setup_.usPerFrame == 0)
        return false;
    recorder_.reset();
    audio_.reset();
    if (!device_->getFormat(sequenceFormat_))
        return false;
    if (toFile) {
        fileComplete_ = false;
        if (captureFile_.empty() || !system_.recorderFactory_)
            return false;
        recorder_ = system_.recorderFactory_();
        const int audioRate = setup_.captureAudio && recorder_ ? startAudio() : 0;
        if (!recorder_ ||
            !recorder_->open(captureFile_, sequenceFormat_, setup_, system_.compression, audioRate)) {
            recorder_.reset();
            audio_.reset();
            raiseError(kErrorCaptureFile, "Cannot write capture file");
            return false;
        }
    }
    firstFrame_ = true;
    lastSlot_ = -1;
    t0Us_ = 0;
    captured_ = 0;
    dropped_ = 0;
    fileFailed_ = false;
    if (!device_->startStream(this)) {
        if (recorder_)
            recorder_->finish();
        recorder_.reset();
        audio_.reset();
        return false;
    }
    return true;
}

int CaptureWindow::startAudio()
{
    audioFailed_ = false;
    audio_ = system_.audioFactory_ ? system_.audioFactory_() : nullptr;
    if (!audio_) {
        raiseStatus(kStatusVideoOnly, "No audio input: recording video only");
        return 0;
    }
    if (!audio_->start() || audio_->sampleRate() <= 0) {
        raiseStatus(kStatusVideoOnly, "Audio input failed (" + audio_->error() + "): recording video only");
        audio_.reset();
        return 0;
    }
    return audio_->sampleRate();
}

bool CaptureWindow::recordAudio(bool keep)
{
    if (!audio_ || audioFailed_)
        return true;
    audioSamples_.clear();
    if (!audio_->take(audioSamples_)) {
        // The video goes on alone; the sound track ends here.
        audioFailed_ = true;
        audio_->stop();
        raiseStatus(kStatusVideoOnly, "Audio input failed (" + audio_->error() + "): recording video only");
    }
    return !keep || audioSamples_.empty() || recorder_->writeAudio(audioSamples_);
}

bool CaptureWindow::onStreamFrame(const FrameHeader &frame)
{
    if (firstFrame_) {
        firstFrame_ = false;
        t0Us_ = frame.timestampUs;
        recordAudio(false); // the sound track starts with the first frame
    }
    const double period = static_cast<double>(setup_.usPerFrame);
    const std::int64_t elapsed = frame.timestampUs - t0Us_;
    const auto slot = static_cast<std::int64_t>(std::llround(static_cast<double>(elapsed) / period));
    // The time limit counts frame slots: 2 s at 10 frames a second are slots 0 to 19.
    if (setup_.limitEnabled &&
        static_cast<double>(slot) * period >= static_cast<double>(setup_.timeLimitSec) * 1e6)
        return false;
    if (slot <= lastSlot_)
        return true;  // two frames in one slot: the later one is not kept
    if (lastSlot_ >= 0 && slot > lastSlot_ + 1)
        dropped_ += static_cast<std::uint64_t>(slot - lastSlot_ - 1);
    lastSlot_ = slot;
    ++captured_;
    if (recorder_ && !fileFailed_) {
        const RecordResult result = recordAudio(true) ? recorder_->write(frame, slot) : RecordResult::Failed;
        if (result == RecordResult::Failed) {
            fileFailed_ = true;
            raiseError(kErrorCaptureFile, "Cannot write capture file");
            return false;
        }
        if (result == RecordResult::Complete)
            return false;
    }
    std::lock_guard lock(streamMutex_);
    if (streamFn_)
        streamFn_(frame);
    return true;
}

void CaptureWindow::onStreamEnd()
{
    if (pausing_)
        return; // the sequence resumes at once
    if (recorder_) {
        if (!fileFailed_ && !recordAudio(true)) {
            fileFailed_ = true;
            raiseError(kErrorCaptureFile, "Cannot write capture file");
        }
        if (audio_)
            audio_->stop();
        const bool finished = recorder_->finish();
        if (!finished && !fileFailed_)
            raiseError(kErrorCaptureFile, "Cannot write capture file");
        fileComplete_ = finished && !fileFailed_ && captured_.load() > 0;
        recorder_.reset();
    }
    const std::uint64_t dropped = dropped_.load();
    const std::uint64_t total = dropped + captured_.load();
    if (total > 0 && dropped > 0) {
        const double percent = 100.0 * static_cast<double>(dropped) / static_cast<double>(total);
        if (percent > setup_.percentDropForError) {
            char text[96];
            std::snprintf(text, sizeof text, "%llu of %llu frames (%.1f %%) dropped",
                          static_cast<unsigned long long>(dropped),
                          static_cast<unsigned long long>(total), percent);
            raiseError(kErrorFramesDropped, text);
        }
    }
}

bool CaptureWindow::endSequence()
{
    if (!device_ || !device_->streaming())
        return false;
    device_->stopStream();
    return true;
}

bool CaptureWindow::stop()
{
    return endSequence();
}

bool CaptureWindow::abort()
{
    return endSequence();
}

bool CaptureWindow::getSequenceSetup(SequenceSetup &setup)
{
    if (!device_)
        return false;
    setup = setup_;
    return true;
}

bool CaptureWindow::setSequenceSetup(const SequenceSetup &setup)
{
    if (!device_ || device_->streaming())
        return false;
    setup_ = setup;
    return true;
}

bool CaptureWindow::setCaptureFile(const std::string &path)
{
    if (!device_ || path.empty())
        return false;
    captureFile_ = path;
    return true;
}

void CaptureWindow::setFrameCallback(FrameFn fn)
{
    std::lock_guard lock(frameMutex_);
    frameFn_ = std::move(fn);
}

void CaptureWindow::setVideoStreamCallback(FrameFn fn)
{
    std::lock_guard lock(streamMutex_);
    streamFn_ = std::move(fn);
}

void CaptureWindow::setErrorCallback(TextFn fn)
{
    std::lock_guard lock(errorMutex_);
    errorFn_ = std::move(fn);
}

void CaptureWindow::setStatusCallback(TextFn fn)
{
    std::lock_guard lock(statusMutex_);
    statusFn_ = std::move(fn);
}

void CaptureWindow::raiseError(int id, const std::string &text)
{
    std::lock_guard lock(errorMutex_);
    if (errorFn_)
        errorFn_(id, text);
}

void CaptureWindow::raiseStatus(int id, const std::string &text)
{
    std::lock_guard lock(statusMutex_);
    if (statusFn_)
        statusFn_(id, text);
}

} // namespace vq::capture
