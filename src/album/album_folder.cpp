#include "album/album_folder.h"

#include <QDir>
#include <QFileInfo>

#include "album/album_texts.h"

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

QString restorableSelection(const QString &stored, const QString &storedAlbumFolder, const QString &programFolder)
{
    const QFileInfo file(stored);
    if (stored.isEmpty() || !file.isFile() || !admitToAlbum(file.fileName(), false, true))
        return {};
    QString base = programFolder;
    while (base.size() > 1 && base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString album = storedAlbumFolder.isEmpty() ? base + QStringLiteral("/My Pictures") : storedAlbumFolder;
    const QFileInfo folder(album);
    if (!folder.isDir() || file.absolutePath() != folder.absoluteFilePath())
        return {};
    return stored;
}

} // namespace vq::album
