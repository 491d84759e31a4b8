#pragma once
// The capture window: one object per connection attempt, answering every capture operation the
// program uses with one synchronous call. A null CaptureWindow pointer stands for a window that
// does not exist: callers treat every operation on it as failed.
#include "platform/capture/audio_source.h"
#include "platform/capture/capture_device.h"
#include "platform/capture/capture_types.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vq::capture {

/// The driver dialogs. The program shows Qt dialogs; tests script the answers. Each returns true
/// when the user accepted; the choices are applied by the capture window.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    virtual bool videoFormat(const std::vector<FormatChoice> &choices, const Format &current,
                             FormatChoice &chosen) = 0;
    /// `apply` sets one control at once (live), returning false when the device refused.
    virtual bool videoSource(const std::vector<Control> &controls,
                             const std::function<bool(std::uint32_t id, int value)> &apply) = 0;
    virtual bool videoDisplay() = 0;
    virtual bool videoCompression(CompressionSettings &settings) = 0;
};

enum class RecordResult {
    Written,
    Skipped,   // a bad or surplus frame; the recording goes on
    Complete,  // the recording's limit is reached: end the sequence
    Failed,    // the file cannot be written
};

/// Writes a sequence capture into a file. Every call runs on the capture thread.
class SequenceRecorder {
public:
    virtual ~SequenceRecorder() = default;
    /// `audioSampleRate` 0: video only; else a mono 16-bit stream at that rate.
    virtual bool open(const std::string &path, const Format &format, const SequenceSetup &setup,
                      const CompressionSettings &compression, int audioSampleRate) = 0;
    /// Samples in time order, the first taken with the first frame. False when writing failed.
    virtual bool writeAudio(const std::vector<std::int16_t> &samples) = 0;
    /// `slot` counts frame periods from the first frame; gaps are dropped frames.
    virtual RecordResult write(const FrameHeader &frame, std::int64_t slot) = 0;
    /// Writes the index and closes the file; false when the file is not complete.
    virtual bool finish() = 0;
};
using RecorderFactory = std::function<std::unique_ptr<SequenceRecorder>()>;

class CaptureWindow;
struct SyntheticConfig;

/// The test camera for the value of VQ_SYNTHETIC_CAMERA: a video file it names plays in a loop;
/// any other value, or a file that cannot be played (reported on stderr), gives the test pattern.
SyntheticConfig testCameraConfig(const std::string &setting);

/// The installed drivers and the factory of capture windows. Main thread.
class CaptureSystem {
public:
    CaptureSystem() = default;
    CaptureSystem(const CaptureSystem &) = delete;
    CaptureSystem &operator=(const CaptureSystem &) = delete;

    /// The program's system: V4L2 cameras, then the test pattern camera when VQ_SYNTHETIC_CAMERA
    /// is set and not empty.
    static std::unique_ptr<CaptureSystem> createDefault();

    void addBackend(std::shared_ptr<CaptureBackend> backend);
    void setDialogHost(std::shared_ptr<DialogHost> host) { dialogHost_ = std::move(host); }
    void setRecorderFactory(RecorderFactory factory) { recorderFactory_ = std::move(factory); }
    /// The sound input of recordings that ask for audio; none: they record video only.
    void setAudioSourceFactory(AudioSourceFactory factory) { audioFactory_ = std::move(factory); }
    bool hasAudioSourceFactory() const { return static_cast<bool>(audioFactory_); }
    void setClock(std::shared_ptr<Clock> clock) { clock_ = std::move(clock); }

    /// At most ten drivers, backends in the order added. Remembers the list for driverConnect.
    std::vector<DriverInfo> drivers();
    std::unique_ptr<CaptureWindow> createWindow(int width, int height);

    /// Kept for the run: the compression dialog's choice.
    CompressionSettings compression;

private:
    friend class CaptureWindow;
    struct Listed {
        DriverInfo info;
        std::size_t backend;
    };
    std::vector<std::shared_ptr<CaptureBackend>> backends_;
    std::vector<Listed> listed_;
    std::shared_ptr<DialogHost> dialogHost_;
    RecorderFactory recorderFactory_;
    AudioSourceFactory audioFactory_;
    std::shared_ptr<Clock> clock_ = std::make_shared<SteadyClock>();
};

class CaptureWindow final : private StreamSink {
public:
    CaptureWindow(CaptureSystem &system, int width, int height);
    ~CaptureWindow() override;
    CaptureWindow(const CaptureWindow &) = delete;
    CaptureWindow &operator=(const CaptureWindow &) = delete;

    /// Opens a driver that the system listed (matched by id, name and version).
    bool driverConnect(const DriverInfo &driver);
    /// Ends a running sequence, joins the capture thread and closes the device.
    bool driverDisconnect();
    bool connected() const { return device_ != nullptr; }
    const DriverInfo &driver() const { return driver_; }

    bool getCaps(Caps &caps);
    bool getVideoFormat(Format &format);
    /// The 24-bit request: the layer picks the nearest size in a format it decodes.
    bool setVideoFormat(int width, int height);

    bool dlgVideoFormat();
    bool dlgVideoSource();
    bool dlgVideoDisplay();
    bool dlgVideoCompression();

    // Stored only: the window never paints.
    bool setPreview(bool on);
    bool setOverlay(bool on);
    bool setPreviewRate(int ms);
    bool setScale(bool on);
    bool palAutoCreate(int frames, int colours);
    bool previewOn() const { return preview_; }
    bool overlayOn() const { return overlay_; }
    int previewRate() const { return previewRateMs_; }

    bool getStatus(Status &status);

    /// One frame to the frame callback, inside this call on the caller's thread.
    bool grabFrameNoStop();
    /// Streaming capture into the capture file (needs a recorder factory); returns at once.
    bool sequence();
    /// Streaming capture without a file; returns at once.
    bool sequenceNoFile();
    bool stop();
    bool abort();
    bool getSequenceSetup(SequenceSetup &setup);
    bool setSequenceSetup(const SequenceSetup &setup);
    bool setCaptureFile(const std::string &path);
    /// Whether the last sequence into a file ended with the whole file written and indexed and
    /// at least one frame in it. False while it runs and after a write error.
    bool lastFileComplete() const { return fileComplete_.load(); }

    /// After a set call returns, the previous callback is not running and is never called again.
    /// The stream, error and status callbacks may run on the capture thread.
    void setFrameCallback(FrameFn fn);
    void setVideoStreamCallback(FrameFn fn);
    void setErrorCallback(TextFn fn);
    void setStatusCallback(TextFn fn);

    void setUserData(void *data) { userData_.store(data); }
    void *userData() const { return userData_.load(); }

private:
    bool startSequence(bool toFile);
    /// Main thread: the sound input of a recording, or a status that it records video only.
    int startAudio();
    /// Capture thread: moves the sound captured so far into the recording.
    bool recordAudio(bool keep);
    /// Applies a format choice; a running sequence without a file is paused around it, as a
    /// camera takes no new format while it streams.
    bool applyFormatChoice(const FormatChoice &choice);
    bool endSequence();
    bool onStreamFrame(const FrameHeader &frame) override;
    void onStreamEnd() override;
    void raiseError(int id, const std::string &text);
    void raiseStatus(int id, const std::string &text);

    CaptureSystem &system_;
    int width_;
    int height_;
    std::unique_ptr<CaptureDevice> device_;
    DriverInfo driver_;

    std::recursive_mutex frameMutex_;
    FrameFn frameFn_;
    std::recursive_mutex streamMutex_;
    FrameFn streamFn_;
    std::recursive_mutex errorMutex_;
    TextFn errorFn_;
    std::recursive_mutex statusMutex_;
    TextFn statusFn_;
    std::atomic<void *> userData_{nullptr};

    bool preview_ = false;
    bool overlay_ = false;
    bool scale_ = false;
    int previewRateMs_ = 0;
    SequenceSetup setup_;
    std::string captureFile_;

    // Sequence state: written on the capture thread while a stream runs.
    std::unique_ptr<SequenceRecorder> recorder_;
    Format sequenceFormat_;
    bool firstFrame_ = true;
    std::int64_t t0Us_ = 0;
    std::int64_t lastSlot_ = -1;
    std::atomic<std::uint64_t> captured_{0};
    std::atomic<std::uint64_t> dropped_{0};
    bool fileFailed_ = false;
    std::atomic<bool> fileComplete_{false};
    std::atomic<bool> pausing_{false};
    // Created and destroyed on the main thread, read on the capture thread while a stream runs.
    std::unique_ptr<AudioSource> audio_;
    std::vector<std::int16_t> audioSamples_;
    bool audioFailed_ = false;
};

/// Null-safe calls: a missing window answers false for every message.
inline bool exists(const CaptureWindow *window) { return window != nullptr; }

} // namespace vq::capture
