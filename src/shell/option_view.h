#pragma once
// The option table on screen: a tree view over one TwwDataInspector, with one delegate that
// makes each row's editor by its kind and draws the table's cell lines.
//
// Main thread only. Values change in the model only: a user commit goes through
// TwwDataInspector::commitFromUser (which raises the item-changed event), program writes come
// back as repaints. Expanded and visible flags follow the model both ways.

#include "shell/option_model.h"
#include "shell/option_tree_model.h"

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <cstdint>

namespace vq::shell {

/// Table settings of one option table.
struct OptionViewLook {
    int captionWidth = 139;
    std::uint32_t background = 0xFFFBF0;  ///< Windows colour value (red in the low byte)
};

/// Background of the selected row in both tables: the title banner's blue, under black text.
inline constexpr std::uint32_t kSelectedRowColour = 0xF59676;

inline constexpr OptionViewLook kInspectorOptionsLook{139, 0xFFFBF0};
inline constexpr OptionViewLook kInspectorImageEffectsLook{129, 0xFCE9D0};

class OptionTreeView;

/// Creates the editor of a row by its kind and draws the cell lines.
class OptionDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit OptionDelegate(OptionTreeView &view);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// The editor open now, or null.
    QWidget *currentEditor() const { return current_; }
    /// The cell's whole text when the cell shows it cut, else empty; never a password.
    QString cutText(const QStyleOptionViewItem &option, const QModelIndex &index) const;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void editorChanged(QWidget *editor, TwwInspectorItem &item, const EditorState &state) const;
    void commitNow(QWidget *editor, TwwInspectorItem &item, const QString &text) const;
    void openChooser(QWidget *editor, TwwInspectorItem &item) const;

    OptionTreeView &view_;
    mutable QPointer<QWidget> current_;
};

class OptionTreeView : public QTreeView, public InspectorView
{
    Q_OBJECT
public:
    OptionTreeView(TwwDataInspector &table, OptionViewLook look, QWidget *parent = nullptr);
    ~OptionTreeView() override;

    /// Null once the table has been destroyed.
    TwwDataInspector *table() const { return table_; }
    OptionTreeModel *optionModel() const { return model_; }
    QModelIndex indexOf(const TwwInspectorItem &item, int column = OptionTreeModel::CaptionColumn) const;
    TwwInspectorItem *itemOf(const QModelIndex &index) const { return OptionTreeModel::itemAt(index); }

    /// Scrolls so that the item's row is the first one shown.
    void scrollItemToTop(const TwwInspectorItem &item);
    /// Scrolls so that the row just above the item's is the first one shown (the item's own row
    /// when it is the first of its level): an opened group shows under its neighbour.
    void scrollRowAboveToTop(const TwwInspectorItem &item);

    /// Starts editing the item's value cell as a click would; returns the editor, or null for
    /// rows without one.
    QWidget *openEditor(const TwwInspectorItem &item);
    QWidget *currentEditor() const { return delegate_->currentEditor(); }
    /// Closes the open editor, keeping (commit) or dropping what was typed.
    void closeCurrentEditor(bool commit);

    /// The table's hint: kept as its status tip and sent up to the window when it changes,
    /// also while the mouse rests on the table.
    void showHint(const QString &hint);

Q_SIGNALS:
    /// The mouse moved over the rows, at a viewport point (as ItemAtPoint takes it).
    void mouseMoved(int x, int y);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    /// A cut caption or value shows whole as a tool tip, as the table's cell hints did.
    bool viewportEvent(QEvent *event) override;

public:

    // InspectorView
    bool isShowing() const override { return isVisible(); }
    void textChanged(TwwInspectorItem &item) override;
    void layoutChanged(TwwInspectorItem &item) override;
    void stopDrawing() override;
    void startDrawing(bool repaint) override;
    TwwInspectorItem *itemAt(int x, int y) const override;
    void tableDestroyed() override;

private:
    void syncRow(const TwwInspectorItem &item);

    TwwDataInspector *table_;
    OptionTreeModel *model_;
    OptionDelegate *delegate_;
    bool syncing_ = false;
};

} // namespace vq::shell
