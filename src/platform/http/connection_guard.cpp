#include "platform/http/connection_guard.h"

namespace vq::http {

ConnectionGuard::ConnectionGuard(Limits limits, std::function<void(int fd)> close)
    : limits_(limits), close_(std::move(close))
{
}

unsigned ConnectionGuard::roomLimit() const
{
    // An eighth of the cap stays free for newcomers while old connections wait.
    const unsigned room = limits_.total / 8 > 0 ? limits_.total / 8 : 1;
    return limits_.total > room ? limits_.total - room : 1;
}

void ConnectionGuard::closeLocked(Entry &entry)
{
    if (entry.closing)
        return;
    entry.closing = true;
    --live_;
    if (close_)
        close_(entry.fd);
}

ConnectionGuard::Id ConnectionGuard::opened(int fd, Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    const Id id = next_++;
    entries_[id] = Entry{fd, Phase::Waiting, now, false};
    ++live_;
    while (live_ > roomLimit()) {
        // The connection waiting longest for a request, or for the rest of its header.
        Entry *oldest = nullptr;
        for (auto &[key, entry] : entries_) {
            if (key == id || entry.closing || entry.phase == Phase::Serving)
                continue;
            if (!oldest || entry.since < oldest->since)
                oldest = &entry;
        }
        if (!oldest)
            break;
        closeLocked(*oldest);
    }
    return id;
}

void ConnectionGuard::enter(Id id, Phase phase, std::optional<Clock::time_point> since)
{
    std::lock_guard lock(mutex_);
    if (auto found = entries_.find(id); found != entries_.end()) {
        found->second.phase = phase;
        if (since)
            found->second.since = *since;
    }
}

void ConnectionGuard::requestLine(Id id, Clock::time_point now) { enter(id, Phase::Header, now); }

void ConnectionGuard::requestBegan(Id id) { enter(id, Phase::Serving, std::nullopt); }

void ConnectionGuard::requestDone(Id id, Clock::time_point now) { enter(id, Phase::Waiting, now); }

void ConnectionGuard::closed(Id id)
{
    std::lock_guard lock(mutex_);
    auto found = entries_.find(id);
    if (found == entries_.end())
        return;
    if (!found->second.closing)
        --live_;
    entries_.erase(found);
}

void ConnectionGuard::closeOverdue(Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    for (auto &[id, entry] : entries_) {
        if (entry.closing || entry.phase == Phase::Serving)
            continue;
        const auto limit = entry.phase == Phase::Waiting ? limits_.wait : limits_.header;
        if (now - entry.since > limit)
            closeLocked(entry);
    }
}

std::size_t ConnectionGuard::size() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

} // namespace vq::http
