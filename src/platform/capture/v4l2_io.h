#pragma once
// Every system call of the V4L2 backend goes through this seam: the program uses the kernel, the
// tests an in-process fake camera.
#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vq::capture {

class V4l2Io {
public:
    virtual ~V4l2Io() = default;
    /// Paths of the video nodes ("/dev/video0", ...), in any order.
    virtual std::vector<std::string> listNodes() = 0;
    virtual int open(const char *path, int flags) = 0;
    virtual int close(int fd) = 0;
    virtual bool isCharDevice(int fd) = 0;
    /// As the kernel: -1 with errno set on failure.
    virtual int ioctl(int fd, unsigned long request, void *arg) = 0;
    virtual void *mmap(std::size_t length, int fd, off_t offset) = 0;  // MAP_FAILED on failure
    virtual int munmap(void *address, std::size_t length) = 0;
    virtual int poll(pollfd *fds, nfds_t count, int timeoutMs) = 0;
    /// A descriptor that poll reports readable after wake(); drain() resets it.
    virtual int makeWaker() = 0;
    virtual void wake(int waker) = 0;
    virtual void drain(int waker) = 0;
};

/// The real system calls.
std::shared_ptr<V4l2Io> makeLinuxV4l2Io();

} // namespace vq::capture
