#include "album/folder_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStandardPaths>

namespace vq::album {

int folderNestingLevel(const QString &absDir)
{
    const QString clean = QDir::cleanPath(absDir);
    if (clean.isEmpty() || clean == QLatin1String("/"))
        return 0;
    return static_cast<int>(clean.split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
}

FolderTree::FolderTree(QWidget *parent) : QTreeView(parent)
{
    header()->hide();
    setRootIsDecorated(false);
    setIndentation(19);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    connect(verticalScrollBar(), &QScrollBar::sliderPressed, this, [this] { following_ = false; });
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex &i) {
        following_ = false;
        path_ = model_->filePath(i);
        Q_EMIT folderClicked();
    });
    connect(this, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) {
        following_ = false;
        path_ = model_->filePath(i);
        Q_EMIT folderDoubleClicked();
    });
}

FolderTree::~FolderTree()
{
    delete model_; // before the icon provider it reads from
}

void FolderTree::ensureModel()
{
    if (model_)
        return;
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setReadOnly(true);
    // The style's folder icons stand in where the desktop has no icon theme, as in the list.
    model_->setIconProvider(&icons_);
    model_->setRootPath(QStringLiteral("/"));
    setModel(model_);
    setRootIndex(model_->index(QStringLiteral("/")).parent());
    for (int c = 1; c < model_->columnCount(); ++c)
        hideColumn(c);
    // Folders are read in the background: rows that arrive above the current folder would push
    // it out of sight on the first visit.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString &dir) {
        const QString d = dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
        if (following_ && (path_ + QLatin1Char('/')).startsWith(d))
            showPath();
    });
    // The model sorts what it has read a moment later, which moves the folder out of sight again.
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] {
        if (following_)
            showPath();
    });
}

void FolderTree::showEvent(QShowEvent *event)
{
    ensureModel();
    QTreeView::showEvent(event);
}

bool FolderTree::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)
        following_ = false; // the user browses: folders read later no longer pull the view back
    return QTreeView::viewportEvent(event);
}

void FolderTree::keyPressEvent(QKeyEvent *event)
{
    following_ = false;
    QTreeView::keyPressEvent(event);
}

void FolderTree::setPath(const QString &absDir)
{
    const QFileInfo fi(absDir);
    if (!fi.isDir())
        return;
    path_ = fi.absoluteFilePath();
    ensureModel();
    following_ = true;
    showPath();
}

void FolderTree::showPath()
{
    const QModelIndex idx = model_->index(path_);
    if (!idx.isValid())
        return;
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        expand(p);
    setCurrentIndex(idx);
    scrollTo(idx);
}

int FolderTree::nestingLevel() const
{
    return folderNestingLevel(path_);
}

FolderCombo::FolderCombo(QWidget *parent) : QComboBox(parent)
{
    setMaxVisibleItems(8);
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (filling_)
            return;
        const QString p = itemData(i).toString();
        if (!p.isEmpty() && QFileInfo(p).isDir())
            Q_EMIT folderChosen(p);
    });
}

void FolderCombo::setPath(const QString &absDir)
{
    if (!QFileInfo(absDir).isDir())
        return;
    path_ = QFileInfo(absDir).absoluteFilePath();
    filling_ = true;
    clear();
    QStringList chain;
    for (QDir d(path_);; ) {
        chain.prepend(d.absolutePath());
        if (d.isRoot() || !d.cdUp())
            break;
    }
    for (const QString &p : chain)
        addItem(p == QLatin1String("/") ? p : QFileInfo(p).fileName(), p);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    for (const QString &extra : {QDir::homePath(), pictures})
        if (!extra.isEmpty() && !chain.contains(extra) && QFileInfo(extra).isDir())
            addItem(QFileInfo(extra).fileName(), extra);
    setCurrentIndex(static_cast<int>(chain.size()) - 1);
    filling_ = false;
}

} // namespace vq::album
