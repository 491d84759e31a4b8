#include "album/album_list_model.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDateTime>
#include <QDir>
#include <QFileIconProvider>
#include <QLocale>

#include <algorithm>

namespace vq::album {

AlbumListModel::AlbumListModel(QObject *parent) : QAbstractTableModel(parent) {}

bool AlbumListModel::setFolder(const QString &absDir)
{
    const QFileInfo fi(absDir);
    if (!fi.isDir())
        return false;
    const QString path = fi.absoluteFilePath();
    const bool changed = path != folder_;
    folder_ = path;
    refresh();
    if (changed)
        Q_EMIT folderChanged(folder_);
    return true;
}

void AlbumListModel::refresh()
{
    if (updateDepth_ > 0) {
        read();
        pendingReset_ = true;
        return;
    }
    beginResetModel();
    read();
    endResetModel();
    Q_EMIT reread();
}

void AlbumListModel::read()
{
    entries_.clear();
    if (folder_.isEmpty())
        return;
    const QFileInfoList infos =
        QDir(folder_).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &fi : infos) {
        if (fi.fileName().startsWith(QLatin1Char('.')) || !fi.exists())
            continue;
        if (filter_ && !filter_(fi))
            continue;
        entries_.push_back(AlbumEntry{fi.absoluteFilePath(), fi.isDir(), fi.isDir() ? 0 : fi.size(), fi.suffix()});
    }
    if (sorted_)
        sortEntries();
}

void AlbumListModel::sortEntries()
{
    QLocale locale;
    if (locale.language() == QLocale::C) // the C locale ignores numeric collation
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    struct Keyed {
        QCollatorSortKey key;
        AlbumEntry entry;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(entries_.size());
    for (AlbumEntry &e : entries_) {
        const QString name = e.pathName.mid(e.pathName.lastIndexOf(QLatin1Char('/')) + 1);
        keyed.push_back(Keyed{collator.sortKey(name), std::move(e)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (a.entry.isFolder != b.entry.isFolder)
            return a.entry.isFolder;
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.entry.pathName < b.entry.pathName;
    });
    entries_.clear();
    for (Keyed &k : keyed)
        entries_.push_back(std::move(k.entry));
}

AlbumEntry AlbumListModel::folderAt(int i) const
{
    if (i < 0 || i >= count())
        return {};
    return entries_[static_cast<std::size_t>(i)];
}

int AlbumListModel::indexOfPath(const QString &path) const
{
    if (path.isEmpty())
        return -1;
    for (int i = 0; i < count(); ++i)
        if (entries_[static_cast<std::size_t>(i)].pathName == path)
            return i;
    return -1;
}

void AlbumListModel::setSorted(bool on)
{
    if (sorted_ == on)
        return;
    sorted_ = on;
    refresh();
}

bool AlbumListModel::back()
{
    QDir dir(folder_);
    if (folder_.isEmpty() || dir.isRoot() || !dir.cdUp())
        return false;
    return setFolder(dir.absolutePath());
}

void AlbumListModel::beginUpdate()
{
    if (updateDepth_++ == 0)
        pendingReset_ = false;
}

void AlbumListModel::endUpdate()
{
    if (updateDepth_ == 0 || --updateDepth_ > 0)
        return;
    if (pendingReset_) {
        pendingReset_ = false;
        beginResetModel();
        endResetModel();
        Q_EMIT reread();
    }
}

int AlbumListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int AlbumListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant AlbumListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    // While an update holds the signals the rows may be newer than the views know.
    const AlbumEntry &e = entries_[static_cast<std::size_t>(index.row())];
    const QFileInfo fi(e.pathName);
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return fi.fileName();
        case 1:
            return e.isFolder ? QString() : QString::number((e.size + 1023) / 1024) + QStringLiteral(" KB");
        case 2:
            return e.isFolder ? QStringLiteral("Folder") : e.suffix.toUpper() + QStringLiteral(" File");
        case 3:
            return QLocale().toString(fi.lastModified(), QLocale::ShortFormat);
        }
    }
    if (role == Qt::DecorationRole && index.column() == 0) {
        static QFileIconProvider icons;
        return icons.icon(e.isFolder ? QFileIconProvider::Folder : QFileIconProvider::File);
    }
    return {};
}

QVariant AlbumListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const names[] = {"Name", "Size", "Type", "Modified"};
    return section >= 0 && section < 4 ? QString::fromLatin1(names[section]) : QVariant();
}

} // namespace vq::album
