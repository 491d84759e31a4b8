#include "platform/timer/app_timer.h"

namespace vq::platform {

AppTimer::AppTimer(QObject *parent) : AppTimer(1000, true, parent) {}

AppTimer::AppTimer(int intervalMs, bool enabled, QObject *parent)
    : QObject(parent), interval_(intervalMs < 0 ? 0 : intervalMs), enabled_(enabled)
{
    timer_.setSingleShot(false);
    // Ticks at the interval asked for, not rounded for power saving: callers reason about
    // the time left (a 1 ms capture-now tick, a message that must not outlive its time).
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &AppTimer::tick);
    update();
}

void AppTimer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    update();
}

void AppTimer::setInterval(int intervalMs)
{
    if (intervalMs < 0)
        intervalMs = 0;
    if (intervalMs == interval_)
        return;
    interval_ = intervalMs;
    update();
}

void AppTimer::update()
{
    timer_.stop();
    if (enabled_ && interval_ > 0)
        timer_.start(interval_);
}

} // namespace vq::platform
