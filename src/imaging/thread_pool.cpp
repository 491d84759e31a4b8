#include "imaging/thread_pool.h"

#include <pthread.h>

#include <algorithm>

namespace vq::imaging {

namespace {
// Set on a pool's threads while they run a band, so that a nested call does not wait on itself.
thread_local const ThreadPool *insideBand = nullptr;
} // namespace

ThreadPool::ThreadPool(unsigned threads, std::int64_t minPixelsPerBand)
    : minPixelsPerBand_(std::max<std::int64_t>(1, minPixelsPerBand))
{
    for (unsigned i = 1; i < threads; ++i)
        workers_.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &t : workers_)
        t.join();
}

ThreadPool &ThreadPool::shared()
{
    static ThreadPool *pool =
        new ThreadPool(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    return *pool;
}

std::int64_t ThreadPool::bandsFor(std::int64_t rows, std::int64_t width) const
{
    if (rows <= 0 || width <= 0)
        return 0;
    const std::int64_t byPixels = std::max<std::int64_t>(1, rows * width / minPixelsPerBand_);
    return std::min({static_cast<std::int64_t>(threads()), rows, byPixels});
}

void ThreadPool::parallelRows(std::int64_t rows, std::int64_t width,
                              const std::function<void(std::int64_t, std::int64_t)> &fn)
{
    const std::int64_t bands = bandsFor(rows, width);
    if (bands == 0)
        return;
    if (bands == 1 || insideBand == this) {
        fn(0, rows);
        return;
    }
    std::lock_guard call(callMutex_);
    {
        std::lock_guard lock(mutex_);
        fn_ = &fn;
        rows_ = rows;
        bands_ = bands;
        nextBand_ = 0;
        pending_ = bands;
        error_ = nullptr;
        ++job_;
    }
    wake_.notify_all();
    runBands();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    fn_ = nullptr;
    if (error_)
        std::rethrow_exception(std::exchange(error_, nullptr));
}

// Takes bands until none is left; the caller and the workers share this.
void ThreadPool::runBands()
{
    const ThreadPool *outer = insideBand;
    insideBand = this;
    for (;;) {
        std::int64_t band, bands, rows;
        const std::function<void(std::int64_t, std::int64_t)> *fn;
        {
            std::lock_guard lock(mutex_);
            if (!fn_ || nextBand_ >= bands_)
                break;
            band = nextBand_++;
            bands = bands_;
            rows = rows_;
            fn = fn_;
        }
        std::exception_ptr error;
        try {
            (*fn)(rows * band / bands, rows * (band + 1) / bands);
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        if (error && !error_)
            error_ = error;
        if (--pending_ == 0)
            done_.notify_all();
    }
    insideBand = outer;
}

void ThreadPool::workerLoop()
{
    // Named, so that they are told apart from the program's own threads.
    ::pthread_setname_np(::pthread_self(), "vq effects");
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || job_ != seen; });
            if (stopping_)
                return;
            seen = job_;
        }
        runBands();
    }
}

} // namespace vq::imaging
