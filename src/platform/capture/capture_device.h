#pragma once
// The driver side of the capture layer: a backend lists its drivers and opens devices; a device
// delivers frames. The V4L2 backend and the synthetic driver implement these; CaptureWindow is the
// one front the program talks to.
#include "platform/capture/capture_types.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vq::capture {

/// Receiver of a streaming capture. Both calls run on the device's capture thread.
class StreamSink {
public:
    virtual ~StreamSink() = default;
    /// One frame; return false to end the stream.
    virtual bool onStreamFrame(const FrameHeader &frame) = 0;
    /// The stream has ended (stop, end requested by onStreamFrame, or device loss). Last call.
    virtual void onStreamEnd() = 0;
};

/// An open camera. Every call but the sink's comes from the thread that owns the CaptureWindow.
class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;

    virtual bool getCaps(Caps &caps) = 0;
    virtual bool getFormat(Format &format) = 0;
    /// Nearest size the device can deliver in a format the layer decodes; may keep another size.
    virtual bool setFormat(int width, int height) = 0;
    virtual std::vector<FormatChoice> formatChoices() = 0;
    virtual bool applyFormatChoice(const FormatChoice &choice) = 0;
    virtual std::vector<Control> controls() = 0;
    virtual bool setControl(std::uint32_t id, int value) = 0;
    virtual bool hasDisplayDialog() const { return false; }

    /// Takes the newest frame newer than the last grab and hands it to `fn` on the calling thread.
    /// The wait is bounded; false on timeout, while a stream runs and after device loss.
    virtual bool grab(const FrameFn &fn) = 0;
    /// Starts delivering every frame to `sink` on the capture thread; returns at once.
    virtual bool startStream(StreamSink *sink) = 0;
    /// Ends the stream and waits until the sink's onStreamEnd has returned.
    virtual void stopStream() = 0;
    /// True from startStream until onStreamEnd has returned.
    virtual bool streaming() const = 0;
    virtual bool lost() const = 0;

    /// Where device loss is reported (once), from any thread.
    void setErrorSink(TextFn sink) { errorSink_ = std::move(sink); }

protected:
    void reportError(int id, const std::string &text) const
    {
        if (errorSink_)
            errorSink_(id, text);
    }

private:
    TextFn errorSink_;
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    /// The drivers present now, in a stable order.
    virtual std::vector<DriverInfo> drivers() = 0;
    /// Opens one of the drivers this backend listed; null when it is gone or refuses.
    virtual std::unique_ptr<CaptureDevice> open(const DriverInfo &driver) = 0;
};

/// Time source of the synthetic driver and of frame pacing.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowUs() = 0;
    /// Sleeps until `timeUs` or until `stop` is set; a virtual clock jumps there at once.
    virtual void sleepUntilUs(std::int64_t timeUs, const std::atomic<bool> &stop) = 0;
};

class SteadyClock final : public Clock {
public:
    std::int64_t nowUs() override;
    void sleepUntilUs(std::int64_t timeUs, const std::atomic<bool> &stop) override;
};

/// Virtual time for tests: a sleep moves the time forward instead of waiting.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t startUs = 0) : now_(startUs) {}
    std::int64_t nowUs() override { return now_.load(); }
    void sleepUntilUs(std::int64_t timeUs, const std::atomic<bool> &stop) override;
    void advanceUs(std::int64_t us) { now_ += us; }

private:
    std::atomic<std::int64_t> now_;
};

} // namespace vq::capture
