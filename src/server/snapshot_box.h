#pragma once
#include <memory>
#include <mutex>

namespace vq::server {

/// A value that the main thread replaces whole and any thread reads whole.
template <class T>
class SnapshotBox {
public:
    SnapshotBox() : value_(std::make_shared<const T>()) {}
    explicit SnapshotBox(T value) : value_(std::make_shared<const T>(std::move(value))) {}

    /// Main thread.
    void set(T value)
    {
        auto next = std::make_shared<const T>(std::move(value));
        std::lock_guard lock(mutex_);
        value_.swap(next);
    }
    /// Any thread. The value never changes; keep it as long as needed.
    std::shared_ptr<const T> get() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const T> value_;
};

} // namespace vq::server
