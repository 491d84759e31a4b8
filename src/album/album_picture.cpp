#include "album/album_picture.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>

#include <filesystem>
#include <string>
#include <vector>

#include "album/album_ports.h"
#include "album/album_texts.h"
#include "imaging/bmp_codec.h"
#include "imaging/image_file.h"
#include "imaging/qimage_bridge.h"
#include "platform/jpeg/jpeg_codec.h"

namespace vq::album {

bool loadAlbumPicture(const QString &path, vq::imaging::TfcBitmap &out, QString *error)
{
    const QString ext = upperExtension(path);
    try {
        const std::vector<std::uint8_t> data = vq::imaging::readRegularFile(
            std::filesystem::path(path.toStdString()), static_cast<std::uint64_t>(kMaxPictureFileBytes));
        if (ext == QLatin1String(".JPG"))
            vq::imaging::readJpeg(data, out);
        else if (ext == QLatin1String(".BMP"))
            vq::imaging::readBmp(data, out);
        else
            throw vq::imaging::InvalidImage("not a picture of the album");
        return true;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

namespace {
bool encode(const QImage &image, int filterIndex, int quality, QByteArray &bytes, QString *error)
{
    if (filterIndex == 2) {
        const std::optional<QByteArray> bmp = vq::imaging::encodeBmp(image);
        if (!bmp) {
            if (error)
                *error = QStringLiteral("no picture");
            return false;
        }
        bytes = *bmp;
        return true;
    }
    const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
    const vq::jpeg::ImageView view{bgr.constBits(), bgr.width(), bgr.height(), bgr.bytesPerLine(),
                                   vq::jpeg::PixelLayout::Bgr24};
    std::vector<std::uint8_t> out;
    std::string reason;
    if (!vq::jpeg::encode(view, quality, out, &reason)) {
        if (error)
            *error = QString::fromStdString(reason);
        return false;
    }
    bytes = QByteArray(reinterpret_cast<const char *>(out.data()), static_cast<qsizetype>(out.size()));
    return true;
}
} // namespace

SaveResult saveAlbumPicture(const QImage &image, const QString &path, int filterIndex, int quality,
                            IConfirm &confirm, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("no picture");
        return SaveResult::Failed;
    }
    if (QFileInfo::exists(path) &&
        !confirm.okCancel(QString::fromLatin1(kOverwriteQuestion), QString::fromLatin1(kCaption)))
        return SaveResult::Declined;
    if (QFileInfo(path).isDir()) {
        if (error)
            *error = QStringLiteral("a folder has that name");
        return SaveResult::Failed;
    }
    QByteArray bytes;
    if (!encode(image, filterIndex, quality, bytes, error))
        return SaveResult::Failed;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return SaveResult::Failed;
    }
    return SaveResult::Written;
}

void copyPictureToClipboard(const QImage &image)
{
    if (image.isNull())
        return;
    QGuiApplication::clipboard()->setImage(image.convertToFormat(QImage::Format_RGB32));
}

} // namespace vq::album
