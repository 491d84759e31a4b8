#include "imaging/qt_decoders.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <mutex>

#include "imaging/qimage_bridge.h"

namespace vq::imaging {

namespace {

const char *qtFormat(ImageKind kind)
{
    switch (kind) {
    case ImageKind::Ico: return "ico";
    case ImageKind::Png: return "png";
    case ImageKind::Gif: return "gif";
    case ImageKind::Tiff: return "tiff";
    case ImageKind::Jpeg: return "jpeg";
    default: return nullptr;
    }
}

void setReaderLimitOnce()
{
    static std::once_flag once;
    // Process-wide, in MB. Qt decodes into 32 bits a pixel, so the largest store needs about
    // 360 MB; a limit set higher elsewhere is kept, and size() is checked against the caps anyway.
    std::call_once(once, [] {
        const int needed = int((TfcBitmap::kMaxPixelBytes / 3 * 4) >> 20) + 1;
        const int current = QImageReader::allocationLimit();
        if (current != 0 && current < needed)
            QImageReader::setAllocationLimit(needed);
    });
}

} // namespace

void readWithQt(std::span<const std::uint8_t> data, ImageKind kind, TfcBitmap &out)
{
    const char *format = qtFormat(kind);
    if (!format)
        throw InvalidImage("unknown picture format");
    setReaderLimitOnce();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()),
                                                     static_cast<qsizetype>(data.size()));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (size.isValid() && !TfcBitmap::sizeAllowed(size.width(), size.height()))
        throw InvalidImage(std::string(format) + " picture too large");
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw InvalidImage(std::string(format) + " picture refused: " +
                           reader.errorString().toStdString());
    loadFromQImage(image, out);
}

void addQtDecoders(DecoderRegistry &registry)
{
    for (ImageKind kind : {ImageKind::Ico, ImageKind::Png, ImageKind::Gif, ImageKind::Tiff, ImageKind::Jpeg})
        registry.add(kind, [kind](std::span<const std::uint8_t> data, TfcBitmap &out) {
            readWithQt(data, kind, out);
        });
}

const DecoderRegistry &standardDecoders()
{
    static const DecoderRegistry registry = [] {
        DecoderRegistry r = DecoderRegistry::core();
        addQtDecoders(r);
        return r;
    }();
    return registry;
}

} // namespace vq::imaging
