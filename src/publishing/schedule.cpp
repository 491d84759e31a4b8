#include "publishing/schedule.h"

namespace vq::publishing {

bool scheduleAllows(const WeeklySchedule &schedule, const QDateTime &now, bool captureNow)
{
    if (!schedule.enabled)
        return true;
    const int day = now.date().dayOfWeek(); // 1 = Monday .. 7 = Sunday
    if (day < 1 || day > 7 || !schedule.days[static_cast<std::size_t>(day - 1)])
        return false;
    if (captureNow)
        return true;
    const QTime t = now.time();
    if (schedule.from < schedule.to)
        return !(t < schedule.from || t > schedule.to);
    return !(t < schedule.from && t > schedule.to);
}

QTime parseOptionTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (const char *format : {"h:mm:ss", "h:mm:ss.zzz", "h:mm"}) {
        const QTime time = QTime::fromString(trimmed, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return {};
}

} // namespace vq::publishing
