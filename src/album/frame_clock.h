#pragma once
// The time the album player paces its frames by. Tests put a fake in.
#include <QElapsedTimer>
#include <QtGlobal>

namespace vq::album {

class FrameClock {
public:
    virtual ~FrameClock() = default;
    /// Milliseconds of a steady clock; only differences count.
    virtual qint64 nowMs() const = 0;
};

class SteadyFrameClock final : public FrameClock {
public:
    SteadyFrameClock() { timer_.start(); }
    qint64 nowMs() const override { return timer_.elapsed(); }

private:
    QElapsedTimer timer_;
};

} // namespace vq::album
