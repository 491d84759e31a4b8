#include "platform/capture/v4l2_backend.h"

#include "platform/capture/frame_decoder.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <linux/videodev2.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace vq::capture {

namespace {

constexpr unsigned kBufferCount = 4;
constexpr std::uint32_t kYuyvDemoteUs = 66667;  // below 15 frames a second MJPEG is preferred
// Sizes a camera with a size range offers in the format dialog, besides the ends of its range.
constexpr std::pair<int, int> kUsualSizes[] = {{160, 120}, {176, 144}, {320, 240}, {352, 288},
                                               {640, 480}, {800, 600}, {1280, 720}, {1920, 1080}};

int xioctl(V4l2Io &io, int fd, unsigned long request, void *arg)
{
    int r;
    do {
        r = io.ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

std::string fixedString(const __u8 *text, std::size_t size)
{
    const char *s = reinterpret_cast<const char *>(text);
    return std::string(s, strnlen(s, size));
}

std::uint32_t effectiveCaps(const v4l2_capability &cap)
{
    return (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
}

bool canStreamCapture(const v4l2_capability &cap)
{
    const std::uint32_t caps = effectiveCaps(cap);
    return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
}

// Opens a node and reads its capabilities; -1 when it is no capture device.
int openCaptureNode(V4l2Io &io, const std::string &path, v4l2_capability &cap)
{
    const int fd = io.open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    cap = {};
    if (!io.isCharDevice(fd) || xioctl(io, fd, VIDIOC_QUERYCAP, &cap) < 0 || !canStreamCapture(cap)) {
        io.close(fd);
        return -1;
    }
    return fd;
}

Format layerFormat(const v4l2_pix_format &pix, std::uint64_t serial)
{
    Format f;
    f.fourcc = layerFourcc(pix.pixelformat);
    f.width = static_cast<int>(pix.width);
    f.height = static_cast<int>(pix.height);
    f.bytesPerLine = static_cast<int>(pix.bytesperline);
    f.sizeImage = pix.sizeimage;
    f.topDown = true;
    f.serial = serial;
    return f;
}

int preference(std::uint32_t pixfmt)
{
    switch (pixfmt) {
    case V4L2_PIX_FMT_BGR24: return 0;
    case V4L2_PIX_FMT_YUYV: return 1;
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG: return 2;
    default: return 3;
    }
}

struct SizeOption {
    std::uint32_t pixfmt = 0;
    int width = 0;
    int height = 0;
    std::uint32_t usPerFrame = 0;  // fastest listed interval, 0 when unknown
    v4l2_fract interval{0, 0};
};

struct SizeRange {
    std::uint32_t pixfmt = 0;
    v4l2_frmsize_stepwise range{};
};

class V4l2Device final : public CaptureDevice {
public:
    V4l2Device(std::shared_ptr<V4l2Io> io, int fd) : io_(std::move(io)), fd_(fd) {}

    ~V4l2Device() override { shutdown(); }

    bool start()
    {
        waker_ = io_->makeWaker();
        if (waker_ < 0)
            return false;
        int input = 0;
        xioctl(*io_, fd_, VIDIOC_S_INPUT, &input);  // single-input cameras may not implement it
        if (!readFormat())
            return false;
        readPeriod();
        return startBuffers();
    }

    bool getCaps(Caps &caps) override
    {
        if (lost_)
            return false;
        caps = {};
        caps.hasDlgFormat = formatChoices().size() > 1;
        caps.hasDlgSource = !controls().empty() || inputCount() > 1;
        return true;
    }

    bool getFormat(Format &format) override
    {
        std::lock_guard lock(mutex_);
        format = format_;
        return true;
    }

    bool setFormat(int width, int height) override
    {
        if (lost_ || streaming_)
            return false;
        const std::vector<SizeOption> options = sizeOptions(width, height);
        if (options.empty())
            return false;
        const auto exact = [&](const SizeOption &o) { return o.width == width && o.height == height; };
        const auto area = [&](const SizeOption &o) {
            return std::llabs(static_cast<long long>(o.width) * o.height - static_cast<long long>(width) * height);
        };
        const bool haveExact = std::any_of(options.begin(), options.end(), exact);
        const SizeOption *sizePick = &options.front();
        for (const SizeOption &o : options) {
            if (haveExact ? exact(o) : area(o) < area(*sizePick))
                sizePick = &o;
            if (haveExact && exact(o))
                break;
        }
        std::vector<SizeOption> atSize;
        for (const SizeOption &o : options)
            if (o.width == sizePick->width && o.height == sizePick->height)
                atSize.push_back(o);
        const bool mjpegThere = std::any_of(atSize.begin(), atSize.end(),
                                            [](const SizeOption &o) { return preference(o.pixfmt) == 2; });
        const auto rank = [&](const SizeOption &o) {
            int r = preference(o.pixfmt) * 2;
            if (o.pixfmt == V4L2_PIX_FMT_YUYV && mjpegThere && o.usPerFrame > kYuyvDemoteUs)
                r = 5;  // after MJPEG
            return r;
        };
        const SizeOption best = *std::min_element(
            atSize.begin(), atSize.end(), [&](const auto &a, const auto &b) { return rank(a) < rank(b); });
        return reconfigure(best);
    }

    std::vector<FormatChoice> formatChoices() override
    {
        std::vector<FormatChoice> choices;
        for (const SizeOption &o : sizeOptions(0, 0))
            choices.push_back({layerFourcc(o.pixfmt), o.width, o.height, o.usPerFrame});
        return choices;
    }

    bool applyFormatChoice(const FormatChoice &choice) override
    {
        if (lost_ || streaming_)
            return false;
        for (const SizeOption &o : sizeOptions(choice.width, choice.height)) {
            if (layerFourcc(o.pixfmt) == choice.fourcc && o.width == choice.width && o.height == choice.height)
                return reconfigure(o);
        }
        return false;
    }

    std::vector<Control> controls() override
    {
        std::vector<Control> list;
        v4l2_query_ext_ctrl query{};
        query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
        for (int guard = 0; guard < 256 && xioctl(*io_, fd_, VIDIOC_QUERY_EXT_CTRL, &query) == 0; ++guard) {
            // Inactive controls have no effect now (manual exposure under auto exposure) and
            // read-only ones cannot be set: the dialog leaves both out.
            constexpr std::uint32_t kNotSettable =
                V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_INACTIVE | V4L2_CTRL_FLAG_READ_ONLY;
            const bool menu = query.type == V4L2_CTRL_TYPE_MENU || query.type == V4L2_CTRL_TYPE_INTEGER_MENU;
            const bool usable = !(query.flags & kNotSettable) &&
                                (query.type == V4L2_CTRL_TYPE_INTEGER || query.type == V4L2_CTRL_TYPE_BOOLEAN || menu);
            if (usable) {
                Control c;
                c.id = query.id;
                c.name = fixedString(reinterpret_cast<const __u8 *>(query.name), sizeof query.name);
                c.minimum = static_cast<int>(query.minimum);
                c.maximum = static_cast<int>(query.maximum);
                c.step = static_cast<int>(std::max<__u64>(1, query.step));
                c.defaultValue = static_cast<int>(query.default_value);
                v4l2_control value{query.id, 0};
                c.value = xioctl(*io_, fd_, VIDIOC_G_CTRL, &value) == 0 ? value.value : c.defaultValue;
                if (menu)
                    c.menu = menuEntries(query);
                list.push_back(std::move(c));
            }
            query.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
        }
        return list;
    }

    // The named values of a menu control; values the driver skips are left out.
    std::vector<std::pair<int, std::string>> menuEntries(const v4l2_query_ext_ctrl &query)
    {
        std::vector<std::pair<int, std::string>> entries;
        const std::int64_t last = std::min<std::int64_t>(query.maximum, query.minimum + 63);
        for (std::int64_t index = std::max<std::int64_t>(0, query.minimum); index <= last; ++index) {
            v4l2_querymenu item{};
            item.id = query.id;
            item.index = static_cast<__u32>(index);
            if (xioctl(*io_, fd_, VIDIOC_QUERYMENU, &item) != 0)
                continue;
            entries.emplace_back(static_cast<int>(index),
                                 query.type == V4L2_CTRL_TYPE_INTEGER_MENU
                                     ? std::to_string(item.value)
                                     : fixedString(item.name, sizeof item.name));
        }
        return entries;
    }

    bool setControl(std::uint32_t id, int value) override
    {
        v4l2_control control{id, value};
        return !lost_ && xioctl(*io_, fd_, VIDIOC_S_CTRL, &control) == 0;
    }

    bool grab(const FrameFn &fn) override
    {
        if (lost_ || streaming_)
            return false;
        const auto timeout = std::chrono::milliseconds(
            std::clamp<std::int64_t>(2 * static_cast<std::int64_t>(periodUs_) / 1000, 200, 1000));
        std::unique_lock lock(mutex_);
        // The newest frame may have been requeued since (a format change, a stream): wait for a
        // buffer that is really held.
        cv_.wait_for(lock, timeout, [&] {
            return lost_ || !threadRunning_ || (newestIndex_ >= 0 && newestSeq_ > lastGrabSeq_);
        });
        if (lost_ || newestSeq_ <= lastGrabSeq_ || newestIndex_ < 0)
            return false;
        const int index = newestIndex_;
        newestIndex_ = -1;
        lastGrabSeq_ = newestSeq_;
        const FrameHeader header = newestHeader_;
        lock.unlock();
        fn(header);
        lock.lock();
        requeue(index);
        return true;
    }

    bool startStream(StreamSink *sink) override
    {
        std::lock_guard lock(mutex_);
        if (lost_ || streaming_ || !sink || !threadRunning_)
            return false;
        if (newestIndex_ >= 0) {
            requeue(newestIndex_);
            newestIndex_ = -1;
        }
        sink_ = sink;
        stopStreamRequested_ = false;
        streaming_ = true;
        io_->wake(waker_);
        return true;
    }

    void stopStream() override
    {
        std::unique_lock lock(mutex_);
        if (!streaming_)
            return;
        stopStreamRequested_ = true;
        // Asked from a stream callback: the capture loop ends the stream after this frame.
        if (captureThread_.load() == std::this_thread::get_id())
            return;
        io_->wake(waker_);
        cv_.wait(lock, [&] { return !streaming_; });
    }

    bool streaming() const override { return streaming_; }
    bool lost() const override { return lost_; }

private:
    struct Buffer {
        void *address = nullptr;
        std::size_t length = 0;
    };

    bool readFormat()
    {
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(*io_, fd_, VIDIOC_G_FMT, &fmt) < 0)
            return false;
        std::lock_guard lock(mutex_);
        format_ = layerFormat(fmt.fmt.pix, format_.serial + 1);
        return true;
    }

    void readPeriod()
    {
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(*io_, fd_, VIDIOC_G_PARM, &parm) == 0 && parm.parm.capture.timeperframe.denominator > 0)
            periodUs_ = static_cast<std::uint32_t>(1000000ull * parm.parm.capture.timeperframe.numerator /
                                                   parm.parm.capture.timeperframe.denominator);
    }

    int inputCount()
    {
        int count = 0;
        for (v4l2_input input{}; count < 16; ++count) {
            input.index = static_cast<__u32>(count);
            if (xioctl(*io_, fd_, VIDIOC_ENUMINPUT, &input) < 0)
                break;
        }
        return count;
    }

    std::uint32_t fastestInterval(std::uint32_t pixfmt, int w, int h, v4l2_fract &best)
    {
        std::uint32_t bestUs = 0;
        v4l2_frmivalenum ival{};
        ival.pixel_format = pixfmt;
        ival.width = static_cast<__u32>(w);
        ival.height = static_cast<__u32>(h);
        for (ival.index = 0; ival.index < 64 && xioctl(*io_, fd_, VIDIOC_ENUM_FRAMEINTERVALS, &ival) == 0;
             ++ival.index) {
            const v4l2_fract f = ival.type == V4L2_FRMIVAL_TYPE_DISCRETE ? ival.discrete : ival.stepwise.min;
            if (f.denominator == 0)
                continue;
            const auto us = static_cast<std::uint32_t>(1000000ull * f.numerator / f.denominator);
            if (bestUs == 0 || us < bestUs) {
                bestUs = us;
                best = f;
            }
            if (ival.type != V4L2_FRMIVAL_TYPE_DISCRETE)
                break;
        }
        return bestUs;
    }

    // Every decodable (format, size) the camera lists. Stepwise ranges add the size nearest to
    // the wanted one, and their two ends.
    std::vector<SizeOption> sizeOptions(int wantW, int wantH)
    {
        std::vector<SizeOption> options;
        v4l2_fmtdesc desc{};
        desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        for (desc.index = 0; desc.index < 64 && xioctl(*io_, fd_, VIDIOC_ENUM_FMT, &desc) == 0; ++desc.index) {
            const std::uint32_t code = layerFourcc(desc.pixelformat);
            if (code != kFourccBgr24 && !DecoderRegistry::decodable(code))
                continue;  // 24-bit frames are copied, the rest needs a decoder
            v4l2_frmsizeenum size{};
            size.pixel_format = desc.pixelformat;
            std::vector<std::pair<int, int>> sizes;
            for (size.index = 0; size.index < 256 && xioctl(*io_, fd_, VIDIOC_ENUM_FRAMESIZES, &size) == 0;
                 ++size.index) {
                if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                    sizes.emplace_back(size.discrete.width, size.discrete.height);
                    continue;
                }
                const v4l2_frmsize_stepwise &r = size.stepwise;
                const auto fit = [](int want, __u32 lo, __u32 hi, __u32 step) {
                    const long long s = std::max<__u32>(1, step);
                    long long v = std::clamp<long long>(want, lo, hi);
                    v = lo + (v - lo + s / 2) / s * s;
                    return static_cast<int>(std::min<long long>(v, hi));
                };
                // A range offers its ends, the usual sizes inside it and the size asked for.
                sizes.emplace_back(r.min_width, r.min_height);
                for (const auto &[w, h] : kUsualSizes)
                    if (w >= static_cast<int>(r.min_width) && w <= static_cast<int>(r.max_width) &&
                        h >= static_cast<int>(r.min_height) && h <= static_cast<int>(r.max_height))
                        sizes.emplace_back(fit(w, r.min_width, r.max_width, r.step_width),
                                           fit(h, r.min_height, r.max_height, r.step_height));
                sizes.emplace_back(r.max_width, r.max_height);
                if (wantW > 0 && wantH > 0)
                    sizes.emplace_back(fit(wantW, r.min_width, r.max_width, r.step_width),
                                       fit(wantH, r.min_height, r.max_height, r.step_height));
                break;
            }
            std::vector<std::pair<int, int>> unique;
            for (const auto &size : sizes)
                if (std::find(unique.begin(), unique.end(), size) == unique.end())
                    unique.push_back(size);
            sizes = std::move(unique);
            for (const auto &[w, h] : sizes) {
                if (w <= 0 || h <= 0)
                    continue;
                SizeOption o{desc.pixelformat, w, h, 0, {0, 0}};
                o.usPerFrame = fastestInterval(desc.pixelformat, w, h, o.interval);
                options.push_back(o);
            }
        }
        return options;
    }

    bool reconfigure(const SizeOption &option)
    {
        stopBuffers();
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = static_cast<__u32>(option.width);
        fmt.fmt.pix.height = static_cast<__u32>(option.height);
        fmt.fmt.pix.pixelformat = option.pixfmt;
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        const bool set = xioctl(*io_, fd_, VIDIOC_S_FMT, &fmt) == 0;
        if (set && option.interval.denominator > 0) {
            v4l2_streamparm parm{};
            parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            parm.parm.capture.timeperframe = option.interval;
            xioctl(*io_, fd_, VIDIOC_S_PARM, &parm);
        }
        // The driver may adjust what was asked: always read back.
        const bool read = readFormat();
        readPeriod();
        const bool started = startBuffers();
        if (!started) {
            // Without its buffers the camera delivers nothing more: say so, never go quiet.
            stopBuffers();
            if (!lost_.exchange(true))
                reportError(kErrorDeviceLost, "Video device lost: streaming could not be restarted");
        }
        return set && read && started;
    }

    bool startBuffers()
    {
        v4l2_requestbuffers req{};
        req.count = kBufferCount;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (xioctl(*io_, fd_, VIDIOC_REQBUFS, &req) < 0 || req.count == 0)
            return false;
        for (__u32 i = 0; i < req.count; ++i) {
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            buf.index = i;
            if (xioctl(*io_, fd_, VIDIOC_QUERYBUF, &buf) < 0)
                return false;
            void *address = io_->mmap(buf.length, fd_, static_cast<off_t>(buf.m.offset));
            if (address == MAP_FAILED)
                return false;
            buffers_.push_back({address, buf.length});
        }
        for (std::size_t i = 0; i < buffers_.size(); ++i)
            if (!requeue(static_cast<int>(i)))
                return false;
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (xioctl(*io_, fd_, VIDIOC_STREAMON, &type) < 0)
            return false;
        streamOn_ = true;
        threadStop_ = false;
        threadRunning_ = true;
        newestIndex_ = -1;
        thread_ = std::thread([this] { captureLoop(); });
        return true;
    }

    void stopBuffers()
    {
        stopStream();
        threadStop_ = true;
        if (thread_.joinable()) {
            io_->wake(waker_);
            thread_.join();
        }
        if (streamOn_) {
            int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            xioctl(*io_, fd_, VIDIOC_STREAMOFF, &type);
            streamOn_ = false;
        }
        // The buffers must be unmapped before they are released.
        for (const Buffer &b : buffers_)
            io_->munmap(b.address, b.length);
        if (!buffers_.empty()) {
            buffers_.clear();
            v4l2_requestbuffers req{};
            req.count = 0;
            req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            req.memory = V4L2_MEMORY_MMAP;
            xioctl(*io_, fd_, VIDIOC_REQBUFS, &req);
        }
        newestIndex_ = -1;
    }

    void shutdown()
    {
        if (fd_ < 0)
            return;
        stopBuffers();
        if (waker_ >= 0)
            io_->close(waker_);
        io_->close(fd_);
        fd_ = -1;
        waker_ = -1;
    }

    bool requeue(int index)
    {
        v4l2_buffer buf{};
        buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buf.memory = V4L2_MEMORY_MMAP;
        buf.index = static_cast<__u32>(index);
        return xioctl(*io_, fd_, VIDIOC_QBUF, &buf) == 0;
    }

    void loseDevice()
    {
        if (!lost_.exchange(true))
            reportError(kErrorDeviceLost, "Video device lost");
        std::lock_guard lock(mutex_);
        cv_.notify_all();
    }

    void endStream()
    {
        StreamSink *sink = nullptr;
        {
            std::lock_guard lock(mutex_);
            sink = sink_;
        }
        if (sink)
            sink->onStreamEnd();
        std::lock_guard lock(mutex_);
        sink_ = nullptr;
        streaming_ = false;
        stopStreamRequested_ = false;
        cv_.notify_all();
    }

    void captureLoop()
    {
        captureThread_ = std::this_thread::get_id();
        while (!threadStop_) {
            if (streaming_ && stopStreamRequested_)
                endStream();
            pollfd fds[2] = {{fd_, POLLIN, 0}, {waker_, POLLIN, 0}};
            const int r = io_->poll(fds, 2, 1000);
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                loseDevice();
                break;
            }
            if (fds[1].revents & POLLIN)
                io_->drain(waker_);
            if (threadStop_)
                break;
            if (fds[0].revents == 0)
                continue;
            v4l2_buffer buf{};
            buf.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buf.memory = V4L2_MEMORY_MMAP;
            if (io_->ioctl(fd_, VIDIOC_DQBUF, &buf) < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                loseDevice();
                break;
            }
            if (buf.index >= buffers_.size())
                continue;
            if ((buf.flags & V4L2_BUF_FLAG_ERROR) || buf.bytesused == 0) {
                std::lock_guard lock(mutex_);
                requeue(static_cast<int>(buf.index));
                continue;
            }
            handleFrame(buf);
        }
        if (streaming_)
            endStream();
        captureThread_ = std::thread::id();
        std::lock_guard lock(mutex_);
        threadRunning_ = false;
        cv_.notify_all();
    }

    FrameHeader headerOf(const v4l2_buffer &buf)
    {
        FrameHeader h;
        const Buffer &b = buffers_[buf.index];
        h.data = static_cast<const std::uint8_t *>(b.address);
        h.bufferLength = b.length;
        h.bytesUsed = std::min<std::size_t>(buf.bytesused, b.length);
        h.timestampUs = static_cast<std::int64_t>(buf.timestamp.tv_sec) * 1000000 + buf.timestamp.tv_usec;
        h.sequence = buf.sequence;
        std::lock_guard lock(mutex_);
        h.formatSerial = format_.serial;
        return h;
    }

    void handleFrame(const v4l2_buffer &buf)
    {
        const FrameHeader header = headerOf(buf);
        if (streaming_ && !stopStreamRequested_) {
            const bool more = sink_->onStreamFrame(header);
            {
                std::lock_guard lock(mutex_);
                requeue(static_cast<int>(buf.index));
            }
            if (!more)
                endStream();
            return;
        }
        std::lock_guard lock(mutex_);
        if (newestIndex_ >= 0)
            requeue(newestIndex_);
        newestIndex_ = static_cast<int>(buf.index);
        newestHeader_ = header;
        ++newestSeq_;
        cv_.notify_all();
    }

    std::shared_ptr<V4l2Io> io_;
    int fd_ = -1;
    int waker_ = -1;
    std::vector<Buffer> buffers_;
    bool streamOn_ = false;
    std::uint32_t periodUs_ = 33333;

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    Format format_;
    std::thread thread_;
    std::atomic<bool> threadStop_{false};
    std::atomic<std::thread::id> captureThread_{};
    bool threadRunning_ = false;
    std::atomic<bool> lost_{false};
    std::atomic<bool> streaming_{false};
    std::atomic<bool> stopStreamRequested_{false};
    StreamSink *sink_ = nullptr;
    int newestIndex_ = -1;
    FrameHeader newestHeader_;
    std::uint64_t newestSeq_ = 0;
    std::uint64_t lastGrabSeq_ = 0;
};

} // namespace

int videoNodeNumber(const std::string &path)
{
    const std::string prefix = "/dev/video";
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return -1;
    int number = 0;
    for (std::size_t i = prefix.size(); i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9' || number > 100000)
            return -1;
        number = number * 10 + (path[i] - '0');
    }
    return number;
}

std::uint32_t layerFourcc(std::uint32_t pixfmt)
{
    switch (pixfmt) {
    case V4L2_PIX_FMT_BGR24: return kFourccBgr24;
    case V4L2_PIX_FMT_YUYV: return kFourccYuy2;
    case V4L2_PIX_FMT_UYVY: return kFourccUyvy;
    case V4L2_PIX_FMT_GREY: return kFourccY800;
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG: return kFourccMjpg;
    case V4L2_PIX_FMT_YUV420: return fourcc('Y', 'U', '1', '2');
    default: return pixfmt;
    }
}

std::vector<DriverInfo> V4l2Backend::drivers()
{
    std::vector<std::pair<int, std::string>> nodes;
    for (std::string &path : io_->listNodes()) {
        const int number = videoNodeNumber(path);
        if (number >= 0)
            nodes.emplace_back(number, std::move(path));
    }
    std::sort(nodes.begin(), nodes.end());
    std::vector<DriverInfo> list;
    for (const auto &[number, path] : nodes) {
        v4l2_capability cap{};
        const int fd = openCaptureNode(*io_, path, cap);
        if (fd < 0)
            continue;
        io_->close(fd);
        list.push_back({fixedString(cap.card, sizeof cap.card), fixedString(cap.bus_info, sizeof cap.bus_info),
                        path});
    }
    return list;
}

std::unique_ptr<CaptureDevice> V4l2Backend::open(const DriverInfo &driver)
{
    if (videoNodeNumber(driver.id) < 0)
        return nullptr;
    v4l2_capability cap{};
    const int fd = openCaptureNode(*io_, driver.id, cap);
    if (fd < 0)
        return nullptr;
    if (fixedString(cap.card, sizeof cap.card) != driver.name ||
        fixedString(cap.bus_info, sizeof cap.bus_info) != driver.version) {
        io_->close(fd);
        return nullptr;
    }
    auto device = std::make_unique<V4l2Device>(io_, fd);
    if (!device->start())
        return nullptr;  // the destructor releases what start took
    return device;
}

} // namespace vq::capture
