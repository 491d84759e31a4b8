#include "capture/caption_options.h"

#include <cmath>

namespace vq::capture {

namespace {

// A decimal integer with an optional sign and nothing else.
std::optional<int> decimal(const QString &text)
{
    if (text.isEmpty() || text.size() > 12)
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    for (qsizetype i = 0; ok && i < text.size(); ++i)
        ok = text[i].isDigit() || (i == 0 && (text[i] == u'-' || text[i] == u'+'));
    return ok ? std::optional<int>(value) : std::nullopt;
}

float clampPlacement(long double v)
{
    if (!(v > -kPlacementLimit)) // also NaN
        return -static_cast<float>(kPlacementLimit);
    if (v > kPlacementLimit)
        return static_cast<float>(kPlacementLimit);
    return static_cast<float>(v);
}

} // namespace

std::optional<QSize> parseVideoSize(const QString &text)
{
    const qsizetype x = text.indexOf(u'x');
    if (x < 0)
        return std::nullopt;
    QString width = text.left(x);
    if (width.endsWith(u' '))
        width.chop(1);
    const std::optional<int> w = decimal(width);
    const std::optional<int> h = decimal(text.mid(x + 2));
    if (!w || !h || *w < 1 || *h < 1 || *w > kMaxVideoSide || *h > kMaxVideoSide)
        return std::nullopt;
    return QSize(*w, *h);
}

int placementFromValue(double value)
{
    if (!(value > -kPlacementLimit))
        return -kPlacementLimit;
    if (value > kPlacementLimit)
        return kPlacementLimit;
    return static_cast<int>(value); // toward zero
}

float rescalePlacement(float kept, int newSize, int oldSize)
{
    if (oldSize == 0)
        return kept;
    // Multiply first, then divide, in extended precision: 30 -> 16.5 -> 30 again.
    return clampPlacement(static_cast<long double>(newSize) * kept / oldSize);
}

KeptPlacements rescalePlacements(const KeptPlacements &k, QSize from, QSize to)
{
    const auto x = [&](float v) { return rescalePlacement(v, to.width(), from.width()); };
    const auto y = [&](float v) { return rescalePlacement(v, to.height(), from.height()); };
    return {x(k.textX), y(k.textY), x(k.timeX), y(k.timeY), x(k.pictureX), y(k.pictureY)};
}

} // namespace vq::capture
