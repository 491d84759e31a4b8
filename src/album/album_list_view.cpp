#include "album/album_list_view.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTreeView>

#include "album/album_list_model.h"

namespace vq::album {

AlbumListView::AlbumListView(AlbumListModel &model, QWidget *parent)
    : QStackedWidget(parent), model_(model), list_(new QListView(this)), report_(new QTreeView(this))
{
    list_->setObjectName(QStringLiteral("albumListIcons"));
    report_->setObjectName(QStringLiteral("albumListReport"));
    list_->setModel(&model_);
    report_->setModel(&model_);
    selection_ = list_->selectionModel();
    report_->setSelectionModel(selection_);
    report_->setRootIsDecorated(false);
    report_->setItemsExpandable(false);
    report_->setUniformRowHeights(true);
    report_->header()->setSectionsClickable(false);
    report_->header()->setSectionsMovable(false);
    report_->setColumnWidth(0, 220);
    for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(list_), static_cast<QAbstractItemView *>(report_)}) {
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QPalette p = v->palette(); // the selection stays visible without the focus
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Active, QPalette::HighlightedText));
        v->setPalette(p);
        watch(v);
        addWidget(v);
    }
    setFocusProxy(report_);
    setViewStyle(3);
}

void AlbumListView::watch(QAbstractItemView *view)
{
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
    connect(view, &QAbstractItemView::clicked, this, [this] { Q_EMIT clicked(); });
    connect(view, &QAbstractItemView::doubleClicked, this, [this] {
        Q_EMIT doubleClicked();
        openCurrentFolder();
    });
}

void AlbumListView::setViewStyle(int style)
{
    if (style < 0 || style > 3)
        return;
    const int index = itemIndex();
    const bool focused = hasListFocus();
    // Hiding the focused view hands the focus on for a moment: that is no leaving of the list.
    const QScopedValueRollback<bool> switching(switching_, true);
    style_ = style;
    if (style == 3) {
        setCurrentWidget(report_);
        setFocusProxy(report_);
    } else {
        list_->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
        list_->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
        list_->setWrapping(true);
        list_->setResizeMode(QListView::Adjust);
        list_->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
        list_->setGridSize(style == 0 ? QSize(96, 64) : QSize());
        list_->setMovement(QListView::Static);
        setCurrentWidget(list_);
        setFocusProxy(list_);
    }
    if (index >= 0)
        setItemIndex(index);
    if (focused)
        focusList();
}

QAbstractItemView *AlbumListView::currentView() const
{
    return style_ == 3 ? static_cast<QAbstractItemView *>(report_) : list_;
}

int AlbumListView::itemIndex() const
{
    const QModelIndexList rows = selection_->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void AlbumListView::setItemIndex(int i)
{
    if (i < 0 || i >= model_.count()) {
        selection_->clearSelection();
        selection_->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const QModelIndex idx = model_.index(i, 0);
    selection_->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    currentView()->scrollTo(idx);
}

bool AlbumListView::hasListFocus() const
{
    return list_->hasFocus() || report_->hasFocus();
}

void AlbumListView::focusList()
{
    currentView()->setFocus(Qt::OtherFocusReason);
}

void AlbumListView::openCurrentFolder()
{
    const AlbumEntry e = model_.folderAt(itemIndex());
    if (e.isFolder)
        model_.setFolder(e.pathName);
}

bool AlbumListView::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QAbstractItemView *>(watched);
    const bool onViewport = !view && watched->parent() && qobject_cast<QAbstractItemView *>(watched->parent());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (onViewport) {
            auto *v = static_cast<QAbstractItemView *>(watched->parent());
            const auto *me = static_cast<QMouseEvent *>(event);
            emptyPress_ = !v->indexAt(me->position().toPoint()).isValid();
            if (emptyPress_)
                setItemIndex(-1);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (onViewport && emptyPress_) {
            emptyPress_ = false;
            Q_EMIT clicked();
        }
        break;
    case QEvent::KeyPress:
        if (view) {
            auto *ke = static_cast<QKeyEvent *>(event);
            bool consumed = false;
            if (onKeyDown)
                onKeyDown(ke->key(), ke->modifiers(), consumed);
            if (!consumed && onKeyPress && !ke->text().isEmpty() && ke->text().at(0).isPrint())
                onKeyPress(ke->text().at(0), consumed);
            if (consumed)
                return true;
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                if (!(ke->modifiers() & Qt::AltModifier))
                    openCurrentFolder();
                return true; // a file is never launched
            }
            if (ke->key() == Qt::Key_Backspace) {
                model_.back();
                return true;
            }
            if (ke->key() == Qt::Key_F5) {
                model_.refresh();
                return true;
            }
        }
        break;
    case QEvent::KeyRelease:
        if (view) {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (!ke->isAutoRepeat() && onKeyUp)
                onKeyUp(ke->key());
        }
        break;
    case QEvent::FocusOut:
        if (view && !switching_) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
                QWidget *now = QApplication::focusWidget();
                if (now != list_ && now != report_)
                    Q_EMIT focusLost();
            }
        }
        break;
    default:
        break;
    }
    return QStackedWidget::eventFilter(watched, event);
}

} // namespace vq::album
