#include "album/album_folder.h"

#include <QDir>
#include <QFileInfo>

namespace vq::album {

QString defaultAlbumFolder(const QString &programFolder)
{
    QString base = programFolder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString path = base + QStringLiteral("/My Pictures");
    if (!QFileInfo::exists(path))
        QDir().mkdir(path); // never mkpath: a missing program folder is not made up
    return QFileInfo(path).isDir() ? QFileInfo(path).absoluteFilePath() : QString();
}

} // namespace vq::album
