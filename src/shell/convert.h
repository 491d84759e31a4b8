#pragma once
// Conversions of option texts. None of them throws: a text that does not convert gives no value,
// and the caller decides what to fall back to.

#include <QSize>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <optional>

namespace vq::shell {

struct Convert {
    /// Decimal integer: blanks around it trimmed, an optional sign, digits only, within int.
    static std::optional<int> toInt(const QString &text);
    /// Time of day "H:mm:ss" or "H:mm" (hours 0 to 23), with an optional "AM"/"PM" suffix as
    /// written under a 12-hour locale.
    static std::optional<QTime> toTime(const QString &text);
    /// The time as the option table stores it: "9:00:00", "17:05:30".
    static QString fromTime(const QTime &time);
    /// A colour name without its "cl" prefix ("Aqua", "None", "BtnShadow"), ASCII case ignored,
    /// as a colour value with red in the low byte ("None" gives kColourNone).
    static std::optional<std::uint32_t> colourFromName(const QString &name);
    /// The name of a colour value among the colour combo's names, or nothing.
    static std::optional<QString> colourName(std::uint32_t colour);
    /// The colour combo's entries: "None" first, then the twenty named colours.
    static const QStringList &colourNames();
    /// "W x H": split at the first "x"; both parts must be integers.
    static std::optional<QSize> toSize(const QString &text);
};

/// The colour value that means "no colour" (clNone).
inline constexpr std::uint32_t kColourNone = 0x1FFFFFFF;
/// The system colour the table's selected-row line is drawn in (clBtnShadow).
inline constexpr std::uint32_t kColourBtnShadow = 0x80000010;

} // namespace vq::shell
