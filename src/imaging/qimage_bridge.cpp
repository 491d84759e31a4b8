#include "imaging/qimage_bridge.h"

#include <QPainter>
#include <cstring>

#include "imaging/bmp_codec.h"

namespace vq::imaging {

QImage qimageView(TfcBitmap &store)
{
    if (store.isBlank())
        return {};
    return QImage(store.writablePixels(), store.width(), store.height(), store.rowBytes(),
                  QImage::Format_BGR888);
}

QImage qimageConstView(const TfcBitmap &store)
{
    if (store.isBlank())
        return {};
    return QImage(store.pixels(), store.width(), store.height(), store.rowBytes(),
                  QImage::Format_BGR888);
}

QImage toQImage(const TfcBitmap &store)
{
    return qimageConstView(store).copy();
}

void loadFromQImage(const QImage &image, TfcBitmap &out)
{
    if (image.isNull()) {
        out.takeContentFrom(nullptr);
        return;
    }
    if (!TfcBitmap::sizeAllowed(image.width(), image.height()))
        throw InvalidImage("picture size out of range");
    QImage bgr;
    if (image.hasAlphaChannel()) {
        // Qt's conversion would drop alpha without compositing; paint onto white instead.
        bgr = QImage(image.size(), QImage::Format_BGR888);
        if (bgr.isNull())
            throw InvalidImage("out of memory for the picture");
        bgr.fill(Qt::white);
        QPainter painter(&bgr);
        painter.drawImage(0, 0, image);
    } else {
        bgr = image.convertToFormat(QImage::Format_BGR888);
    }
    if (bgr.isNull())
        throw InvalidImage("picture could not be converted");
    TfcBitmap decoded;
    decoded.resizeBlank(bgr.width(), bgr.height());
    if (decoded.isBlank())
        throw InvalidImage("out of memory for the picture");
    const std::size_t bytes = static_cast<std::size_t>(bgr.width()) * 3;
    for (int y = 0; y < bgr.height(); ++y)
        std::memcpy(decoded.writableRow(y), bgr.constScanLine(y), bytes);
    const int depth = image.depth();
    decoded.pixelFormat = depth == 1    ? PixelFormat::Bits1
                          : depth == 8  ? PixelFormat::Bits8
                          : depth == 16 ? PixelFormat::Bits16
                          : depth == 24 ? PixelFormat::Bits24
                          : depth == 32 ? PixelFormat::Bits32
                                        : PixelFormat::Custom;
    const QList<QRgb> table = image.colorTable();
    decoded.colorTable.fill(0);
    for (int i = 0; i < table.size() && i < 256; ++i) {
        decoded.colorTable[4 * i] = static_cast<std::uint8_t>(qBlue(table[i]));
        decoded.colorTable[4 * i + 1] = static_cast<std::uint8_t>(qGreen(table[i]));
        decoded.colorTable[4 * i + 2] = static_cast<std::uint8_t>(qRed(table[i]));
    }
    decoded.hadColorTable = !table.isEmpty();
    out.adoptPixels(std::move(decoded));
}

std::optional<QByteArray> encodeBmp(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    TfcBitmap store;
    try {
        loadFromQImage(image, store);
    } catch (const InvalidImage &) {
        return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes = writeBmp(store);
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

} // namespace vq::imaging
