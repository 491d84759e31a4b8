#pragma once
// An in-process stand-in for the kernel behind the V4L2 seam: UVC-like cameras with formats,
// sizes, frame intervals, controls and mmap buffers, frames paced in real time, and faults.
// Thread-safe: the capture thread dequeues while the test thread changes controls or unplugs.
#include "platform/capture/v4l2_io.h"

#include <linux/videodev2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vq::capture::testing {

struct FakeSize {
    int width = 0;
    int height = 0;
    std::vector<int> fps = {30, 15};
};

struct FakeFormatDesc {
    std::uint32_t pixfmt = V4L2_PIX_FMT_YUYV;
    std::vector<FakeSize> sizes;
    /// When set, ENUM_FRAMESIZES answers stepwise with this range instead of the list.
    std::optional<v4l2_frmsize_stepwise> stepwise;
    /// With `stepwise`: answered as a continuous range (its steps then are 1).
    bool continuous = false;
};

struct FakeControl {
    std::uint32_t id = V4L2_CID_BRIGHTNESS;
    std::string name = "Brightness";
    int minimum = 0;
    int maximum = 255;
    int defaultValue = 128;
    int value = 128;
    std::uint32_t type = V4L2_CTRL_TYPE_INTEGER;
    std::uint32_t flags = 0;
    /// Menu controls: the name of each value; an empty name is a value the driver skips.
    std::vector<std::string> menu{};
};

struct FakeCamera {
    std::string card = "Fake Camera";
    std::string busInfo = "usb-0000:00:14.0-1";
    bool captureNode = true;  // false: the metadata node of a UVC camera
    bool charDevice = true;
    std::vector<FakeFormatDesc> formats;
    std::vector<FakeControl> controls;
    int inputs = 1;
    int framePeriodMs = 10;  // real-time pacing of the fake sensor
};

/// A UVC camera offering YUYV and MJPEG at 640x480 (30 fps), 1280x720 (YUYV 10, MJPEG 30) and
/// 320x240 and 352x288 (30).
FakeCamera uvcCamera(std::string card, std::string busInfo);

/// A faulty frame: how the next filled buffer differs.
struct FakeFrameFault {
    std::uint32_t flags = 0;
    std::optional<std::uint32_t> bytesUsed;
};

class FakeV4l2Kernel final : public V4l2Io {
public:
    void addNode(int number, FakeCamera camera);

    // Faults.
    void unplug(int number);
    void setCard(int number, std::string card);
    /// The next `count` DQBUF calls fail with `error` (EINTR, EAGAIN...).
    void failDequeue(int error, int count = 1);
    void faultNextFrame(FakeFrameFault fault);
    /// The next `count` calls of `request` with a non-zero buffer count (REQBUFS) or any
    /// argument (others) fail with `error`.
    void failIoctl(unsigned long request, int error, int count = 1);
    /// Frames start to arrive only once set (lets a test fill the queue on purpose).
    void setSensorRunning(bool running);

    // Observations.
    int openDescriptors() const;
    int mappedBuffers() const;
    int framesDequeued(int number) const;
    v4l2_pix_format currentFormat(int number) const;
    v4l2_fract currentInterval(int number) const;
    int controlValue(int number, std::uint32_t id) const;
    /// S_FMT or S_PARM refused because the node was streaming.
    int busyRefusals() const;

    // V4l2Io
    std::vector<std::string> listNodes() override;
    int open(const char *path, int flags) override;
    int close(int fd) override;
    bool isCharDevice(int fd) override;
    int ioctl(int fd, unsigned long request, void *arg) override;
    void *mmap(std::size_t length, int fd, off_t offset) override;
    int munmap(void *address, std::size_t length) override;
    int poll(pollfd *fds, nfds_t count, int timeoutMs) override;
    int makeWaker() override;
    void wake(int waker) override;
    void drain(int waker) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Buffer {
        std::vector<std::uint8_t> data;
        bool mapped = false;
        std::uint32_t bytesUsed = 0;
        std::uint32_t flags = 0;
        std::uint32_t sequence = 0;
        Clock::time_point stamp;
    };
    struct Node {
        FakeCamera camera;
        bool unplugged = false;
        v4l2_pix_format format{};
        v4l2_fract interval{1, 30};
        std::vector<Buffer> buffers;
        std::deque<int> queued;
        std::deque<int> done;
        bool streaming = false;
        Clock::time_point nextFrame;
        std::uint32_t sequence = 0;
        int dequeued = 0;
        std::map<std::uint64_t, std::vector<std::uint8_t>> frameCache;
    };
    struct Descriptor {
        int node = -1;  // -1 for a waker
        bool signalled = false;
    };

    Node *nodeOf(int fd);
    int fail(int error);
    int doIoctl(Node &node, unsigned long request, void *arg);
    void setFormat(Node &node, v4l2_pix_format &pix);
    void produceDue(Node &node);
    const std::vector<std::uint8_t> &frameBytes(Node &node);

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::map<int, Node> nodes_;
    std::map<int, Descriptor> fds_;
    int nextFd_ = 100;
    int dequeueErrors_ = 0;
    int dequeueError_ = 0;
    std::deque<FakeFrameFault> frameFaults_;
    bool sensorRunning_ = true;
    int busyRefusals_ = 0;
    unsigned long failingRequest_ = 0;
    int failingError_ = 0;
    int failingCount_ = 0;
};

} // namespace vq::capture::testing
