#pragma once
// The monotonic clock of the server's bookkeeping, and one moved by hand for tests.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace vq::server {

class SteadyClock {
public:
    virtual ~SteadyClock() = default;
    virtual std::chrono::steady_clock::time_point now() const = 0;
};

class SystemSteadyClock final : public SteadyClock {
public:
    std::chrono::steady_clock::time_point now() const override
    {
        return std::chrono::steady_clock::now();
    }
};

/// A clock moved by hand; readable from any thread.
class ManualClock final : public SteadyClock {
public:
    std::chrono::steady_clock::time_point now() const override
    {
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ticks_.load()));
    }
    void advance(std::chrono::nanoseconds by) { ticks_ += by.count(); }

private:
    std::atomic<std::int64_t> ticks_{std::chrono::hours(1) / std::chrono::nanoseconds(1)};
};

} // namespace vq::server
