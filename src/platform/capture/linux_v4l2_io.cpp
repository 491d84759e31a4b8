#include "platform/capture/v4l2_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace vq::capture {

namespace {

class LinuxV4l2Io final : public V4l2Io {
public:
    std::vector<std::string> listNodes() override
    {
        std::vector<std::string> nodes;
        DIR *dir = ::opendir("/dev");
        if (!dir)
            return nodes;
        while (const dirent *entry = ::readdir(dir)) {
            if (std::strncmp(entry->d_name, "video", 5) == 0)
                nodes.push_back(std::string("/dev/") + entry->d_name);
        }
        ::closedir(dir);
        return nodes;
    }

    int open(const char *path, int flags) override
    {
        int fd;
        do {
            fd = ::open(path, flags);
        } while (fd < 0 && errno == EINTR);
        return fd;
    }

    int close(int fd) override { return ::close(fd); }

    bool isCharDevice(int fd) override
    {
        struct stat st {};
        return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
    }

    int ioctl(int fd, unsigned long request, void *arg) override { return ::ioctl(fd, request, arg); }

    void *mmap(std::size_t length, int fd, off_t offset) override
    {
        return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    }

    int munmap(void *address, std::size_t length) override { return ::munmap(address, length); }

    int poll(pollfd *fds, nfds_t count, int timeoutMs) override { return ::poll(fds, count, timeoutMs); }

    int makeWaker() override { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

    void wake(int waker) override
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(waker, &one, sizeof one);
    }

    void drain(int waker) override
    {
        std::uint64_t value = 0;
        [[maybe_unused]] const ssize_t n = ::read(waker, &value, sizeof value);
    }
};

} // namespace

std::shared_ptr<V4l2Io> makeLinuxV4l2Io()
{
    return std::make_shared<LinuxV4l2Io>();
}

} // namespace vq::capture
