#include "imaging/picture_convert.h"

#include <cstring>

namespace vq::imaging {

Picture24 toPicture24(const TfcBitmap &store)
{
    Picture24 p;
    if (store.isBlank())
        return p;
    p.width = store.width();
    p.height = store.height();
    p.stride = store.rowBytes(); // the same 4-byte row rule
    p.bgr.assign(store.pixels(), store.pixels() + store.imageBytes());
    return p;
}

void loadFromPicture24(const Picture24 &picture, TfcBitmap &out)
{
    if (picture.isEmpty()) {
        out.takeContentFrom(nullptr);
        return;
    }
    if (!TfcBitmap::sizeAllowed(picture.width, picture.height))
        throw InvalidImage("picture size out of range");
    const std::int64_t need = std::int64_t{picture.stride} * (picture.height - 1) + 3 * std::int64_t{picture.width};
    if (picture.stride < 3 * picture.width || static_cast<std::int64_t>(picture.bgr.size()) < need)
        throw InvalidImage("picture rows shorter than its size");
    if (picture.stride == TfcBitmap::rowBytesFor(picture.width) &&
        static_cast<std::int64_t>(picture.bgr.size()) >= std::int64_t{picture.stride} * picture.height) {
        out.loadFromDibBits(picture.bgr, picture.width, picture.height);
        return;
    }
    TfcBitmap copy;
    copy.resizeBlank(picture.width, picture.height);
    if (copy.isBlank())
        throw InvalidImage("out of memory for the picture");
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(copy.writableRow(y), picture.row(y), static_cast<std::size_t>(picture.width) * 3);
    out.adoptPixels(std::move(copy));
}

} // namespace vq::imaging
