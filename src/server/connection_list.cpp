#include "server/connection_list.h"

#include <algorithm>

namespace vq::server {

void ConnectionList::connected(const std::string &peer)
{
    std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    std::erase_if(entries_, [&](const auto &e) { return e.first == peer; });
    entries_.emplace_back(peer, now);
}

void ConnectionList::disconnected(const std::string &peer)
{
    std::lock_guard lock(mutex_);
    const auto now = clock_.now();
    // An address that has already expired is not brought back.
    if (std::erase_if(entries_, [&](const auto &e) { return e.first == peer; }) != 0)
        entries_.emplace_back(peer, now);
}

std::optional<std::vector<ConnectionList::Op>> ConnectionList::expiryPass()
{
    if (passRunning_)
        return std::nullopt;
    std::unique_lock lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock())
        return std::nullopt;
    passRunning_ = true;
    const auto now = clock_.now();
    std::vector<Op> ops;
    ops.reserve(entries_.size());
    for (const auto &entry : entries_)
        ops.push_back({entry.first, now - entry.second > kKeep});
    std::erase_if(entries_, [&](const auto &e) { return now - e.second > kKeep; });
    passRunning_ = false;
    return ops;
}

void ConnectionList::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::vector<std::string> ConnectionList::addresses() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto &entry : entries_)
        out.push_back(entry.first);
    return out;
}

void ConnectionsDisplay::apply(const ConnectionList::Op &op)
{
    const auto found = std::find(pickList.begin(), pickList.end(), op.address);
    if (op.remove) {
        if (found != pickList.end())
            pickList.erase(found);
    } else if (found == pickList.end()) {
        if (pickList.empty())
            editText = op.address;
        pickList.push_back(op.address);
    }
    qty = std::to_string(pickList.size());
}

void ConnectionsDisplay::clear()
{
    pickList.clear();
    qty.assign(1, '0');
}

} // namespace vq::server
