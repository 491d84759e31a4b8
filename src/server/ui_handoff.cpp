#include "server/ui_handoff.h"

#include <QMetaObject>
#include <QObject>

#include "server/server_texts.h"

namespace vq::server {

void QtMainThreadPoster::post(std::function<void()> fn)
{
    QMetaObject::invokeMethod(context_, std::move(fn), Qt::QueuedConnection);
}

struct ServerUiHandoff::Shared {
    UiSinks sinks;
    std::atomic<int> inFlight{0};
    std::atomic<bool> recolourPending{false};
    std::atomic<bool> refreshPending{false};

    void recolour()
    {
        std::uint32_t colour = kColourOff;
        if (inFlight.load() > 0)
            colour = kColourBusy;
        else if (sinks.listening && sinks.listening())
            colour = kColourOn;
        if (sinks.setButtonColour)
            sinks.setButtonColour(colour);
    }
};

ServerUiHandoff::ServerUiHandoff(MainThreadPoster &poster, UiSinks sinks)
    : poster_(poster), shared_(std::make_shared<Shared>())
{
    shared_->sinks = std::move(sinks);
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
    postRecolour();
}

void ServerUiHandoff::pictureEnds()
{
    --shared_->inFlight;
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
