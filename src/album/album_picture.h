#pragma once
// Album picture files: reading by extension through the strict readers, saving as JPEG or BMP,
// and the clipboard. Main thread (the clipboard); the rest any thread.
#include <QImage>
#include <QString>

#include "imaging/pixel_store.h"

namespace vq::album {

class IConfirm;

/// The largest picture file read (bytes).
inline constexpr qint64 kMaxPictureFileBytes = qint64{256} << 20;

/// Reads a ".JPG" as JPEG and a ".BMP" as BMP, by the path's extension; a file of another kind
/// than its extension says fails. False with a reason, `out` unchanged.
bool loadAlbumPicture(const QString &path, vq::imaging::TfcBitmap &out, QString *error = nullptr);

enum class SaveResult { Written, Declined, Failed };

/// Writes `image` to `path` as JPEG (filter 1, at `quality`) or 24-bit BMP (filter 2). An
/// existing path asks the overwrite question first. The file is written beside and renamed, so
/// a failure leaves an existing file whole.
SaveResult saveAlbumPicture(const QImage &image, const QString &path, int filterIndex, int quality,
                            IConfirm &confirm, QString *error = nullptr);

/// Places the picture on the clipboard as a bitmap.
void copyPictureToClipboard(const QImage &image);

} // namespace vq::album
