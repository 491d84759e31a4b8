#pragma once
// Recently seen client addresses: renewed by connection threads, expired by a main-thread pass.
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/steady_clock.h"

namespace vq::server {

class ConnectionList {
public:
    /// A client counts as recent until this long after its last connect or disconnect.
    static constexpr std::chrono::seconds kKeep{30};

    struct Op {
        std::string address;
        bool remove = false;
        bool operator==(const Op &) const = default;
    };

    explicit ConnectionList(const SteadyClock &clock) : clock_(clock) {}

    /// Any thread; waits for the lock. The address moves to the end with the time now.
    void connected(const std::string &peer);
    /// Any thread; renews the address only while it is still listed.
    void disconnected(const std::string &peer);
    /// Main thread. Drops entries older than 30 s and says, in list order, what to remove from
    /// and add to the display. Nullopt: skipped because the list is busy.
    std::optional<std::vector<Op>> expiryPass();
    /// Main thread, only once the server has stopped.
    void clear();
    /// Any thread. The listed addresses, in order.
    std::vector<std::string> addresses() const;

private:
    const SteadyClock &clock_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> entries_;
    bool passRunning_ = false;
};

/// The two display items: "Connections IP" (pick list and shown text) and "Connections Qty".
struct ConnectionsDisplay {
    std::vector<std::string> pickList;
    std::string editText;
    std::string qty;

    /// Adds a not yet shown address (the first one into an empty list also becomes the shown
    /// text) or removes a shown one; Qty follows the pick list.
    void apply(const ConnectionList::Op &op);
    /// The server went off: nothing shown, Qty "0". The shown text stays.
    void clear();
};

} // namespace vq::server
