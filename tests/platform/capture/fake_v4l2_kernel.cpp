#include "platform/capture/fake_v4l2_kernel.h"

#include "platform/capture/synthetic_camera.h"
#include "platform/capture/v4l2_backend.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vq::capture::testing {

FakeCamera uvcCamera(std::string card, std::string busInfo)
{
    FakeCamera c;
    c.card = std::move(card);
    c.busInfo = std::move(busInfo);
    c.formats = {
        {V4L2_PIX_FMT_YUYV, {{640, 480, {30, 15}}, {320, 240, {30}}, {352, 288, {30}}, {1280, 720, {10}}}, {}},
        {V4L2_PIX_FMT_MJPEG, {{640, 480, {30}}, {320, 240, {30}}, {352, 288, {30}}, {1280, 720, {30}}}, {}},
    };
    c.controls = {{V4L2_CID_BRIGHTNESS, "Brightness", 0, 255, 128, 128},
                  {V4L2_CID_CONTRAST, "Contrast", 0, 100, 50, 50}};
    return c;
}

namespace {

void copyName(__u8 *dst, std::size_t size, const std::string &text)
{
    std::memset(dst, 0, size);
    std::memcpy(dst, text.data(), std::min(size, text.size()));  // may fill every byte, no NUL
}

std::uint32_t bytesPerLine(std::uint32_t pixfmt, std::uint32_t width)
{
    switch (pixfmt) {
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_UYVY: return width * 2;
    case V4L2_PIX_FMT_BGR24: return width * 3;
    case V4L2_PIX_FMT_GREY: return width;
    default: return 0;
    }
}

} // namespace

void FakeV4l2Kernel::addNode(int number, FakeCamera camera)
{
    std::lock_guard lock(mutex_);
    Node &node = nodes_[number];
    node.camera = std::move(camera);
    if (!node.camera.formats.empty() && !node.camera.formats.front().sizes.empty()) {
        v4l2_pix_format pix{};
        pix.pixelformat = node.camera.formats.front().pixfmt;
        pix.width = static_cast<__u32>(node.camera.formats.front().sizes.front().width);
        pix.height = static_cast<__u32>(node.camera.formats.front().sizes.front().height);
        setFormat(node, pix);
    }
}

void FakeV4l2Kernel::unplug(int number)
{
    std::lock_guard lock(mutex_);
    nodes_.at(number).unplugged = true;
    cv_.notify_all();
}

void FakeV4l2Kernel::setCard(int number, std::string card)
{
    std::lock_guard lock(mutex_);
    nodes_.at(number).camera.card = std::move(card);
}

void FakeV4l2Kernel::failDequeue(int error, int count)
{
    std::lock_guard lock(mutex_);
    dequeueError_ = error;
    dequeueErrors_ = count;
}

void FakeV4l2Kernel::faultNextFrame(FakeFrameFault fault)
{
    std::lock_guard lock(mutex_);
    frameFaults_.push_back(fault);
}

void FakeV4l2Kernel::setSensorRunning(bool running)
{
    std::lock_guard lock(mutex_);
    sensorRunning_ = running;
    for (auto &[number, node] : nodes_)
        node.nextFrame = Clock::now();
    cv_.notify_all();
}

int FakeV4l2Kernel::openDescriptors() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(fds_.size());
}

int FakeV4l2Kernel::mappedBuffers() const
{
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto &[number, node] : nodes_)
        for (const Buffer &b : node.buffers)
            count += b.mapped;
    return count;
}

int FakeV4l2Kernel::framesDequeued(int number) const
{
    std::lock_guard lock(mutex_);
    return nodes_.at(number).dequeued;
}

v4l2_pix_format FakeV4l2Kernel::currentFormat(int number) const
{
    std::lock_guard lock(mutex_);
    return nodes_.at(number).format;
}

v4l2_fract FakeV4l2Kernel::currentInterval(int number) const
{
    std::lock_guard lock(mutex_);
    return nodes_.at(number).interval;
}

int FakeV4l2Kernel::controlValue(int number, std::uint32_t id) const
{
    std::lock_guard lock(mutex_);
    for (const FakeControl &c : nodes_.at(number).camera.controls)
        if (c.id == id)
            return c.value;
    return -1;
}

int FakeV4l2Kernel::busyRefusals() const
{
    std::lock_guard lock(mutex_);
    return busyRefusals_;
}

std::vector<std::string> FakeV4l2Kernel::listNodes()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    for (const auto &[number, node] : nodes_)
        if (!node.unplugged)
            paths.push_back("/dev/video" + std::to_string(number));
    // The directory order is not the number order.
    std::reverse(paths.begin(), paths.end());
    return paths;
}

int FakeV4l2Kernel::fail(int error)
{
    errno = error;
    return -1;
}

int FakeV4l2Kernel::open(const char *path, int)
{
    std::lock_guard lock(mutex_);
    const int number = videoNodeNumber(path);
    const auto it = nodes_.find(number);
    if (it == nodes_.end() || it->second.unplugged)
        return fail(ENOENT);
    const int fd = nextFd_++;
    fds_[fd] = {number, false};
    return fd;
}

int FakeV4l2Kernel::close(int fd)
{
    std::lock_guard lock(mutex_);
    const auto it = fds_.find(fd);
    if (it == fds_.end())
        return fail(EBADF);
    if (it->second.node >= 0) {
        // Closing the last user of a node releases its buffers, as the kernel does.
        const int number = it->second.node;
        fds_.erase(it);
        const bool stillOpen = std::any_of(fds_.begin(), fds_.end(),
                                           [&](const auto &d) { return d.second.node == number; });
        Node &node = nodes_.at(number);
        if (!stillOpen) {
            node.streaming = false;
            node.queued.clear();
            node.done.clear();
            node.buffers.clear();
        }
    } else {
        fds_.erase(it);
    }
    return 0;
}

bool FakeV4l2Kernel::isCharDevice(int fd)
{
    std::lock_guard lock(mutex_);
    Node *node = nodeOf(fd);
    return node && node->camera.charDevice;
}

FakeV4l2Kernel::Node *FakeV4l2Kernel::nodeOf(int fd)
{
    const auto it = fds_.find(fd);
    if (it == fds_.end() || it->second.node < 0)
        return nullptr;
    return &nodes_.at(it->second.node);
}

int FakeV4l2Kernel::ioctl(int fd, unsigned long request, void *arg)
{
    std::lock_guard lock(mutex_);
    Node *node = nodeOf(fd);
    if (!node)
        return fail(EBADF);
    if (node->unplugged)
        return fail(ENODEV);
    const bool releasing = request == VIDIOC_REQBUFS && static_cast<v4l2_requestbuffers *>(arg)->count == 0;
    if (failingCount_ > 0 && request == failingRequest_ && !releasing) {
        --failingCount_;
        return fail(failingError_);
    }
    return doIoctl(*node, request, arg);
}

void FakeV4l2Kernel::failIoctl(unsigned long request, int error, int count)
{
    std::lock_guard lock(mutex_);
    failingRequest_ = request;
    failingError_ = error;
    failingCount_ = count;
}

void FakeV4l2Kernel::setFormat(Node &node, v4l2_pix_format &pix)
{
    const FakeFormatDesc *desc = &node.camera.formats.front();
    for (const FakeFormatDesc &d : node.camera.formats)
        if (d.pixfmt == pix.pixelformat)
            desc = &d;
    int w = static_cast<int>(pix.width), h = static_cast<int>(pix.height);
    if (desc->stepwise) {
        const v4l2_frmsize_stepwise &s = *desc->stepwise;
        w = std::clamp<int>(w, static_cast<int>(s.min_width), static_cast<int>(s.max_width));
        h = std::clamp<int>(h, static_cast<int>(s.min_height), static_cast<int>(s.max_height));
    } else {
        const FakeSize *best = &desc->sizes.front();
        for (const FakeSize &s : desc->sizes)
            if (std::llabs(static_cast<long long>(s.width) * s.height - static_cast<long long>(w) * h) <
                std::llabs(static_cast<long long>(best->width) * best->height - static_cast<long long>(w) * h))
                best = &s;
        w = best->width;
        h = best->height;
    }
    pix = {};
    pix.width = static_cast<__u32>(w);
    pix.height = static_cast<__u32>(h);
    pix.pixelformat = desc->pixfmt;
    pix.field = V4L2_FIELD_NONE;
    pix.bytesperline = bytesPerLine(desc->pixfmt, pix.width);
    pix.sizeimage = pix.bytesperline ? pix.bytesperline * pix.height : pix.width * pix.height * 2;
    pix.colorspace = V4L2_COLORSPACE_SRGB;
    node.format = pix;
    node.frameCache.clear();
}

int FakeV4l2Kernel::doIoctl(Node &node, unsigned long request, void *arg)
{
    const bool capture = node.camera.captureNode;
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto *cap = static_cast<v4l2_capability *>(arg);
        *cap = {};
        copyName(cap->driver, sizeof cap->driver, "uvcvideo");
        copyName(cap->card, sizeof cap->card, node.camera.card);
        copyName(cap->bus_info, sizeof cap->bus_info, node.camera.busInfo);
        cap->version = 0x060100;
        cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING |
                            V4L2_CAP_DEVICE_CAPS;
        cap->device_caps = capture ? V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING
                                   : V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto *desc = static_cast<v4l2_fmtdesc *>(arg);
        if (!capture || desc->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || desc->index >= node.camera.formats.size())
            return fail(EINVAL);
        desc->pixelformat = node.camera.formats[desc->index].pixfmt;
        desc->flags = desc->pixelformat == V4L2_PIX_FMT_MJPEG ? V4L2_FMT_FLAG_COMPRESSED : 0;
        return 0;
    }
    case VIDIOC_ENUM_FRAMESIZES: {
        auto *size = static_cast<v4l2_frmsizeenum *>(arg);
        for (const FakeFormatDesc &d : node.camera.formats) {
            if (d.pixfmt != size->pixel_format)
                continue;
            if (d.stepwise) {
                if (size->index != 0)
                    return fail(EINVAL);
                size->type = d.continuous ? V4L2_FRMSIZE_TYPE_CONTINUOUS : V4L2_FRMSIZE_TYPE_STEPWISE;
                size->stepwise = *d.stepwise;
                return 0;
            }
            if (size->index >= d.sizes.size())
                return fail(EINVAL);
            size->type = V4L2_FRMSIZE_TYPE_DISCRETE;
            size->discrete.width = static_cast<__u32>(d.sizes[size->index].width);
            size->discrete.height = static_cast<__u32>(d.sizes[size->index].height);
            return 0;
        }
        return fail(EINVAL);
    }
    case VIDIOC_ENUM_FRAMEINTERVALS: {
        auto *ival = static_cast<v4l2_frmivalenum *>(arg);
        for (const FakeFormatDesc &d : node.camera.formats) {
            if (d.pixfmt != ival->pixel_format)
                continue;
            if (d.stepwise) {
                if (ival->index != 0)
                    return fail(EINVAL);
                ival->type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
                ival->stepwise.min = {1, 30};
                ival->stepwise.max = {1, 1};
                ival->stepwise.step = {1, 1};
                return 0;
            }
            for (const FakeSize &s : d.sizes) {
                if (s.width != static_cast<int>(ival->width) || s.height != static_cast<int>(ival->height))
                    continue;
                if (ival->index >= s.fps.size())
                    return fail(EINVAL);
                ival->type = V4L2_FRMIVAL_TYPE_DISCRETE;
                ival->discrete = {1, static_cast<__u32>(s.fps[ival->index])};
                return 0;
            }
        }
        return fail(EINVAL);
    }
    case VIDIOC_G_FMT: {
        auto *fmt = static_cast<v4l2_format *>(arg);
        if (!capture || fmt->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        fmt->fmt.pix = node.format;
        return 0;
    }
    case VIDIOC_S_FMT: {
        auto *fmt = static_cast<v4l2_format *>(arg);
        if (!capture || fmt->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        if (node.streaming || !node.buffers.empty()) {
            ++busyRefusals_;
            return fail(EBUSY);
        }
        setFormat(node, fmt->fmt.pix);
        return 0;
    }
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM: {
        auto *parm = static_cast<v4l2_streamparm *>(arg);
        if (!capture || parm->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        if (request == VIDIOC_S_PARM) {
            if (node.streaming) {
                ++busyRefusals_;
                return fail(EBUSY);
            }
            if (parm->parm.capture.timeperframe.denominator > 0)
                node.interval = parm->parm.capture.timeperframe;
        }
        parm->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
        parm->parm.capture.timeperframe = node.interval;
        return 0;
    }
    case VIDIOC_REQBUFS: {
        auto *req = static_cast<v4l2_requestbuffers *>(arg);
        if (!capture || req->memory != V4L2_MEMORY_MMAP)
            return fail(EINVAL);
        const bool mapped = std::any_of(node.buffers.begin(), node.buffers.end(),
                                        [](const Buffer &b) { return b.mapped; });
        if (node.streaming || mapped)
            return fail(EBUSY);
        node.buffers.clear();
        node.queued.clear();
        node.done.clear();
        req->count = std::min<__u32>(req->count, 8);
        for (__u32 i = 0; i < req->count; ++i) {
            Buffer b;
            b.data.assign(std::max<__u32>(node.format.sizeimage, 4096), 0);
            node.buffers.push_back(std::move(b));
        }
        return 0;
    }
    case VIDIOC_QUERYBUF: {
        auto *buf = static_cast<v4l2_buffer *>(arg);
        if (buf->index >= node.buffers.size())
            return fail(EINVAL);
        buf->length = static_cast<__u32>(node.buffers[buf->index].data.size());
        buf->m.offset = buf->index * 0x100000u;
        return 0;
    }
    case VIDIOC_QBUF: {
        auto *buf = static_cast<v4l2_buffer *>(arg);
        if (buf->index >= node.buffers.size())
            return fail(EINVAL);
        const int index = static_cast<int>(buf->index);
        if (std::find(node.queued.begin(), node.queued.end(), index) != node.queued.end() ||
            std::find(node.done.begin(), node.done.end(), index) != node.done.end())
            return fail(EINVAL);
        node.queued.push_back(index);
        cv_.notify_all();
        return 0;
    }
    case VIDIOC_DQBUF: {
        auto *buf = static_cast<v4l2_buffer *>(arg);
        if (dequeueErrors_ > 0) {
            --dequeueErrors_;
            return fail(dequeueError_);
        }
        if (!node.streaming)
            return fail(EINVAL);
        produceDue(node);
        if (node.done.empty())
            return fail(EAGAIN);
        const int index = node.done.front();
        node.done.pop_front();
        const Buffer &b = node.buffers[static_cast<std::size_t>(index)];
        buf->index = static_cast<__u32>(index);
        buf->bytesused = b.bytesUsed;
        buf->flags = b.flags;
        buf->sequence = b.sequence;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(b.stamp.time_since_epoch()).count();
        buf->timestamp.tv_sec = static_cast<time_t>(us / 1000000);
        buf->timestamp.tv_usec = static_cast<suseconds_t>(us % 1000000);
        buf->length = static_cast<__u32>(b.data.size());
        ++node.dequeued;
        return 0;
    }
    case VIDIOC_STREAMON:
        if (node.buffers.empty())
            return fail(EINVAL);
        node.streaming = true;
        node.nextFrame = Clock::now();
        return 0;
    case VIDIOC_STREAMOFF:
        node.streaming = false;
        node.queued.clear();
        node.done.clear();
        return 0;
    case VIDIOC_S_INPUT:
        return *static_cast<int *>(arg) == 0 ? 0 : fail(EINVAL);
    case VIDIOC_ENUMINPUT: {
        auto *input = static_cast<v4l2_input *>(arg);
        if (input->index >= static_cast<__u32>(node.camera.inputs))
            return fail(EINVAL);
        copyName(input->name, sizeof input->name, "Camera " + std::to_string(input->index + 1));
        input->type = V4L2_INPUT_TYPE_CAMERA;
        return 0;
    }
    case VIDIOC_QUERY_EXT_CTRL: {
        auto *q = static_cast<v4l2_query_ext_ctrl *>(arg);
        const bool next = q->id & V4L2_CTRL_FLAG_NEXT_CTRL;
        const std::uint32_t id = q->id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
        const FakeControl *found = nullptr;
        for (const FakeControl &c : node.camera.controls)
            if ((next ? c.id > id : c.id == id) && (!found || c.id < found->id))
                found = &c;
        if (!found)
            return fail(EINVAL);
        *q = {};
        q->id = found->id;
        q->type = found->type;
        q->flags = found->flags;
        std::snprintf(q->name, sizeof q->name, "%s", found->name.c_str());
        q->minimum = found->minimum;
        q->maximum = found->maximum;
        q->step = 1;
        q->default_value = found->defaultValue;
        return 0;
    }
    case VIDIOC_QUERYMENU: {
        auto *item = static_cast<v4l2_querymenu *>(arg);
        for (const FakeControl &c : node.camera.controls) {
            if (c.id != item->id || c.type != V4L2_CTRL_TYPE_MENU)
                continue;
            const auto index = static_cast<int>(item->index);
            if (index < c.minimum || index > c.maximum || static_cast<std::size_t>(index) >= c.menu.size() ||
                c.menu[static_cast<std::size_t>(index)].empty())
                return fail(EINVAL);
            copyName(item->name, sizeof item->name, c.menu[static_cast<std::size_t>(index)]);
            item->reserved = 0;
            return 0;
        }
        return fail(EINVAL);
    }
    case VIDIOC_G_CTRL:
    case VIDIOC_S_CTRL: {
        auto *c = static_cast<v4l2_control *>(arg);
        for (FakeControl &control : node.camera.controls) {
            if (control.id != c->id)
                continue;
            if (request == VIDIOC_G_CTRL) {
                c->value = control.value;
                return 0;
            }
            if (c->value < control.minimum || c->value > control.maximum)
                return fail(ERANGE);
            control.value = c->value;
            return 0;
        }
        return fail(EINVAL);
    }
    default:
        return fail(ENOTTY);
    }
}

const std::vector<std::uint8_t> &FakeV4l2Kernel::frameBytes(Node &node)
{
    const v4l2_pix_format &pix = node.format;
    const std::uint64_t key = std::uint64_t{pix.pixelformat} << 32 | pix.width << 16 | pix.height;
    auto it = node.frameCache.find(key);
    if (it == node.frameCache.end()) {
        SyntheticConfig config;
        const std::uint32_t code = layerFourcc(pix.pixelformat);
        Format format = syntheticFormat(config, code, static_cast<int>(pix.width), static_cast<int>(pix.height));
        if (pix.bytesperline)
            format.bytesPerLine = static_cast<int>(pix.bytesperline);
        it = node.frameCache.emplace(key, syntheticFrame(config, format, 1)).first;
    }
    return it->second;
}

void FakeV4l2Kernel::produceDue(Node &node)
{
    if (!node.streaming || !sensorRunning_)
        return;
    const auto period = std::chrono::milliseconds(node.camera.framePeriodMs);
    const auto now = Clock::now();
    while (node.nextFrame <= now) {
        if (node.queued.empty()) {
            node.nextFrame = now + period;  // no buffer: the sensor's frame is lost
            ++node.sequence;
            break;
        }
        const int index = node.queued.front();
        node.queued.pop_front();
        Buffer &b = node.buffers[static_cast<std::size_t>(index)];
        const std::vector<std::uint8_t> &bytes = frameBytes(node);
        const std::size_t n = std::min(bytes.size(), b.data.size());
        std::memcpy(b.data.data(), bytes.data(), n);
        b.bytesUsed = static_cast<std::uint32_t>(n);
        b.flags = 0;
        if (!frameFaults_.empty()) {
            const FakeFrameFault fault = frameFaults_.front();
            frameFaults_.pop_front();
            b.flags = fault.flags;
            if (fault.bytesUsed)
                b.bytesUsed = *fault.bytesUsed;
        }
        b.sequence = node.sequence++;
        b.stamp = node.nextFrame;
        node.done.push_back(index);
        node.nextFrame += period;
    }
}

void *FakeV4l2Kernel::mmap(std::size_t length, int fd, off_t offset)
{
    std::lock_guard lock(mutex_);
    Node *node = nodeOf(fd);
    if (!node || node->unplugged)
        return MAP_FAILED;
    const std::size_t index = static_cast<std::size_t>(offset) / 0x100000u;
    if (index >= node->buffers.size() || node->buffers[index].data.size() != length ||
        node->buffers[index].mapped)
        return MAP_FAILED;
    node->buffers[index].mapped = true;
    return node->buffers[index].data.data();
}

int FakeV4l2Kernel::munmap(void *address, std::size_t)
{
    std::lock_guard lock(mutex_);
    for (auto &[number, node] : nodes_)
        for (Buffer &b : node.buffers)
            if (b.data.data() == address && b.mapped) {
                b.mapped = false;
                return 0;
            }
    return fail(EINVAL);
}

int FakeV4l2Kernel::poll(pollfd *fds, nfds_t count, int timeoutMs)
{
    std::unique_lock lock(mutex_);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int ready = 0;
        auto wakeAt = deadline;
        for (nfds_t i = 0; i < count; ++i) {
            fds[i].revents = 0;
            const auto it = fds_.find(fds[i].fd);
            if (it == fds_.end()) {
                fds[i].revents = POLLNVAL;
            } else if (it->second.node < 0) {
                if (it->second.signalled)
                    fds[i].revents = POLLIN;
            } else {
                Node &node = nodes_.at(it->second.node);
                if (node.unplugged) {
                    fds[i].revents = POLLERR;
                } else {
                    produceDue(node);
                    if (!node.done.empty() || dequeueErrors_ > 0)
                        fds[i].revents = POLLIN;
                    else if (node.streaming && sensorRunning_ && !node.queued.empty())
                        wakeAt = std::min(wakeAt, node.nextFrame);
                }
            }
            ready += fds[i].revents != 0;
        }
        if (ready > 0)
            return ready;
        if (Clock::now() >= deadline)
            return 0;
        cv_.wait_until(lock, wakeAt);
    }
}

int FakeV4l2Kernel::makeWaker()
{
    std::lock_guard lock(mutex_);
    const int fd = nextFd_++;
    fds_[fd] = {-1, false};
    return fd;
}

void FakeV4l2Kernel::wake(int waker)
{
    std::lock_guard lock(mutex_);
    const auto it = fds_.find(waker);
    if (it != fds_.end())
        it->second.signalled = true;
    cv_.notify_all();
}

void FakeV4l2Kernel::drain(int waker)
{
    std::lock_guard lock(mutex_);
    const auto it = fds_.find(waker);
    if (it != fds_.end())
        it->second.signalled = false;
}

} // namespace vq::capture::testing
