#pragma once
// Between the pixel store and the output picture's snapshot type (same row layout).
#include "imaging/picture24.h"
#include "imaging/pixel_store.h"

namespace vq::imaging {

/// A deep copy of the store's pixels; an empty store gives an empty picture.
Picture24 toPicture24(const TfcBitmap &store);
/// The picture's pixels into `out` (one notification); an empty picture empties it. Throws
/// InvalidImage, leaving `out` unchanged, for an inconsistent or oversized picture.
void loadFromPicture24(const Picture24 &picture, TfcBitmap &out);

} // namespace vq::imaging
