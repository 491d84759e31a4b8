#pragma once
// A limit on the size of files this process writes, for the length of a scope: writes past it
// fail with EFBIG (SIGXFSZ is ignored meanwhile), as on a disk that has filled up.
#include <sys/resource.h>

#include <csignal>
#include <cstddef>

namespace vq::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes)
    {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool ok() const { return ok_; }
    /// Ends the limit before the scope does.
    void lift()
    {
        if (lifted_)
            return;
        lifted_ = true;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = SIG_DFL;
    bool ok_ = false;
    bool lifted_ = false;
};

} // namespace vq::test
