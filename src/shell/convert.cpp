#include "shell/convert.h"

#include <array>
#include <climits>

namespace vq::shell {

namespace {

struct NamedColour {
    const char *name;
    std::uint32_t value;
};

// Red in the low byte, as the stored colour values have always been.
constexpr std::array<NamedColour, 21> kNamedColours{{
    {"None", kColourNone},
    {"Black", 0x000000},
    {"Maroon", 0x000080},
    {"Green", 0x008000},
    {"Olive", 0x008080},
    {"Navy", 0x800000},
    {"Purple", 0x800080},
    {"Teal", 0x808000},
    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},
    {"Red", 0x0000FF},
    {"Lime", 0x00FF00},
    {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},
    {"Fuchsia", 0xFF00FF},
    {"Aqua", 0xFFFF00},
    {"White", 0xFFFFFF},
    {"MoneyGreen", 0xC0DCC0},
    {"SkyBlue", 0xF0CAA6},
    {"Cream", 0xF0FBFF},
    {"MedGray", 0xA4A0A0},
}};

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString trimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text.at(from)))
        ++from;
    while (to > from && isBlank(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

bool asciiEqualsIgnoringCase(const QString &a, const char *b)
{
    const QString other = QString::fromLatin1(b);
    if (a.size() != other.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode();
        char16_t y = other.at(i).unicode();
        if (x >= u'a' && x <= u'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= u'a' && y <= u'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Digits only, no sign, no blanks.
std::optional<int> parseDigits(QStringView digits, int maxValue)
{
    if (digits.isEmpty())
        return std::nullopt;
    long long value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > maxValue)
            return std::nullopt;
    }
    return static_cast<int>(value);
}

} // namespace

std::optional<int> Convert::toInt(const QString &text)
{
    const QString t = trimBlanks(text);
    if (t.isEmpty())
        return std::nullopt;
    bool negative = false;
    QStringView digits(t);
    if (t.front() == u'+' || t.front() == u'-') {
        negative = t.front() == u'-';
        digits = digits.mid(1);
    }
    if (digits.isEmpty() || digits.size() > 11)
        return std::nullopt;
    long long value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<QTime> Convert::toTime(const QString &text)
{
    QString t = trimBlanks(text);
    int pmShift = -1;  // -1: 24-hour text
    if (t.size() >= 2) {
        const QString suffix = t.right(2);
        if (asciiEqualsIgnoringCase(suffix, "AM") || asciiEqualsIgnoringCase(suffix, "PM")) {
            pmShift = asciiEqualsIgnoringCase(suffix, "PM") ? 12 : 0;
            t = trimBlanks(t.left(t.size() - 2));
        }
    }
    const QStringList parts = t.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const std::optional<int> h = parseDigits(parts.at(0), 99);
    const std::optional<int> m = parts.at(1).size() == 2 ? parseDigits(parts.at(1), 59) : std::nullopt;
    std::optional<int> s = 0;
    if (parts.size() == 3)
        s = parts.at(2).size() == 2 ? parseDigits(parts.at(2), 59) : std::nullopt;
    if (!h || !m || !s || parts.at(0).size() > 2)
        return std::nullopt;
    int hour = *h;
    if (pmShift >= 0) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + pmShift;
    }
    if (hour > 23)
        return std::nullopt;
    return QTime(hour, *m, *s);
}

QString Convert::fromTime(const QTime &time)
{
    if (!time.isValid())
        return QString();
    return time.toString(QStringLiteral("H:mm:ss"));
}

std::optional<std::uint32_t> Convert::colourFromName(const QString &name)
{
    for (const NamedColour &c : kNamedColours) {
        if (asciiEqualsIgnoringCase(name, c.name))
            return c.value;
    }
    if (asciiEqualsIgnoringCase(name, "BtnShadow"))
        return kColourBtnShadow;
    return std::nullopt;
}

std::optional<QString> Convert::colourName(std::uint32_t colour)
{
    for (const NamedColour &c : kNamedColours) {
        if (c.value == colour)
            return QString::fromLatin1(c.name);
    }
    return std::nullopt;
}

const QStringList &Convert::colourNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const NamedColour &c : kNamedColours)
            list << QString::fromLatin1(c.name);
        return list;
    }();
    return names;
}

std::optional<QSize> Convert::toSize(const QString &text)
{
    const qsizetype x = text.indexOf(u'x');
    if (x < 0)
        return std::nullopt;
    const std::optional<int> w = toInt(text.left(x));
    const std::optional<int> h = toInt(text.mid(x + 1));
    if (!w || !h)
        return std::nullopt;
    return QSize(*w, *h);
}

} // namespace vq::shell
