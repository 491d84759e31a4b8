#pragma once
// The album's file list: one synchronous read of a folder through a filter, sorted or in the
// folder's own order. Main thread.
#include <QAbstractTableModel>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <vector>

namespace vq::album {

struct AlbumEntry {
    QString pathName; ///< the absolute path as listed: never trimmed, never canonicalised
    bool isFolder = false;
    qint64 size = 0;
    QString suffix;
};

class AlbumListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Filter = std::function<bool(const QFileInfo &)>;

    explicit AlbumListModel(QObject *parent = nullptr);

    void setFilter(Filter f) { filter_ = std::move(f); }
    /// Reads `absDir` at once. A path that is not a folder changes nothing.
    bool setFolder(const QString &absDir);
    QString folder() const { return folder_; }
    /// Re-reads the folder; the filter is asked once per entry. Names starting with '.', broken
    /// links, devices and pipes are not listed.
    void refresh();
    int count() const { return static_cast<int>(entries_.size()); }
    /// An entry by index; an empty entry outside the list.
    AlbumEntry folderAt(int i) const;
    /// The first index whose path equals `path` exactly (case-sensitive), or -1.
    int indexOfPath(const QString &path) const;
    /// Sorted: folders first, then names case-insensitively with digit runs in numeric order.
    void setSorted(bool on);
    bool sorted() const { return sorted_; }
    /// Goes to the parent folder; false (nothing happens) at the root.
    bool back();
    /// Holds the rows' change signals until the matching endUpdate.
    void beginUpdate();
    void endUpdate();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

Q_SIGNALS:
    /// The listed folder changed (opened, back, set).
    void folderChanged(const QString &folder);
    /// The rows were read again; the selection is gone.
    void reread();

private:
    void read();
    void sortEntries();

    Filter filter_;
    QString folder_;
    bool sorted_ = true;
    int updateDepth_ = 0;
    bool pendingReset_ = false;
    std::vector<AlbumEntry> entries_;
};

} // namespace vq::album
