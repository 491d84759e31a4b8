#include "publishing/schedule.h"

#include <gtest/gtest.h>

using namespace vq::publishing;

namespace {

// 2026-12-28 is a Monday.
QDateTime at(int day, const char *time)
{
    return QDateTime(QDate(2026, 12, 28).addDays(day - 1), QTime::fromString(QString::fromLatin1(time), "hh:mm:ss.zzz"));
}

WeeklySchedule window(const char *from, const char *to)
{
    WeeklySchedule s;
    s.enabled = true;
    s.from = parseOptionTime(QString::fromLatin1(from));
    s.to = parseOptionTime(QString::fromLatin1(to));
    return s;
}

TEST(Schedule, WindowsAndDays)
{
    struct Case {
        WeeklySchedule schedule;
        int day; // 1 = Monday
        const char *time;
        bool captureNow;
        bool allowed;
    };
    WeeklySchedule sundayOff = window("9:00:00", "17:00:00");
    sundayOff.days[6] = false;
    WeeklySchedule off = window("9:00:00", "17:00:00");
    off.enabled = false;
    const Case cases[] = {
        {window("9:00:00", "17:00:00"), 1, "17:00:00.000", false, true},
        {window("9:00:00", "17:00:00"), 1, "17:00:00.500", false, false},
        {window("9:00:00", "17:00:00"), 1, "08:59:59.999", false, false},
        {window("9:00:00", "17:00:00"), 1, "09:00:00.000", false, true},
        {window("22:00:00", "6:00:00"), 2, "23:00:00.000", false, true},
        {window("22:00:00", "6:00:00"), 2, "05:00:00.000", false, true},
        {window("22:00:00", "6:00:00"), 2, "12:00:00.000", false, false},
        {window("12:00:00", "12:00:00"), 3, "00:00:00.000", false, true},
        {window("12:00:00", "12:00:00"), 3, "23:59:59.999", false, true},
        {sundayOff, 7, "12:00:00.000", false, false},
        {sundayOff, 7, "12:00:00.000", true, false},   // a day off refuses a capture-now too
        {sundayOff, 6, "12:00:00.000", false, true},
        {window("9:00:00", "17:00:00"), 4, "20:00:00.000", true, true}, // capture-now skips the window
        {off, 7, "03:00:00.000", false, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(scheduleAllows(c.schedule, at(c.day, c.time), c.captureNow), c.allowed)
            << "day " << c.day << " " << c.time << " captureNow " << c.captureNow;
}

TEST(Schedule, SundayIsDaySeven)
{
    EXPECT_EQ(at(7, "12:00:00.000").date().dayOfWeek(), 7);
    WeeklySchedule s = window("0:00:00", "0:00:00");
    s.days = {false, false, false, false, false, false, true};
    EXPECT_TRUE(scheduleAllows(s, at(7, "12:00:00.000"), false));
    EXPECT_FALSE(scheduleAllows(s, at(1, "12:00:00.000"), false));
}

TEST(Schedule, OptionTimes)
{
    EXPECT_EQ(parseOptionTime("9:00:00"), QTime(9, 0, 0));
    EXPECT_EQ(parseOptionTime("17:30:05"), QTime(17, 30, 5));
    EXPECT_FALSE(parseOptionTime("noon").isValid());
}

} // namespace
