#include "publishing/file_names.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace vq::publishing {

namespace {

QString beforeFirstDot(const QString &text)
{
    const qsizetype dot = text.indexOf(u'.');
    return dot < 0 ? text : text.left(dot);
}

QString extensionOf(const QString &fileNamePart)
{
    const qsizetype dot = fileNamePart.lastIndexOf(u'.');
    return dot < 0 ? QString() : fileNamePart.mid(dot).trimmed();
}

} // namespace

QString numberedName(const QString &stem, int k, const QString &extension)
{
    return stem + QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0')) + extension;
}

bool numberingOn(const QString &saveLastText)
{
    return !saveLastText.isEmpty() && saveLastText != QLatin1String("0");
}

std::optional<int> keepCount(const QString &saveLastText)
{
    const QString text = saveLastText.trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

bool hasLineBreakOrNul(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(u'\0'));
}

RemoteNames remoteNames(const QString &fileNameText, const QString &saveLastText)
{
    // Only the file-name part is used remotely; "/" counts as a separator beside "\" and ":".
    const qsizetype cut = std::max({fileNameText.lastIndexOf(u'\\'), fileNameText.lastIndexOf(u':'),
                                    fileNameText.lastIndexOf(u'/')});
    const QString part = fileNameText.mid(cut + 1);
    RemoteNames names;
    names.base = part.trimmed().toLower();
    names.temporary = beforeFirstDot(names.base) + QStringLiteral(".tmp");
    names.numbering = numberingOn(saveLastText);
    names.stem = beforeFirstDot(names.base);
    names.extension = extensionOf(part).toLower();
    names.finalName = names.numbering ? names.numbered(1) : names.base;
    return names;
}

std::optional<LocalNames> localNames(const QString &fileNameText, const QString &saveLastText)
{
    if (hasLineBreakOrNul(fileNameText))
        return std::nullopt;
    QString name = fileNameText.trimmed();
    name.replace(u'\\', u'/');
    if (name.isEmpty() || name.startsWith(u'/') || name.endsWith(u'/'))
        return std::nullopt;
    if (name.size() >= 2 && name[1] == u':' && name[0].isLetter())
        return std::nullopt;
    const QStringList parts = name.split(u'/');
    if (std::any_of(parts.begin(), parts.end(), [](const QString &p) { return p == QLatin1String(".."); }))
        return std::nullopt;

    const qsizetype slash = name.lastIndexOf(u'/');
    const QString folderPart = name.left(slash + 1);
    const QString filePart = name.mid(slash + 1);
    LocalNames names;
    names.name = name;
    names.numbering = numberingOn(saveLastText);
    names.stem = folderPart + beforeFirstDot(filePart);
    names.extension = extensionOf(filePart);
    names.finalName = names.numbering ? names.numbered(1) : names.name;
    return names;
}

QString localFolder(const QString &folderText, const QString &programFolder)
{
    QString folder = folderText.trimmed();
    if (folder.isEmpty()) {
        folder = programFolder;
        while (folder.endsWith(u'/'))
            folder.chop(1);
        folder += QStringLiteral("/My Pictures");
    }
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

std::optional<std::int64_t> timerIntervalMs(const QString &valueText, const QString &periodText)
{
    bool ok = false;
    const qlonglong value = valueText.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw std::invalid_argument("not a number");
    std::int64_t unit = 0;
    if (periodText == QLatin1String("seconds"))
        unit = 1000;
    else if (periodText == QLatin1String("minutes"))
        unit = 60000;
    else if (periodText == QLatin1String("hours"))
        unit = 3600000;
    else
        return std::nullopt;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    if (value <= 0)
        return 0;
    if (value > kMax / unit)
        return kMax;
    return std::min<std::int64_t>(value * unit, kMax);
}

} // namespace vq::publishing
