#include "shell/option_tree_model.h"

#include <QColor>
#include <QFont>

namespace vq::shell {

QColor colourFromValue(std::uint32_t bgr)
{
    if (bgr == kColourBtnShadow)
        return QColor(0x80, 0x80, 0x80);
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

OptionTreeModel::OptionTreeModel(TwwDataInspector &table, QObject *parent)
    : QAbstractItemModel(parent), table_(table)
{
}

TwwInspectorItem *OptionTreeModel::itemAt(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TwwInspectorItem *>(index.internalPointer()) : nullptr;
}

QModelIndex OptionTreeModel::indexOf(const TwwInspectorItem &item, int column) const
{
    return createIndex(item.index(), column, const_cast<TwwInspectorItem *>(&item));
}

void OptionTreeModel::itemTextChanged(TwwInspectorItem &item)
{
    Q_EMIT dataChanged(indexOf(item, CaptionColumn), indexOf(item, ValueColumn));
}

QModelIndex OptionTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column > ValueColumn)
        return {};
    if (!parent.isValid()) {
        if (row >= table_.topLevelCount())
            return {};
        return createIndex(row, column, table_.topLevelItem(row));
    }
    const TwwInspectorItem *p = itemAt(parent);
    if (!p || row >= p->childCount())
        return {};
    return createIndex(row, column, p->child(row));
}

QModelIndex OptionTreeModel::parent(const QModelIndex &child) const
{
    const TwwInspectorItem *item = itemAt(child);
    if (!item || !item->parent())
        return {};
    return indexOf(*item->parent());
}

int OptionTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return table_.topLevelCount();
    if (parent.column() != CaptionColumn)
        return 0;
    const TwwInspectorItem *item = itemAt(parent);
    return item ? item->childCount() : 0;
}

int OptionTreeModel::columnCount(const QModelIndex &) const { return 2; }

QString OptionTreeModel::maskedText(const QString &text)
{
    // A fixed length, so the cell does not even tell how long the password is.
    return text.isEmpty() ? QString() : QStringLiteral("********");
}

QVariant OptionTreeModel::data(const QModelIndex &index, int role) const
{
    const TwwInspectorItem *item = itemAt(index);
    if (!item)
        return {};
    const EditorKind kind = item->editorKind();
    if (index.column() == CaptionColumn) {
        if (role == Qt::DisplayRole)
            return item->Caption();
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        if (kind == EditorKind::Check)
            return {};
        if (kind == EditorKind::Password)
            return maskedText(item->EditText());
        return item->EditText();
    case Qt::EditRole:
        return item->EditText();
    case Qt::CheckStateRole:
        if (kind != EditorKind::Check)
            return {};
        return item->IsOptionOn() ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        if (kind == EditorKind::Colour && item->colour() != kColourNone)
            return colourFromValue(item->colour());
        return {};
    default:
        // No tool tips and no status tips: the hints come from the program's own table, and a
        // tool tip must never show a password.
        return {};
    }
}

QVariant OptionTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section == CaptionColumn)
        return QStringLiteral("Options");
    return {};
}

bool OptionTreeModel::opensEditor(const TwwInspectorItem &item)
{
    if (item.ReadOnly())
        return false;
    switch (item.editorKind()) {
    case EditorKind::None:
    case EditorKind::Check:
        return false;
    case EditorKind::Text:
        // Only the table's own text editor is switched off on the rows that have none.
        return !item.DisableDefaultEditor();
    default:
        return true;
    }
}

Qt::ItemFlags OptionTreeModel::flags(const QModelIndex &index) const
{
    const TwwInspectorItem *item = itemAt(index);
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == ValueColumn) {
        if (opensEditor(*item))
            f |= Qt::ItemIsEditable;
        if (item->editorKind() == EditorKind::Check && !item->ReadOnly())
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

bool OptionTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TwwInspectorItem *item = itemAt(index);
    if (!item || index.column() != ValueColumn || item->ReadOnly())
        return false;
    QString text;
    if (role == Qt::CheckStateRole) {
        const QStringList choices = item->PickList().items;
        if (choices.size() < 2)
            return false;
        text = value.toInt() == Qt::Checked ? choices.at(0) : choices.at(1);
    } else if (role == Qt::EditRole) {
        text = value.toString();
    } else {
        return false;
    }
    table_.commitFromUser(*item, text);
    return true;
}

} // namespace vq::shell
