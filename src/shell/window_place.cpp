#include "shell/window_place.h"

#include <algorithm>

namespace vq::shell {

namespace {
// Far beyond any screen, yet far from int overflow when a size is added.
constexpr int kFarAway = 1 << 24;
} // namespace

QRect windowPlace(const QRect &centreOn, QSize size, const StoredPlace &stored, const QList<QRect> &available)
{
    QRect widest;
    QRect tallest;
    for (const QRect &area : available) {
        if (area.width() > widest.width())
            widest = area;
        if (area.height() > tallest.height())
            tallest = area;
    }
    const int maxWidth = std::max(1, widest.width());
    const int maxHeight = std::max(1, tallest.height());
    const auto fit = [](int value, int most) { return std::clamp(value, 1, most); };
    const QSize centredSize(fit(size.width(), maxWidth), fit(size.height(), maxHeight));
    const QPoint centred(centreOn.left() + (centreOn.width() - centredSize.width()) / 2,
                         centreOn.top() + (centreOn.height() - centredSize.height()) / 2);
    const int wantedWidth = stored.width.value_or(size.width());
    const int wantedHeight = stored.height.value_or(size.height());
    const int width = fit(wantedWidth, maxWidth);
    const int height = fit(wantedHeight, maxHeight);
    const int left = stored.left ? std::clamp(*stored.left, -kFarAway, kFarAway) : centred.x();
    const int top = stored.top ? std::clamp(*stored.top, -kFarAway, kFarAway) : centred.y();
    QRect place(left, top, width, height);
    // A monitor that was removed would put the window out of sight.
    const bool onScreen = std::any_of(available.begin(), available.end(),
                                      [&](const QRect &area) { return area.intersects(place); });
    if (!onScreen && !available.isEmpty())
        place.moveTopLeft(centred);
    // A size cut down to the screen fills it: placed anywhere else, its far edge would be out of reach.
    if (!available.isEmpty() && wantedWidth > maxWidth)
        place.moveLeft(widest.left());
    if (!available.isEmpty() && wantedHeight > maxHeight)
        place.moveTop(tallest.top());
    return place;
}

int panelWidthWithin(int width, int pageWidth, int splitterWidth)
{
    return std::clamp(width, 1, std::max(1, pageWidth - splitterWidth));
}

} // namespace vq::shell
