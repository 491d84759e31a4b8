#include "album/album_texts.h"

namespace vq::album {

QString fileNamePart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString folderPart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString upperExtension(const QString &path)
{
    const QString name = fileNamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    QString ext = name.mid(dot);
    for (QChar &c : ext) // ASCII only: the locale must not turn 'i' into a dotted capital
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return ext;
}

bool admitToAlbum(const QString &name, bool isFolder, bool albumButtonDown)
{
    const QString ext = upperExtension(name);
    if (ext == QLatin1String(".JPG") || ext == QLatin1String(".BMP") || ext == QLatin1String(".AVI"))
        return true;
    return isFolder && albumButtonDown;
}

QString sizeText(int width, int height)
{
    return QString::number(width) + QLatin1Char('x') + QString::number(height);
}

QString kbText(qint64 bytes)
{
    if (bytes < 0)
        bytes = 0;
    const qint64 kb = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    return QString::number(kb) + QStringLiteral(" Kb");
}

QString countText(int index, int count)
{
    return QString::number(index + 1) + QStringLiteral(" from ") + QString::number(count);
}

QString proposedSaveName(const QString &fileName)
{
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString withSaveExtension(const QString &path, int filterIndex)
{
    if (fileNamePart(path).contains(QLatin1Char('.')))
        return path;
    return path + (filterIndex == 2 ? QStringLiteral(".bmp") : QStringLiteral(".jpg"));
}

} // namespace vq::album
