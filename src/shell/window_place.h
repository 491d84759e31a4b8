#pragma once
// Where the window and its option panels go at start-up, from the stored layout. Stored numbers
// may be anything: every result stays within what the screens can show.
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace vq::shell {

/// The stored parts of the window's place; a part stored as "-1" is absent.
struct StoredPlace {
    std::optional<int> width, height, left, top;
};

/// The window centred on `centreOn` at `size`, then each stored part on its own. The size is held
/// to 1 .. the largest available area of the screens (a side cut down to it lies along that area),
/// and a place that meets no available area keeps the centred position.
QRect windowPlace(const QRect &centreOn, QSize size, const StoredPlace &stored, const QList<QRect> &available);

/// An options panel's width in a page `pageWidth` wide: at least 1, and never so wide that the
/// splitter beside it leaves the page (it can always be dragged back).
int panelWidthWithin(int width, int pageWidth, int splitterWidth);

} // namespace vq::shell
