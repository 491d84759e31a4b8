#pragma once
// Keeps slow and idle clients from holding every connection: the wait for a request and the
// request's header each have a deadline that no trickle of bytes can push back, and near the
// connection cap the longest-waiting idle connections make room for new ones.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace vq::http {

class ConnectionGuard {
public:
    using Clock = std::chrono::steady_clock;
    using Id = std::uint64_t;

    struct Limits {
        unsigned total = 1024;                ///< the server's connection cap
        std::chrono::milliseconds wait{15000}; ///< from connect or the last answer to a request line
        std::chrono::milliseconds header{10000}; ///< from the request line to the end of the header
    };

    /// `close` ends a connection by its socket (a shutdown, never a close); it runs under the
    /// guard's lock, so the socket is still the connection's own.
    ConnectionGuard(Limits limits, std::function<void(int fd)> close);

    /// Connections beyond this count push the longest-waiting idle ones out.
    unsigned roomLimit() const;

    /// A new connection: may close waiting ones to keep room.
    Id opened(int fd, Clock::time_point now);
    /// Its request line has arrived: the header deadline starts.
    void requestLine(Id id, Clock::time_point now);
    /// The whole header has arrived: no deadline of ours while the request is served.
    void requestBegan(Id id);
    /// The answer is out: the wait for the next request starts.
    void requestDone(Id id, Clock::time_point now);
    /// Gone; its socket is closed only after this returns.
    void closed(Id id);
    /// Closes every connection past its deadline.
    void closeOverdue(Clock::time_point now);

    std::size_t size() const;

private:
    enum class Phase { Waiting, Header, Serving };
    struct Entry {
        int fd = -1;
        Phase phase = Phase::Waiting;
        Clock::time_point since;
        bool closing = false;
    };
    void closeLocked(Entry &entry);
    void enter(Id id, Phase phase, std::optional<Clock::time_point> since);

    Limits limits_;
    std::function<void(int)> close_;
    mutable std::mutex mutex_;
    std::unordered_map<Id, Entry> entries_;
    std::size_t live_ = 0;  // entries not yet told to close
    Id next_ = 1;
};

} // namespace vq::http
