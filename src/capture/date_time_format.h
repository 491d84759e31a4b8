#pragma once
// Date-time text of the captions and the log, with the classic Windows-era format letters that
// stored patterns use ("MM/dd HH:mm:ss am/pm"): d m y h n s z t c, am/pm, a/p, ampm, quotes.
// Not QDateTime::toString: its letters mean other things.
#include <array>
#include <string>
#include <string_view>

class QDateTime;
class QLocale;

namespace vq::capture {

/// A wall-clock date and time without a time zone.
struct NaiveDateTime {
    int year = 1900;
    int month = 1;  ///< 1..12
    int day = 1;    ///< 1..31
    int hour = 0;   ///< 0..23
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    /// Whole hours added on the wall clock, carrying into the date (a GMT offset of the
    /// captions: no daylight-saving rule applies).
    NaiveDateTime addHours(int hours) const;
    /// 0 Sunday .. 6 Saturday.
    int dayOfWeek() const;
    /// The date and time fields of a local QDateTime.
    static NaiveDateTime fromQDateTime(const QDateTime &dateTime);

    friend bool operator==(const NaiveDateTime &, const NaiveDateTime &) = default;
};

/// The names, separators and patterns a format draws on; patterns use the same letters.
struct LocaleSettings {
    std::array<std::string, 12> shortMonthNames;
    std::array<std::string, 12> longMonthNames;
    std::array<std::string, 7> shortDayNames; ///< Sunday first
    std::array<std::string, 7> longDayNames;
    std::string shortDateFormat;
    std::string longDateFormat;
    std::string shortTimeFormat;
    std::string longTimeFormat;
    std::string timeAmString;
    std::string timePmString;
    std::string dateSeparator; ///< empty: "/" writes nothing
    std::string timeSeparator;

    /// United States English: "M/d/yyyy", "dddd, MMMM d, yyyy", "h:mm AMPM", "h:mm:ss AMPM".
    static LocaleSettings enUs();
    /// A Qt locale's names and patterns, its pattern letters converted to ours.
    static LocaleSettings fromQLocale(const QLocale &locale);
};

/// Any thread. Formats `when` by `pattern` (UTF-8). Every text is a pattern: characters that are
/// not format letters are copied. An empty pattern is "c".
std::string formatDateTime(std::string_view pattern, const NaiveDateTime &when,
                           const LocaleSettings &locale);

} // namespace vq::capture
