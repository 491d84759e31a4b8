#include "capture/caption.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "imaging/qimage_bridge.h"

namespace vq::capture {

std::optional<QString> assembleCaption(const CaptionParts &parts)
{
    if (!parts.ownTextOn && !parts.timeOn)
        return std::nullopt;
    const QString own = parts.ownText.trimmed();
    QString first = parts.timeFirst ? parts.timeText : own;
    QString second = parts.timeFirst ? own : parts.timeText;
    const bool firstOn = parts.timeFirst ? parts.timeOn : parts.ownTextOn;
    const bool secondOn = parts.timeFirst ? parts.ownTextOn : parts.timeOn;
    if (firstOn && secondOn)
        return first + QStringLiteral("  ") + second;
    return firstOn ? std::move(first) : std::move(second);
}

int captionPixelSize(int points)
{
    const int pt = std::clamp(points, 1, 72);
    return (pt * 96 + 36) / 72; // rounded, as the classic point-to-pixel conversion
}

int charsetForName(const QString &name)
{
    static const std::pair<const char *, int> kTable[] = {
        {"Arabic", 178},         {"Chinese Simplified", 134},   {"Chinese Traditional", 136},
        {"Cyrillic", 204},       {"Greek", 161},                {"Hebrew", 177},
        {"Japanese (shift-JIS)", 128}, {"Korean (Johab)", 130}, {"Korean (Wansung)", 129},
        {"Macintosh", 77},       {"Thai", 222},                 {"Turkish", 162},
        {"Vietnamese", 163},     {"Western", 0},
    };
    for (const auto &[text, value] : kTable)
        if (name == QLatin1String(text))
            return value;
    return 0;
}

QString captionTimeText(const NaiveDateTime &now, int gmtHours, const QString &pattern,
                        const LocaleSettings &locale)
{
    const NaiveDateTime when = now.addHours(std::clamp(gmtHours, -12, 12));
    return QString::fromStdString(formatDateTime(pattern.toStdString(), when, locale));
}

namespace {

QColor toQColor(imaging::Colour c)
{
    const std::uint32_t rgb = imaging::ColourResolver::instance().rgb(c);
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

} // namespace

void drawCaption(imaging::PixelStore &picture, const QString &text, const CaptionStyle &style)
{
    if (picture.isBlank() || text.isEmpty())
        return;
    QImage view = imaging::qimageView(picture);
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    QFont font(style.fontFamily);
    font.setPixelSize(captionPixelSize(style.fontPoints));
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::TransparentMode);
    // The box only anchors the top-left corner; it is wide enough for any caption.
    constexpr qreal kBox = 1 << 20;
    const auto drawAt = [&](int x, int y, imaging::Colour colour) {
        painter.setPen(toQColor(colour));
        painter.drawText(QRectF(x, y, kBox, kBox), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    };
    if (style.shadow != imaging::kNoColour)
        drawAt(style.x + 1, style.y + 1, style.shadow);
    drawAt(style.x, style.y, style.colour);
}

} // namespace vq::capture
