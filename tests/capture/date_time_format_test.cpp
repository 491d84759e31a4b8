// Caption and log date-time texts with the classic format letters, on a fixed US English locale.
#include <string>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <gtest/gtest.h>

#include "capture/date_time_format.h"

namespace vq::capture {
namespace {

constexpr NaiveDateTime kFriday{2024, 12, 13, 14, 5, 9, 7};

NaiveDateTime at(int hour, int minute, int second = 0, int ms = 0)
{
    NaiveDateTime t = kFriday;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.millisecond = ms;
    return t;
}

struct FormatCase {
    const char *pattern;
    NaiveDateTime when;
    const char *expected;
};

class FormatLetters : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatLetters, GiveTheCaptionText)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(formatDateTime(c.pattern, c.when, LocaleSettings::enUs()), c.expected) << "pattern " << c.pattern;
}

INSTANTIATE_TEST_SUITE_P(
    EnUs, FormatLetters,
    ::testing::Values(
        // The presets of the caption format editors.
        FormatCase{"MM/dd HH:mm:ss am/pm", kFriday, "12/13 02:05:09 pm"},
        FormatCase{"HH:mm", kFriday, "14:05"},
        FormatCase{"hh:mm am/pm", kFriday, "02:05 pm"},
        FormatCase{"MM/dd/yyyy HH:mm", kFriday, "12/13/2024 14:05"},
        FormatCase{"M/d/yyyy hh:mm am/pm", at(9, 3), "12/13/2024 09:03 am"},
        FormatCase{"MMM/dd/yyyy HH:mm am/pm", kFriday, "Dec/13/2024 02:05 pm"},
        FormatCase{"MMMM/dd/yyyy HH:mm:ss", kFriday, "December/13/2024 14:05:09"},
        FormatCase{"\xC2\xA9 yyyy, HH:mm:ss", kFriday, "\xC2\xA9 2024, 14:05:09"},
        // The error history log's time stamp.
        FormatCase{"mm/dd/yyyy hh:nn:ss.zzz", kFriday, "12/13/2024 14:05:09.007"},
        // m is the month unless the last letter group was an hour; separators do not count.
        FormatCase{"hh dd mm", kFriday, "14 13 12"},
        FormatCase{"hh mm", kFriday, "14 05"},
        FormatCase{"hh'x'mm", kFriday, "14x05"},
        FormatCase{"hh x mm", kFriday, "14 x 12"},
        FormatCase{"mm/dd", kFriday, "12/13"},
        FormatCase{"HH:MM", kFriday, "14:05"},
        FormatCase{"hh:mm:mm", kFriday, "14:05:12"},
        FormatCase{"m", at(14, 5), "12"},
        FormatCase{"nn", kFriday, "05"},
        FormatCase{"n:s", at(1, 2, 3), "2:3"},
        // The 12-hour clock: midnight and noon are 12; only a marker before the next hour counts.
        FormatCase{"hh:mm am/pm", at(0, 0), "12:00 am"},
        FormatCase{"hh:mm am/pm", at(12, 30), "12:30 pm"},
        FormatCase{"h:nn a/p", at(23, 59), "11:59 p"},
        FormatCase{"h", kFriday, "14"},
        FormatCase{"hh:nn hh am/pm", kFriday, "14:05 02 pm"},
        FormatCase{"hh 'am/pm'", kFriday, "14 am/pm"},
        FormatCase{"hhh", at(7, 0), "07"},
        // Markers keep the letter case written in the pattern; ampm uses the locale's strings.
        FormatCase{"AM/PM", kFriday, "PM"},
        FormatCase{"Am/Pm", kFriday, "Pm"},
        FormatCase{"am/PM", at(3, 0), "am"},
        FormatCase{"a/p", kFriday, "p"},
        FormatCase{"A/P", at(3, 0), "A"},
        FormatCase{"ampm", kFriday, "PM"},
        FormatCase{"AmPm", at(11, 59), "AM"},
        FormatCase{"a", kFriday, "a"},
        // Years, months, days.
        FormatCase{"yy", kFriday, "24"},
        FormatCase{"y", kFriday, "24"},
        FormatCase{"yyy", kFriday, "2024"},
        FormatCase{"yyyy", kFriday, "2024"},
        FormatCase{"yy", NaiveDateTime{2005, 1, 2}, "05"},
        FormatCase{"yyyy", NaiveDateTime{987, 1, 2}, "0987"},
        FormatCase{"M-MM", NaiveDateTime{2024, 3, 4}, "3-03"},
        FormatCase{"MMM", kFriday, "Dec"},
        FormatCase{"MMMM", kFriday, "December"},
        FormatCase{"MMMMMM", kFriday, "December"},
        FormatCase{"d-dd", NaiveDateTime{2024, 3, 4}, "4-04"},
        FormatCase{"ddd", kFriday, "Fri"},
        FormatCase{"dddd", kFriday, "Friday"},
        FormatCase{"ddddd", kFriday, "12/13/2024"},
        FormatCase{"dddddd", kFriday, "Friday, December 13, 2024"},
        // Seconds, milliseconds, locale time patterns.
        FormatCase{"s-ss", kFriday, "9-09"},
        FormatCase{"z", kFriday, "7"},
        FormatCase{"zz", kFriday, "07"},
        FormatCase{"zzz", kFriday, "007"},
        FormatCase{"zzzz", at(1, 1, 1, 123), "123"},
        FormatCase{"t", kFriday, "2:05 PM"},
        FormatCase{"tt", kFriday, "2:05:09 PM"},
        FormatCase{"c", kFriday, "12/13/2024 2:05:09 PM"},
        FormatCase{"", kFriday, "12/13/2024 2:05:09 PM"},
        FormatCase{"", at(0, 0, 0, 500), "12/13/2024"},
        FormatCase{"c", at(0, 0, 1), "12/13/2024 12:00:01 AM"},
        // Quotes and other characters.
        FormatCase{"'HH'", kFriday, "HH"},
        FormatCase{"\"at\" hh", kFriday, "at 14"},
        FormatCase{"'unclosed hh", kFriday, "unclosed hh"},
        FormatCase{"''", kFriday, ""},
        FormatCase{"Week: wxq", kFriday, "Week: wxq"},
        FormatCase{"[hh]", kFriday, "[14]"}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return "Row" + std::to_string(info.index); });

// Catches: "/" and ":" written as they stand instead of the locale's separators.
TEST(FormatSeparators, ComeFromTheLocale)
{
    LocaleSettings locale = LocaleSettings::enUs();
    locale.dateSeparator = ".";
    locale.timeSeparator = "-";
    EXPECT_EQ(formatDateTime("dd/mm/yyyy hh:nn", kFriday, locale), "13.12.2024 14-05");
    EXPECT_EQ(formatDateTime("ddddd", kFriday, locale), "12.13.2024");
    locale.dateSeparator.clear();
    EXPECT_EQ(formatDateTime("dd/mm", kFriday, locale), "1312");
}

// Catches: a locale pattern that names itself recursing without end.
TEST(FormatSeparators, LocalePatternsNestOnlyOnce)
{
    LocaleSettings locale = LocaleSettings::enUs();
    locale.shortDateFormat = "ddddd|c|yyyy";
    locale.longTimeFormat = "tt";
    EXPECT_EQ(formatDateTime("ddddd", kFriday, locale), "| |2024");
    EXPECT_EQ(formatDateTime("c", kFriday, locale), "| |2024 ");
}

struct ShiftCase {
    NaiveDateTime from;
    int hours;
    NaiveDateTime expected;
};

// Catches: the GMT offset lost at midnight, month and year ends, or bent by daylight saving.
TEST(GmtOffset, MovesTheWallClockAcrossDates)
{
    const ShiftCase cases[] = {
        {{2024, 12, 13, 5, 0, 0, 0}, -12, {2024, 12, 12, 17, 0, 0, 0}},
        {{2024, 12, 31, 20, 15, 1, 2}, 12, {2025, 1, 1, 8, 15, 1, 2}},
        {{2024, 3, 1, 3, 0, 0, 0}, -4, {2024, 2, 29, 23, 0, 0, 0}},
        {{2023, 3, 1, 3, 0, 0, 0}, -4, {2023, 2, 28, 23, 0, 0, 0}},
        {{2024, 3, 31, 1, 30, 0, 0}, 1, {2024, 3, 31, 2, 30, 0, 0}}, // the hour that a spring-forward night skips
        {{2000, 1, 1, 0, 0, 0, 0}, 0, {2000, 1, 1, 0, 0, 0, 0}},
    };
    for (const ShiftCase &c : cases)
        EXPECT_EQ(c.from.addHours(c.hours), c.expected) << c.from.day << "." << c.from.month << " " << c.hours;
    const NaiveDateTime shifted = NaiveDateTime{2024, 12, 13, 5, 0, 0, 0}.addHours(-12);
    EXPECT_EQ(formatDateTime("MM/dd HH:mm", shifted, LocaleSettings::enUs()), "12/12 17:00");
}

TEST(GmtOffset, WeekdaysFollowTheDate)
{
    const struct {
        NaiveDateTime date;
        const char *day;
    } cases[] = {{{1970, 1, 1}, "Thursday"}, {{2024, 12, 13}, "Friday"}, {{2024, 2, 29}, "Thursday"},
                 {{2000, 1, 2}, "Sunday"},   {{1969, 12, 31}, "Wednesday"}};
    for (const auto &c : cases)
        EXPECT_EQ(formatDateTime("dddd", c.date, LocaleSettings::enUs()), c.day);
}

TEST(SystemLocale, QtPatternsAreConvertedToOurLetters)
{
    const LocaleSettings us = LocaleSettings::fromQLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.longMonthNames[11], "December");
    EXPECT_EQ(us.shortDayNames[0], "Sun");
    EXPECT_EQ(us.longDayNames[5], "Friday");
    EXPECT_EQ(us.dateSeparator, "/");
    EXPECT_EQ(us.timeSeparator, ":");
    // Qt's en-US long time is "h:mm:ss AP t": minutes, the marker and no zone.
    EXPECT_EQ(formatDateTime("tt", kFriday, us), "2:05:09 PM");
    EXPECT_EQ(formatDateTime("t", at(9, 7), us), "9:07 AM");
    EXPECT_EQ(formatDateTime("dddddd", kFriday, us), "Friday, December 13, 2024");

    const LocaleSettings de = LocaleSettings::fromQLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.dateSeparator, ".");
    EXPECT_EQ(formatDateTime("tt", kFriday, de), "14:05:09");
    EXPECT_EQ(formatDateTime("ddddd", kFriday, de), "13.12.24");
    EXPECT_EQ(formatDateTime("MM/dd", kFriday, de), "12.13");
}

TEST(SystemLocale, QDateTimeFieldsAreTakenAsTheyStand)
{
    const QDateTime local(QDate(2024, 12, 13), QTime(14, 5, 9, 7));
    EXPECT_EQ(NaiveDateTime::fromQDateTime(local), kFriday);
}

} // namespace
} // namespace vq::capture
