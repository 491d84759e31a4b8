#include "server/ui_handoff.h"

#include <QMetaObject>
#include <QObject>

#include <limits>

#include "server/server_texts.h"

namespace vq::server {

void QtMainThreadPoster::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(context_, std::move(fn), Qt::QueuedConnection);
}

struct ServerUiHandoff::Shared {
    UiSinks sinks;
    const SteadyClock *clock = nullptr;
    std::atomic<int> inFlight{0};
    std::atomic<bool> recolourPending{false};
    std::atomic<bool> refreshPending{false};
    // Set while the button may show yellow, so that the last request to end brings it back.
    std::atomic<bool> busyShown{false};
    std::atomic<std::int64_t> lastFlashAsked{std::numeric_limits<std::int64_t>::min() / 2};

    std::int64_t nowTicks() const
    {
        const auto now = clock ? clock->now() : std::chrono::steady_clock::now();
        return std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    }

    void recolour()
    {
        // Raised before the count is read: a request ending after the read sees it and asks
        // for another recolour.
        busyShown = true;
        std::uint32_t colour = kColourOff;
        if (inFlight.load() > 0) {
            colour = kColourBusy;
        } else {
            busyShown = false;
            if (sinks.listening && sinks.listening())
                colour = kColourOn;
        }
        if (sinks.setButtonColour)
            sinks.setButtonColour(colour);
    }
};

ServerUiHandoff::ServerUiHandoff(MainThreadPoster &poster, UiSinks sinks, const SteadyClock *clock)
    : poster_(poster), shared_(std::make_shared<Shared>())
{
    shared_->sinks = std::move(sinks);
    shared_->clock = clock;
}

ServerUiHandoff::~ServerUiHandoff() = default;

void ServerUiHandoff::postRecolour()
{
    if (shared_->recolourPending.exchange(true))
        return;
    // A call still queued when the hand-off is gone does nothing.
    poster_.post([weak = std::weak_ptr<Shared>(shared_)] {
        if (auto shared = weak.lock()) {
            shared->recolourPending = false;
            shared->recolour();
        }
    });
}

void ServerUiHandoff::pictureBegins()
{
    ++shared_->inFlight;
    const std::int64_t now = shared_->nowTicks();
    std::int64_t last = shared_->lastFlashAsked.load();
    const std::int64_t gap = std::chrono::nanoseconds(kFlashGap).count();
    // One thread per gap wins the flash; the others leave the button as it is.
    if (now - last < gap || !shared_->lastFlashAsked.compare_exchange_strong(last, now))
        return;
    postRecolour();
}

void ServerUiHandoff::pictureEnds()
{
    if (--shared_->inFlight == 0 && shared_->busyShown.load())
        postRecolour();
}

void ServerUiHandoff::refreshWanted()
{
    if (shared_->refreshPending.exchange(true))
        return;
    poster_.post([weak = std::weak_ptr<Shared>(shared_)] {
        if (auto shared = weak.lock()) {
            // Cleared first: a request arriving meanwhile asks again instead of being lost.
            shared->refreshPending = false;
            if (shared->sinks.startRefreshTimer)
                shared->sinks.startRefreshTimer();
        }
    });
}

void ServerUiHandoff::recolour()
{
    shared_->recolour();
}

} // namespace vq::server
