#pragma once
// The weekly schedule with its daily time window, tested against an injected clock.
#include <QDateTime>
#include <QTime>

#include <array>

namespace vq::publishing {

struct WeeklySchedule {
    bool enabled = false;                          // "FTP Schedule" / "Picture Schedule"
    std::array<bool, 7> days{true, true, true, true, true, true, true}; // Monday first
    QTime from{9, 0, 0};
    QTime to{17, 0, 0};
};

/// Whether a step may run at `now` (local time). The weekday test holds for a capture-now too;
/// the time window does not. The window includes both ends; From not earlier than To is a window
/// across midnight, and From equal to To allows the whole day.
bool scheduleAllows(const WeeklySchedule &schedule, const QDateTime &now, bool captureNow);

/// A time-of-day option text such as "9:00:00" or "17:00:00"; invalid QTime when malformed.
QTime parseOptionTime(const QString &text);

class Clock {
public:
    virtual ~Clock() = default;
    /// The current local date and time.
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace vq::publishing
