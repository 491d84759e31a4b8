#pragma once
// The album's default folder beside the program.
#include <QString>

namespace vq::album {

/// "<programFolder>/My Pictures", created (one level only) when missing. Empty when it is not a
/// folder afterwards (the program folder is missing, or a file has that name).
QString defaultAlbumFolder(const QString &programFolder);

/// The stored last selection when it is still worth showing: an existing regular file of a kind
/// the album lists, lying in the folder the album opens in (the stored album folder, or the
/// default one while none is stored). Anything else gives an empty path.
QString restorableSelection(const QString &stored, const QString &storedAlbumFolder, const QString &programFolder);

} // namespace vq::album
