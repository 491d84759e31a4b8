#pragma once
// Deleting the selected album file after the user's confirmation. Main thread.
#include <QString>

#include <functional>

namespace vq::album {

class AlbumListModel;
class IConfirm;
class IFileOps;

struct DeleteOutcome {
    enum class Kind {
        Nothing,   ///< no selected file: nothing asked, nothing deleted
        Cancelled, ///< the user said Cancel
        Deleted,
        Failed, ///< the file stayed (in use, no rights, gone meanwhile)
    };
    Kind kind = Kind::Nothing;
    QString path;      ///< the file asked about
    QString neighbour; ///< the entry to show afterwards; empty when none remains
};

/// Asks, then deletes the list's entry `selected` when it is a regular file. `beforeRemove` runs
/// after a yes and before the file goes (the players let go of it). The list is not re-read.
DeleteOutcome deleteListedFile(const AlbumListModel &list, int selected, IConfirm &confirm, IFileOps &files,
                               const std::function<void()> &beforeRemove = {});

} // namespace vq::album
