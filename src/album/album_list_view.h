#pragma once
// The album's file list on screen: icon, small icon, list and report styles over one model and
// one selection. It opens folders itself but never launches a file.
#include <QStackedWidget>

#include <functional>

class QAbstractItemView;
class QListView;
class QTreeView;
class QItemSelectionModel;

namespace vq::album {

class AlbumListModel;

class AlbumListView : public QStackedWidget {
    Q_OBJECT
public:
    AlbumListView(AlbumListModel &model, QWidget *parent = nullptr);

    /// 0 icon, 1 small icon, 2 list, 3 report; other values are ignored.
    void setViewStyle(int style);
    int viewStyle() const { return style_; }
    /// -1 for none.
    int itemIndex() const;
    /// Selects, makes current and scrolls to the entry; outside the list clears the selection.
    void setItemIndex(int i);
    AlbumListModel &model() const { return model_; }
    QAbstractItemView *currentView() const;
    bool hasListFocus() const;
    void focusList();

    /// Runs before the view's own keys; set `consumed` to stop them.
    std::function<void(int key, Qt::KeyboardModifiers modifiers, bool &consumed)> onKeyDown;
    std::function<void(QChar ch, bool &consumed)> onKeyPress;
    /// Once per release; auto-repeat releases are not reported.
    std::function<void(int key)> onKeyUp;

Q_SIGNALS:
    void clicked();
    void doubleClicked();
    /// The focus moved to another widget of the same window.
    void focusLost();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QAbstractItemView *view);
    void openCurrentFolder();

    AlbumListModel &model_;
    QListView *list_;
    QTreeView *report_;
    QItemSelectionModel *selection_;
    int style_ = 3;
    bool emptyPress_ = false;
    bool switching_ = false;
};

} // namespace vq::album
