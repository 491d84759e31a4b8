#pragma once
// The album's default folder beside the program.
#include <QString>

namespace vq::album {

/// "<programFolder>/My Pictures", created (one level only) when missing. Empty when it is not a
/// folder afterwards (the program folder is missing, or a file has that name).
QString defaultAlbumFolder(const QString &programFolder);

} // namespace vq::album
