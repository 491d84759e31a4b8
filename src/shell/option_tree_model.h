#pragma once
// The option table as a Qt item model: one row per item (hidden ones too; the view hides them),
// column 0 the caption, column 1 the value. Never reset: the tree's shape is fixed.

#include "shell/option_model.h"

#include <QAbstractItemModel>

namespace vq::shell {

/// Main thread.
class OptionTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { CaptionColumn = 0, ValueColumn = 1 };

    explicit OptionTreeModel(TwwDataInspector &table, QObject *parent = nullptr);

    TwwDataInspector &table() const { return table_; }
    static TwwInspectorItem *itemAt(const QModelIndex &index);
    QModelIndex indexOf(const TwwInspectorItem &item, int column = CaptionColumn) const;

    /// The model learnt that an item's text or editor state changed.
    void itemTextChanged(TwwInspectorItem &item);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    /// A value written here is a user commit: it raises the item-changed event when it changes.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    /// Whether the value cell opens an editor widget (check rows toggle instead).
    static bool opensEditor(const TwwInspectorItem &item);
    /// The text a password cell shows in place of the value.
    static QString maskedText(const QString &text);

private:
    TwwDataInspector &table_;
};

/// Windows colour value (red in the low byte) as a QColor.
QColor colourFromValue(std::uint32_t bgr);

} // namespace vq::shell
