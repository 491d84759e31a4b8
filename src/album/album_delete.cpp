#include "album/album_delete.h"

#include "album/album_list_model.h"
#include "album/album_ports.h"
#include "album/album_texts.h"

namespace vq::album {

DeleteOutcome deleteListedFile(const AlbumListModel &list, int selected, IConfirm &confirm, IFileOps &files,
                               const std::function<void()> &beforeRemove)
{
    DeleteOutcome out;
    const AlbumEntry entry = list.folderAt(selected);
    if (entry.pathName.isEmpty() || entry.isFolder || !files.isFile(entry.pathName))
        return out;
    out.path = entry.pathName;
    if (!confirm.okCancel(QString::fromLatin1(kDeleteQuestion), QString::fromLatin1(kCaption))) {
        out.kind = DeleteOutcome::Kind::Cancelled;
        return out;
    }
    if (beforeRemove)
        beforeRemove();
    const int last = list.count() - 1;
    const int neighbour = selected == last ? selected - 1 : selected + 1;
    out.neighbour = list.folderAt(neighbour).pathName;
    // Checked again: the answer may come long after the question.
    const bool removed = files.isFile(entry.pathName) && files.remove(entry.pathName);
    out.kind = removed ? DeleteOutcome::Kind::Deleted : DeleteOutcome::Kind::Failed;
    return out;
}

} // namespace vq::album
