// Fuzz entry for every picture reader users feed files to: the decoders by content (BMP, JPEG, PNG,
// GIF, TIFF, ICO under the allocation limit), the watermark loader and the album's picture loader.
// A picture either loads within the size caps or is refused; a refusal leaves the target alone.
#include <QGuiApplication>
#include <QString>

#include "album/album_picture.h"
#include "capture/watermark.h"
#include "fuzz_support.h"
#include "imaging/image_file.h"
#include "imaging/qt_decoders.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vq::imaging;
    const std::span<const std::uint8_t> bytes(data, size);
    TfcBitmap store;
    store.resizeBlank(3, 2);
    try {
        standardDecoders().decode(bytes, store);
        if (store.isBlank())
            vq::fuzz::broken("a decoded picture is empty");
    } catch (const InvalidImage &) {
        if (store.width() != 3 || store.height() != 2)
            vq::fuzz::broken("a refused picture changed the store");
    }

    const auto path = vq::fuzz::writeScratch(".pic", data, size);
    const QString name = QString::fromStdString(path.string());
    (void)vq::capture::loadWatermarkFile(name);
    TfcBitmap album;
    QString error;
    (void)vq::album::loadAlbumPicture(name, album, &error);
    return 0;
}
