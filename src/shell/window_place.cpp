#include "shell/window_place.h"

#include <algorithm>

namespace vq::shell {

namespace {
// Far beyond any screen, yet far from int overflow when a size is added.
constexpr int kFarAway = 1 << 24;
} // namespace

QRect windowPlace(const QRect &centreOn, QSize size, const StoredPlace &stored, const QList<QRect> &available)
{
    int maxWidth = 1;
    int maxHeight = 1;
    for (const QRect &area : available) {
        maxWidth = std::max(maxWidth, area.width());
        maxHeight = std::max(maxHeight, area.height());
    }
    const auto fit = [](int value, int most) { return std::clamp(value, 1, std::max(1, most)); };
    const QSize centredSize(fit(size.width(), maxWidth), fit(size.height(), maxHeight));
    const QPoint centred(centreOn.left() + (centreOn.width() - centredSize.width()) / 2,
                         centreOn.top() + (centreOn.height() - centredSize.height()) / 2);
    const int width = fit(stored.width.value_or(size.width()), maxWidth);
    const int height = fit(stored.height.value_or(size.height()), maxHeight);
    const int left = stored.left ? std::clamp(*stored.left, -kFarAway, kFarAway) : centred.x();
    const int top = stored.top ? std::clamp(*stored.top, -kFarAway, kFarAway) : centred.y();
    QRect place(left, top, width, height);
    // A monitor that was removed would put the window out of sight.
    const bool onScreen = std::any_of(available.begin(), available.end(),
                                      [&](const QRect &area) { return area.intersects(place); });
    if (!onScreen && !available.isEmpty())
        place.moveTopLeft(centred);
    return place;
}

int panelWidthWithin(int width, int pageWidth, int splitterWidth)
{
    return std::clamp(width, 1, std::max(1, pageWidth - splitterWidth));
}

} // namespace vq::shell
