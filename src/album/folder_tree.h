#pragma once
// The album's folder tree and folder combo. The tree reads folders in the background, so it keeps
// its selected folder itself and answers at once.
#include <QComboBox>
#include <QFileIconProvider>
#include <QTreeView>

class QFileSystemModel;

namespace vq::album {

class FolderTree : public QTreeView {
    Q_OBJECT
public:
    explicit FolderTree(QWidget *parent = nullptr);
    ~FolderTree() override;
    /// Expands to, selects and scrolls to the folder; a path that is not a folder is ignored.
    void setPath(const QString &absDir);
    QString selectedFolder() const { return path_; }
    /// 0 for the root, else the number of path components.
    int nestingLevel() const;

Q_SIGNALS:
    /// The user chose a folder (the tree's own click).
    void folderClicked();
    void folderDoubleClicked();

protected:
    void showEvent(QShowEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Made at the first use: the model reads folders on threads of its own.
    void ensureModel();
    // Expands to, selects and shows path_; again as the folders above it are read.
    void showPath();

    QFileIconProvider icons_; // the model's reading threads use it until the model goes
    QFileSystemModel *model_ = nullptr;
    QString path_;
    bool following_ = false; // until the user picks a folder or moves about the tree himself
};

/// The folder and its ancestors, the home and pictures folders and the root.
class FolderCombo : public QComboBox {
    Q_OBJECT
public:
    explicit FolderCombo(QWidget *parent = nullptr);
    void setPath(const QString &absDir);
    QString path() const { return path_; }

Q_SIGNALS:
    void folderChosen(const QString &absDir);

private:
    QString path_;
    bool filling_ = false;
};

/// Nesting level of a folder path: 0 for "/", else its number of components.
int folderNestingLevel(const QString &absDir);

} // namespace vq::album
