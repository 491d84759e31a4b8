#pragma once
// A periodic timer that behaves like the program's timers always have: switching on a timer that
// already runs does not move its next tick, a new interval restarts it, and an interval of 0
// never ticks (a QTimer with interval 0 would fire on every pass of the event loop).

#include <QObject>
#include <QTimer>

namespace vq::platform {

/// Lives on the thread that created it; every call belongs to that thread.
class AppTimer : public QObject
{
    Q_OBJECT
public:
    explicit AppTimer(QObject *parent = nullptr);
    AppTimer(int intervalMs, bool enabled, QObject *parent = nullptr);

    /// The enabled flag, not whether ticks are due: an enabled timer with interval 0 is enabled.
    bool enabled() const { return enabled_; }
    /// On: starts the timer unless it already runs. Off: stops it.
    void setEnabled(bool enabled);

    int interval() const { return interval_; }
    /// A different interval restarts an enabled timer (0 stops its ticks); the same does nothing.
    /// Negative values count as 0.
    void setInterval(int intervalMs);

    /// True while ticks are due (enabled with a non-zero interval).
    bool isTicking() const { return timer_.isActive(); }
    /// Milliseconds to the next tick, or -1 when none is due.
    int remainingTime() const { return timer_.isActive() ? timer_.remainingTime() : -1; }

Q_SIGNALS:
    void tick();

private:
    void update();

    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = true;
};

} // namespace vq::platform
