#pragma once
// A small pool of worker threads that splits a picture's rows into bands. The effect kernels take
// it; every kernel gives the same bytes whatever the number of threads.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vq::imaging {

class ThreadPool {
public:
    /// `threads` counts the caller, which always takes a band: 1 (or 0) starts no worker.
    /// Pictures of fewer than `minPixelsPerBand` pixels per band run in fewer bands.
    explicit ThreadPool(unsigned threads, std::int64_t minPixelsPerBand = 32768);
    ~ThreadPool();
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

    /// Runs fn(begin, end) over contiguous bands covering rows 0 .. rows - 1 of a picture
    /// `width` pixels wide, and returns when every band is done. Bands run at the same time, so
    /// fn must only write its own rows. An exception from a band reaches the caller (the first
    /// one). Any thread; calls from several threads take turns, and a call from inside a band
    /// runs on that thread alone.
    void parallelRows(std::int64_t rows, std::int64_t width,
                      const std::function<void(std::int64_t begin, std::int64_t end)> &fn);

    /// The bands parallelRows would use for this picture (1 when it runs on the caller alone).
    std::int64_t bandsFor(std::int64_t rows, std::int64_t width) const;

    /// The imaging library's own pool: one thread per core, at most four. Never destroyed.
    static ThreadPool &shared();

private:
    void workerLoop();
    void runBands();

    std::vector<std::thread> workers_;
    std::int64_t minPixelsPerBand_;
    std::mutex callMutex_; // one parallelRows at a time
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    bool stopping_ = false;
    std::uint64_t job_ = 0;
    const std::function<void(std::int64_t, std::int64_t)> *fn_ = nullptr;
    std::int64_t rows_ = 0, bands_ = 0, nextBand_ = 0, pending_ = 0;
    std::exception_ptr error_;
};

/// fn(begin, end) over the rows of a picture, on `pool` when given, else on the caller.
inline void forRows(ThreadPool *pool, std::int64_t rows, std::int64_t width,
                    const std::function<void(std::int64_t, std::int64_t)> &fn)
{
    if (pool)
        pool->parallelRows(rows, width, fn);
    else if (rows > 0)
        fn(0, rows);
}

} // namespace vq::imaging
