#include "capture/watermark.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <cstring>

#include "imaging/bmp_codec.h"
#include "imaging/image_file.h"
#include "imaging/qimage_bridge.h"
#include "platform/jpeg/jpeg_codec.h"

namespace vq::capture {

namespace {

WatermarkLoadResult failed(std::string why)
{
    WatermarkLoadResult r;
    r.status = WatermarkLoadStatus::Failed;
    r.why = std::move(why);
    return r;
}

// Formats whose transparent parts are laid over black.
bool mattedOverBlack(const QByteArray &format)
{
    return format == "gif" || format == "tif" || format == "tiff" || format == "ico" || format == "cur"
           || format == "png";
}

QImage overBlack(const QImage &image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    painter.end();
    return out;
}

bool sizeAllowed(QSize size)
{
    return size.isValid() && size.width() <= kMaxWatermarkSide && size.height() <= kMaxWatermarkSide;
}

} // namespace

WatermarkImage watermarkFromImage(const QImage &image, bool withAlpha)
{
    WatermarkImage wm;
    if (image.isNull())
        return wm;
    const int sourceWidth = image.width();
    const int w = sourceWidth / 4 * 4;
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return wm;
    // Unpremultiplied: a premultiplied colour would be darkened by its alpha twice. The squeeze
    // picks whole source columns for colour and alpha alike (Qt's own scaling would premultiply).
    const QImage source = image.convertToFormat(withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (source.isNull())
        return wm;
    std::vector<int> column(static_cast<std::size_t>(w));
    for (int c = 0; c < w; ++c)
        column[static_cast<std::size_t>(c)] =
            static_cast<int>((2 * static_cast<std::int64_t>(c) + 1) * sourceWidth / (2 * static_cast<std::int64_t>(w)));
    wm.width = w;
    wm.height = h;
    wm.hasAlpha = withAlpha;
    wm.pixels.resize(static_cast<std::size_t>(w) * h * 3);
    if (withAlpha)
        wm.alpha.resize(static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(h - 1 - r));
        std::uint8_t *out = wm.pixels.data() + static_cast<std::size_t>(r) * w * 3;
        std::uint8_t *a = withAlpha ? wm.alpha.data() + static_cast<std::size_t>(r) * w : nullptr;
        for (int c = 0; c < w; ++c) {
            const QRgb px = line[column[static_cast<std::size_t>(c)]];
            out[c * 3 + 0] = static_cast<std::uint8_t>(qBlue(px));
            out[c * 3 + 1] = static_cast<std::uint8_t>(qGreen(px));
            out[c * 3 + 2] = static_cast<std::uint8_t>(qRed(px));
            if (a)
                a[c] = static_cast<std::uint8_t>(qAlpha(px));
        }
    }
    return wm;
}

namespace {

// PNG, GIF, TIFF, ICO and the other formats Qt reads.
WatermarkLoadResult readWithQt(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kWatermarkAllocationLimitMb);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty())
        return failed("not a picture");
    if (!sizeAllowed(reader.size()))
        return failed("picture size refused");
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return failed(reader.errorString().toStdString());
    if (!sizeAllowed(image.size()))
        return failed("picture size refused");

    WatermarkLoadResult r;
    r.status = WatermarkLoadStatus::Loaded;
    if (format == "png" && image.hasAlphaChannel())
        r.image = watermarkFromImage(image, true);
    else if (mattedOverBlack(format))
        r.image = watermarkFromImage(overBlack(image), false);
    else
        r.image = watermarkFromImage(image, false);
    return r;
}

} // namespace

WatermarkLoadResult loadWatermarkFile(const QString &path)
{
    const QString trimmed = path.trimmed();
    const QFileInfo info(trimmed);
    if (trimmed.isEmpty() || !info.exists())
        return {WatermarkLoadStatus::Missing, {}, "no such file"};
    if (!info.isFile())
        return failed("not a file");
    std::vector<std::uint8_t> data;
    try {
        data = imaging::readRegularFile(trimmed.toStdString(), kMaxWatermarkFileBytes);
    } catch (const imaging::InvalidImage &e) {
        return failed(e.what());
    }
    // BMP and JPEG go through the program's own strict readers: Qt's fill a cut-off file in
    // black or grey and say nothing.
    WatermarkLoadResult r;
    r.status = WatermarkLoadStatus::Loaded;
    switch (imaging::sniff(data)) {
    case imaging::ImageKind::Bmp: {
        imaging::TfcBitmap bitmap;
        try {
            imaging::readBmp(data, bitmap);
        } catch (const imaging::InvalidImage &e) {
            return failed(e.what());
        }
        if (!sizeAllowed(QSize(bitmap.width(), bitmap.height())))
            return failed("picture size refused");
        r.image = watermarkFromImage(imaging::toQImage(bitmap), false);
        return r;
    }
    case imaging::ImageKind::Jpeg: {
        jpeg::HeaderInfo header;
        if (jpeg::readHeader(data, header) && header.components == 4)
            break; // CMYK: only Qt's reader turns it into colours
        jpeg::DecodedImage decoded;
        std::string why;
        jpeg::DecodeLimits limits{kMaxWatermarkSide, std::int64_t{kMaxWatermarkSide} * kMaxWatermarkSide, true};
        if (!jpeg::decode(data, decoded, &why, limits))
            return failed(why);
        const QImage view(decoded.bgr.data(), decoded.width, decoded.height, decoded.width * 3,
                          QImage::Format_BGR888);
        r.image = watermarkFromImage(view, false);
        return r;
    }
    case imaging::ImageKind::Gif:
        if (!imaging::gifImageComplete(data))
            return failed("GIF picture cut off");
        break;
    default: break;
    }
    return readWithQt(QByteArray::fromRawData(reinterpret_cast<const char *>(data.data()),
                                              static_cast<qsizetype>(data.size())));
}

} // namespace vq::capture
