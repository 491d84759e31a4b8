#include "capture/date_time_format.h"

#include <algorithm>
#include <cstdint>

#include <QDateTime>
#include <QLocale>

namespace vq::capture {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
bool isLetter(char c)
{
    c = upper(c);
    return c >= 'A' && c <= 'Z';
}

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view word)
{
    if (text.size() - at < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (upper(text[at + i]) != upper(word[i]))
            return false;
    return true;
}

void appendNumber(std::string &out, int value, int digits)
{
    const std::string number = std::to_string(value);
    if (number.size() < static_cast<std::size_t>(digits))
        out.append(static_cast<std::size_t>(digits) - number.size(), '0');
    out += number;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t daysFromCivil(std::int64_t y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(std::int64_t z, int &year, int &month, int &day)
{
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// An hour group shows the 12-hour clock when an am/pm marker follows before the next hour group.
bool twelveHourFollows(std::string_view pattern, std::size_t from)
{
    bool quoted = false;
    for (std::size_t i = from; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\'' || c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (upper(c) == 'H')
                return false;
            if (upper(c) == 'A' && (startsWithNoCase(pattern, i, "am/pm") || startsWithNoCase(pattern, i, "a/p") ||
                                    startsWithNoCase(pattern, i, "ampm")))
                return true;
        }
    }
    return false;
}

class Formatter {
public:
    Formatter(const NaiveDateTime &when, const LocaleSettings &locale) : t_(when), locale_(locale) {}

    // Patterns of the locale may use the letters again, one level deep.
    void append(std::string_view p, int level)
    {
        if (level > 1)
            return;
        char lastToken = ' ';
        std::size_t i = 0;
        while (i < p.size()) {
            const char starter = p[i++];
            char token = upper(starter);
            if (isLetter(token)) {
                if (token == 'M' && lastToken == 'H')
                    token = 'N';
                lastToken = token;
            }
            const auto count = [&] {
                int n = 1;
                while (i < p.size() && upper(p[i]) == upper(starter)) {
                    ++i;
                    ++n;
                }
                return n;
            };
            switch (token) {
            case 'Y': {
                const int n = count();
                if (n <= 2)
                    appendNumber(out_, ((t_.year % 100) + 100) % 100, 2);
                else
                    appendNumber(out_, t_.year, 4);
                break;
            }
            case 'M': {
                const int n = count();
                const int index = std::clamp(t_.month, 1, 12) - 1;
                if (n <= 2)
                    appendNumber(out_, t_.month, n);
                else
                    out_ += n == 3 ? locale_.shortMonthNames[index] : locale_.longMonthNames[index];
                break;
            }
            case 'D': {
                const int n = count();
                const int weekday = t_.dayOfWeek();
                if (n <= 2)
                    appendNumber(out_, t_.day, n);
                else if (n == 3)
                    out_ += locale_.shortDayNames[weekday];
                else if (n == 4)
                    out_ += locale_.longDayNames[weekday];
                else
                    append(n == 5 ? locale_.shortDateFormat : locale_.longDateFormat, level + 1);
                break;
            }
            case 'H': {
                const int n = count();
                int hour = t_.hour;
                if (twelveHourFollows(p, i)) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                appendNumber(out_, hour, std::min(n, 2));
                break;
            }
            case 'N': appendNumber(out_, t_.minute, std::min(count(), 2)); break;
            case 'S': appendNumber(out_, t_.second, std::min(count(), 2)); break;
            case 'Z': appendNumber(out_, t_.millisecond, std::min(count(), 3)); break;
            case 'T':
                append(count() == 1 ? locale_.shortTimeFormat : locale_.longTimeFormat, level + 1);
                break;
            case 'C':
                count();
                append(locale_.shortDateFormat, level + 1);
                if (t_.hour != 0 || t_.minute != 0 || t_.second != 0) {
                    out_ += ' ';
                    append(locale_.longTimeFormat, level + 1);
                }
                break;
            case 'A': appendMarker(p, i, starter); break;
            case '/': out_ += locale_.dateSeparator; break;
            case ':': out_ += locale_.timeSeparator; break;
            case '\'':
            case '"': {
                const std::size_t close = p.find(starter, i);
                const std::size_t end = close == std::string_view::npos ? p.size() : close;
                out_.append(p.substr(i, end - i));
                i = close == std::string_view::npos ? p.size() : close + 1;
                break;
            }
            default: out_ += starter; break;
            }
        }
    }

    std::string take() { return std::move(out_); }

private:
    // am/pm and a/p show the pattern's own letters; ampm the locale's strings.
    void appendMarker(std::string_view p, std::size_t &i, char starter)
    {
        const std::size_t at = i - 1;
        const bool afternoon = t_.hour >= 12;
        if (startsWithNoCase(p, at, "am/pm")) {
            out_.append(p.substr(afternoon ? at + 3 : at, 2));
            i = at + 5;
        } else if (startsWithNoCase(p, at, "a/p")) {
            out_.append(p.substr(afternoon ? at + 2 : at, 1));
            i = at + 3;
        } else if (startsWithNoCase(p, at, "ampm")) {
            out_ += afternoon ? locale_.timePmString : locale_.timeAmString;
            i = at + 4;
        } else {
            out_ += starter;
        }
    }

    const NaiveDateTime &t_;
    const LocaleSettings &locale_;
    std::string out_;
};

// Qt's pattern letters differ: M is the month, m the minute, AP the marker, t the zone.
std::string fromQtPattern(const QString &qt)
{
    std::string out;
    const QByteArray bytes = qt.toUtf8();
    const std::string_view p(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    std::size_t i = 0;
    while (i < p.size()) {
        const char c = p[i];
        std::size_t run = 1;
        while (i + run < p.size() && p[i + run] == c)
            ++run;
        if (c == '\'') {
            if (run % 2 == 0) { // '' is a quote character
                out += '"';
                out.append(run / 2, '\'');
                out += '"';
                i += run;
                continue;
            }
            const std::size_t close = p.find('\'', i + 1);
            const std::size_t end = close == std::string_view::npos ? p.size() : close;
            out += '"';
            out.append(p.substr(i + 1, end - i - 1));
            out += '"';
            i = close == std::string_view::npos ? p.size() : close + 1;
            continue;
        }
        const std::string letters(run, c);
        switch (c) {
        case 'd': case 'y': case 's': case 'z': case 'h': out += letters; break;
        case 'M': out.append(run, 'm'); break;
        case 'm': out.append(run, 'n'); break;
        case 'H': out.append(run, 'h'); break;
        case 'A': case 'a':
            if (i + 1 < p.size() && (p[i + 1] == 'P' || p[i + 1] == 'p')) {
                out += "ampm";
                i += 2;
                continue;
            }
            out += "ampm";
            break;
        case 't':
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
            break;
        default:
            if (isLetter(c))
                out += '"' + letters + '"';
            else
                out += letters;
            break;
        }
        i += run;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string firstSeparator(const QString &qtPattern, const char *fallback)
{
    bool quoted = false;
    for (const QChar ch : qtPattern) {
        if (ch == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !ch.isLetter() && !ch.isSpace())
            return QString(ch).toStdString();
    }
    return fallback;
}

} // namespace

NaiveDateTime NaiveDateTime::addHours(int hours) const
{
    const std::int64_t totalHours = std::int64_t{hour} + hours;
    const std::int64_t days = daysFromCivil(year, month, day) + floorDiv(totalHours, 24);
    NaiveDateTime moved = *this;
    moved.hour = static_cast<int>(totalHours - floorDiv(totalHours, 24) * 24);
    civilFromDays(days, moved.year, moved.month, moved.day);
    return moved;
}

int NaiveDateTime::dayOfWeek() const
{
    const std::int64_t days = daysFromCivil(year, month, day);
    return static_cast<int>(days + 4 - floorDiv(days + 4, 7) * 7); // 1970-01-01 was a Thursday
}

NaiveDateTime NaiveDateTime::fromQDateTime(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()};
}

LocaleSettings LocaleSettings::enUs()
{
    LocaleSettings s;
    s.shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.longMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
    s.shortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.longDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    s.shortDateFormat = "M/d/yyyy";
    s.longDateFormat = "dddd, MMMM d, yyyy";
    s.shortTimeFormat = "h:mm AMPM";
    s.longTimeFormat = "h:mm:ss AMPM";
    s.timeAmString = "AM";
    s.timePmString = "PM";
    s.dateSeparator = "/";
    s.timeSeparator = ":";
    return s;
}

LocaleSettings LocaleSettings::fromQLocale(const QLocale &locale)
{
    LocaleSettings s;
    for (int m = 1; m <= 12; ++m) {
        s.shortMonthNames[m - 1] = locale.monthName(m, QLocale::ShortFormat).toStdString();
        s.longMonthNames[m - 1] = locale.monthName(m, QLocale::LongFormat).toStdString();
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d; // Qt counts from Monday = 1 to Sunday = 7
        s.shortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat).toStdString();
        s.longDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat).toStdString();
    }
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    s.shortDateFormat = fromQtPattern(shortDate);
    s.longDateFormat = fromQtPattern(locale.dateFormat(QLocale::LongFormat));
    s.shortTimeFormat = fromQtPattern(shortTime);
    s.longTimeFormat = fromQtPattern(locale.timeFormat(QLocale::LongFormat));
    s.timeAmString = locale.amText().toStdString();
    s.timePmString = locale.pmText().toStdString();
    s.dateSeparator = firstSeparator(shortDate, "/");
    s.timeSeparator = firstSeparator(shortTime, ":");
    return s;
}

std::string formatDateTime(std::string_view pattern, const NaiveDateTime &when, const LocaleSettings &locale)
{
    Formatter formatter(when, locale);
    formatter.append(pattern.empty() ? std::string_view("c") : pattern, 0);
    return formatter.take();
}

} // namespace vq::capture
