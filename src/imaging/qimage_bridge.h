#pragma once
// Qt views of a pixel store and conversions between stores and QImage.
#include <QByteArray>
#include <QImage>
#include <optional>

#include "imaging/pixel_store.h"

namespace vq::imaging {

/// A writable BGR888 image over the store's own bytes (stride rowBytes()). Bumps the store's
/// generation. Must not outlive a resize or release of the store. Null for an empty store.
QImage qimageView(TfcBitmap &store);
/// A read-only view; Qt copies the bytes on the first write through it.
QImage qimageConstView(const TfcBitmap &store);
/// A deep BGR888 copy (clipboard, output picture). Null for an empty store.
QImage toQImage(const TfcBitmap &store);
/// Any format to 24 bits; alpha is composited onto white. A null image empties the store.
/// Throws InvalidImage (store unchanged) when the size is past the store's caps.
void loadFromQImage(const QImage &image, TfcBitmap &out);
/// The bytes of writeBmp for the image; nothing for a null image.
std::optional<QByteArray> encodeBmp(const QImage &image);

} // namespace vq::imaging
