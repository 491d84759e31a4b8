#pragma once
// What connection threads ask of the main thread: the button colour and a refresh grab. Posted,
// coalesced, never waited for.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "server/steady_clock.h"

class QObject;

namespace vq::server {

class MainThreadPoster {
public:
    virtual ~MainThreadPoster() = default;
    /// Any thread; never blocks. `fn` runs later on the main thread.
    virtual void post(std::function<void()> fn) = 0;
};

/// Queued calls into the event loop of `context`'s thread. `context` must outlive the server.
class QtMainThreadPoster final : public MainThreadPoster {
public:
    explicit QtMainThreadPoster(QObject *context) : context_(context) {}
    void post(std::function<void()> fn) override;

private:
    QObject *context_;
};

/// Keeps posted calls until the test runs them.
class QueuePoster final : public MainThreadPoster {
public:
    void post(std::function<void()> fn) override
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(fn));
    }
    /// Runs every queued call; returns how many ran.
    std::size_t drain()
    {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(mutex_);
            calls.swap(queue_);
        }
        for (auto &fn : calls)
            fn();
        return calls.size();
    }
    std::size_t pending() const
    {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

/// Main-thread ends of the hand-offs.
struct UiSinks {
    std::function<void(std::uint32_t colour)> setButtonColour;
    std::function<bool()> listening;
    std::function<void()> startRefreshTimer;
};

class ServerUiHandoff {
public:
    /// Shortest time between two "busy" flashes: a flood of requests must not recolour the
    /// button for each picture.
    static constexpr std::chrono::milliseconds kFlashGap{250};

    /// `clock` null: the system's steady clock.
    ServerUiHandoff(MainThreadPoster &poster, UiSinks sinks, const SteadyClock *clock = nullptr);
    ~ServerUiHandoff();

    /// Any thread: a picture request starts or ends. The button turns yellow for requests at
    /// most once per flash gap, and back once none is running.
    void pictureBegins();
    void pictureEnds();
    /// Any thread: one refresh grab wanted; requests before it runs share it.
    void refreshWanted();
    /// Main thread: colours the button from the requests in flight and the listening state.
    void recolour();

private:
    struct Shared;
    void postRecolour();
    MainThreadPoster &poster_;
    std::shared_ptr<Shared> shared_;
};

} // namespace vq::server
