#include "shell/option_view.h"

#include "shell/convert.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QStatusTipEvent>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QToolTip>

#include <climits>
#include <functional>
#include <cmath>

namespace vq::shell {

namespace {

// Set once the user changed an editor; an untouched editor commits nothing, so a value the
// editor cannot show (a spin text above its maximum, a text missing from a list) survives
// opening and closing the row.
constexpr char kTouched[] = "vqTouched";

bool touched(const QWidget *editor) { return editor->property(kTouched).toBool(); }
void setTouched(QWidget *editor, bool on) { editor->setProperty(kTouched, on); }

// A text with a "..." button that opens the program's chooser.
class ChooserEditor : public QWidget
{
public:
    explicit ChooserEditor(QWidget *parent) : QWidget(parent), edit(new QLineEdit(this)), button(new QToolButton(this))
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(edit, 1);
        button->setText(QStringLiteral("..."));
        button->setObjectName(QStringLiteral("chooserButton"));
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
        setFocusProxy(edit);
        setAutoFillBackground(true);
    }
    QLineEdit *edit;
    QToolButton *button;
};

// A combo that tells the table when its list drops down and when it has closed.
class OptionCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> dropping;
    std::function<void()> closed;

    void showPopup() override
    {
        if (dropping)
            dropping();
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (closed)
            closed();
    }
};

// Each family is listed in its own face, wider than the combo measures its list.
class OptionFontCombo : public QFontComboBox
{
public:
    using QFontComboBox::QFontComboBox;

    void showPopup() override
    {
        // The list's frame sizes the list to the combo; widen the frame itself.
        QAbstractItemView *list = view();
        int width = list->sizeHintForColumn(0) + list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth();
        if (auto *frame = qobject_cast<QFrame *>(list->parentWidget()))
            width += 2 * frame->frameWidth();
        list->parentWidget()->setMinimumWidth(width);
        QFontComboBox::showPopup();
    }
};

QIcon swatch(std::uint32_t colour)
{
    QPixmap pixmap(12, 12);
    if (colour == kColourNone) {
        pixmap.fill(Qt::transparent);
    } else {
        pixmap.fill(colourFromValue(colour));
    }
    return QIcon(pixmap);
}

// Refills a combo only when its entries differ, so a pick in progress keeps its list.
void setEntries(QComboBox *combo, const QStringList &entries)
{
    QStringList current;
    for (int i = 0; i < combo->count(); ++i)
        current << combo->itemText(i);
    if (current == entries)
        return;
    combo->clear();
    combo->addItems(entries);
}

QString spinText(double value)
{
    return QString::number(static_cast<long long>(std::trunc(value)));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OptionDelegate

OptionDelegate::OptionDelegate(OptionTreeView &view) : QStyledItemDelegate(&view), view_(view)
{
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget *editor) {
        if (current_ == editor)
            current_ = nullptr;
    });
}

void OptionDelegate::editorChanged(QWidget *editor, TwwInspectorItem &item, const EditorState &state) const
{
    setTouched(editor, true);
    item.table().editorChangedByUser(item, state);
}

void OptionDelegate::commitNow(QWidget *editor, TwwInspectorItem &item, const QString &text) const
{
    setTouched(editor, false);
    if (OptionTreeModel *model = view_.optionModel())
        model->setData(model->indexOf(item, OptionTreeModel::ValueColumn), text, Qt::EditRole);
}

void OptionDelegate::openChooser(QWidget *editor, TwwInspectorItem &item) const
{
    TwwDataInspector &table = item.table();
    const QString tag = item.TagString();
    auto *self = const_cast<OptionDelegate *>(this);
    // What was typed counts first; the chooser then sees and replaces the stored text.
    Q_EMIT self->commitData(editor);
    Q_EMIT self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    table.callCustomDlg(tag);
}

QWidget *OptionDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    TwwInspectorItem *item = OptionTreeModel::itemAt(index);
    if (!item || index.column() != OptionTreeModel::ValueColumn || !OptionTreeModel::opensEditor(*item))
        return nullptr;
    const EditorState state = item->editor();
    QWidget *editor = nullptr;

    switch (item->editorKind()) {
    case EditorKind::Spin: {
        auto *spin = new QSpinBox(parent);
        const bool bounded = state.minValue != 0.0 || state.maxValue != 0.0;
        spin->setRange(bounded ? static_cast<int>(state.minValue) : INT_MIN,
                       bounded ? static_cast<int>(state.maxValue) : INT_MAX);
        spin->setSingleStep(std::max(1, static_cast<int>(state.increment)));
        if (state.maxLength > 0)
            spin->findChild<QLineEdit *>()->setMaxLength(state.maxLength);
        connect(spin, &QSpinBox::valueChanged, this, [this, spin, item](int value) {
            EditorState next = item->editor();
            next.value = value;
            editorChanged(spin, *item, next);
        });
        editor = spin;
        break;
    }
    case EditorKind::Pick:
    case EditorKind::Combo:
    case EditorKind::Colour: {
        auto *combo = new OptionCombo(parent);
        const EditorKind kind = item->editorKind();
        combo->dropping = [combo, item] {
            item->table().callDropDown(item->TagString());
            const QSignalBlocker blocker(combo);
            const QString text = combo->currentText();
            if (item->editorKind() == EditorKind::Combo)
                setEntries(combo, item->comboItems());
            else if (item->editorKind() == EditorKind::Pick)
                setEntries(combo, item->PickList().items);
            combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
        };
        // After the list has closed, once a pick made in it has been committed.
        // The list may also close while the view is being destroyed: hold only a QObject guard.
        combo->closed = [this, guard = QPointer<QObject>(const_cast<OptionDelegate *>(this)),
                         tag = item->TagString()] {
            if (!guard)
                return;
            QMetaObject::invokeMethod(
                guard.data(),
                [this, guard, tag] {
                    if (guard && view_.table())
                        view_.table()->callCloseUp(tag);
                },
                Qt::QueuedConnection);
        };
        const bool typing = kind == EditorKind::Pick ? item->PickList().style == PickStyle::Simple
                                                     : kind == EditorKind::Combo && !state.readOnly;
        combo->setEditable(typing);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setMaxVisibleItems(8);
        if (typing) {
            // Every key reaches the editor's handler; the text is kept when the row is left.
            connect(combo, &QComboBox::editTextChanged, this, [this, combo, item](const QString &text) {
                EditorState next = item->editor();
                next.text = text;
                next.itemIndex = combo->findText(text, Qt::MatchExactly);
                editorChanged(combo, *item, next);
            });
        } else {
            // A choice from the list is complete at once.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, item](int i) {
                if (i >= 0)
                    commitNow(combo, *item, combo->itemText(i));
            });
        }
        editor = combo;
        break;
    }
    case EditorKind::Time: {
        auto *timeEdit = new QTimeEdit(parent);
        timeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));  // the stored text stays "9:00:00"
        connect(timeEdit, &QTimeEdit::timeChanged, this, [this, timeEdit, item](QTime time) {
            EditorState next = item->editor();
            next.time = time;
            editorChanged(timeEdit, *item, next);
        });
        editor = timeEdit;
        break;
    }
    case EditorKind::Font: {
        auto *fonts = new OptionFontCombo(parent);
        // The combo drops its line edit only later; were it left to hold the focus the view gives
        // the new editor, its deletion would take the focus away and close the row at once.
        QLineEdit *ownEdit = fonts->lineEdit();
        fonts->setEditable(false);
        fonts->setFocusProxy(nullptr);
        delete ownEdit;
        connect(fonts, &QFontComboBox::currentFontChanged, this, [this, fonts, item](const QFont &font) {
            commitNow(fonts, *item, font.family());
        });
        editor = fonts;
        break;
    }
    case EditorKind::Chooser: {
        auto *chooser = new ChooserEditor(parent);
        chooser->edit->setReadOnly(state.readOnly);
        connect(chooser->edit, &QLineEdit::textEdited, this, [this, chooser, item](const QString &text) {
            EditorState next = item->editor();
            next.text = text;
            editorChanged(chooser, *item, next);
        });
        connect(chooser->button, &QToolButton::clicked, this,
                [this, chooser, item] { openChooser(chooser, *item); });
        editor = chooser;
        break;
    }
    case EditorKind::Password:
    case EditorKind::Edit:
    case EditorKind::Text: {
        auto *line = new QLineEdit(parent);
        if (item->editorKind() == EditorKind::Password) {
            line->setEchoMode(QLineEdit::Password);  // also refuses to copy the text out
            line->setContextMenuPolicy(Qt::NoContextMenu);
        }
        if (item->editorKind() != EditorKind::Text) {
            connect(line, &QLineEdit::textEdited, this, [this, line, item](const QString &text) {
                EditorState next = item->editor();
                next.text = text;
                editorChanged(line, *item, next);
            });
        } else {
            connect(line, &QLineEdit::textEdited, this, [line] { setTouched(line, true); });
        }
        editor = line;
        break;
    }
    default:
        return nullptr;
    }
    editor->setObjectName(item->editorName().isEmpty() ? QStringLiteral("inplaceEditor") : item->editorName());
    editor->setAutoFillBackground(true);
    current_ = editor;
    return editor;
}

void OptionDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    TwwInspectorItem *item = OptionTreeModel::itemAt(index);
    if (!item || touched(editor))
        return;
    const QSignalBlocker blocker(editor);
    const EditorState state = item->editor();
    const QString text = item->EditText();

    switch (item->editorKind()) {
    case EditorKind::Spin:
        static_cast<QSpinBox *>(editor)->setValue(static_cast<int>(std::trunc(state.value)));
        break;
    case EditorKind::Pick: {
        auto *combo = static_cast<QComboBox *>(editor);
        setEntries(combo, item->PickList().items);
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
        if (combo->isEditable())
            combo->setEditText(text);
        break;
    }
    case EditorKind::Combo: {
        auto *combo = static_cast<QComboBox *>(editor);
        setEntries(combo, state.comboItems);
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
        if (combo->isEditable())
            combo->setEditText(text);
        break;
    }
    case EditorKind::Colour: {
        auto *combo = static_cast<QComboBox *>(editor);
        if (combo->count() == 0) {
            for (const QString &name : Convert::colourNames())
                combo->addItem(swatch(Convert::colourFromName(name).value_or(kColourNone)), name);
        }
        const std::optional<QString> name = Convert::colourName(state.colour);
        combo->setCurrentIndex(name ? combo->findText(*name) : -1);
        break;
    }
    case EditorKind::Time:
        static_cast<QTimeEdit *>(editor)->setTime(state.time.isValid() ? state.time : QTime(0, 0));
        break;
    case EditorKind::Font:
        // The combo may show a substitute family; only a user's pick is written back.
        static_cast<QFontComboBox *>(editor)->setCurrentFont(QFont(state.fontFamily));
        break;
    case EditorKind::Chooser:
        static_cast<ChooserEditor *>(editor)->edit->setText(text);
        break;
    default:
        static_cast<QLineEdit *>(editor)->setText(text);
        break;
    }
}

void OptionDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    TwwInspectorItem *item = OptionTreeModel::itemAt(index);
    if (!item || !touched(editor))
        return;
    QString text;
    switch (item->editorKind()) {
    case EditorKind::Spin: {
        auto *spin = static_cast<QSpinBox *>(editor);
        spin->interpretText();
        text = spinText(spin->value());
        break;
    }
    case EditorKind::Pick:
    case EditorKind::Combo:
    case EditorKind::Colour:
        text = static_cast<QComboBox *>(editor)->currentText();
        break;
    case EditorKind::Time:
        text = Convert::fromTime(static_cast<QTimeEdit *>(editor)->time());
        break;
    case EditorKind::Font:
        text = static_cast<QFontComboBox *>(editor)->currentFont().family();
        break;
    case EditorKind::Chooser:
        text = static_cast<ChooserEditor *>(editor)->edit->text();
        break;
    default:
        text = static_cast<QLineEdit *>(editor)->text();
        break;
    }
    setTouched(editor, false);
    model->setData(index, text, Qt::EditRole);
}

void OptionDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                          const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}

bool OptionDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    TwwInspectorItem *item = OptionTreeModel::itemAt(index);
    if (!item || index.column() != OptionTreeModel::ValueColumn || item->editorKind() != EditorKind::Check
        || item->ReadOnly())
        return QStyledItemDelegate::editorEvent(event, model, option, index);

    bool toggle = false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return option.rect.contains(static_cast<QMouseEvent *>(event)->position().toPoint());
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        toggle = key == Qt::Key_Space || key == Qt::Key_Select;
        break;
    }
    default:
        return false;
    }
    if (!toggle)
        return false;
    model->setData(index, item->IsOptionOn() ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
}

QString OptionDelegate::cutText(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TwwInspectorItem *item = OptionTreeModel::itemAt(index);
    if (!item || (index.column() == OptionTreeModel::ValueColumn && item->editorKind() == EditorKind::Password))
        return {};
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (cell.text.isEmpty())
        return {};
    const QWidget *widget = cell.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return cell.fontMetrics.horizontalAdvance(cell.text) > textRect.width() - 2 * margin ? cell.text : QString();
}

QSize OptionDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), 20};
}

void OptionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    const TwwInspectorItem *item = OptionTreeModel::itemAt(index);
    if (!item)
        return;
    const QRect r = option.rect;
    const int left = r.x();
    const int top = r.y();
    const int right = r.x() + r.width();  // exclusive, as the lines are measured
    const int bottom = r.y() + r.height() - 1;
    const bool rootRow = item->Tag() == -1;

    painter->save();
    painter->setPen(QPen(QColor(Qt::white), 1, Qt::DotLine));
    painter->drawLine(left, bottom, right - 1, bottom);
    if (index.column() == OptionTreeModel::ValueColumn) {
        if ((option.state & QStyle::State_Selected) && !(rootRow && item->EditText().isEmpty())) {
            painter->setPen(QPen(colourFromValue(kColourBtnShadow), 1));
            painter->drawLine(left - 1, bottom, right - 1, bottom);
        }
        if (rootRow) {
            painter->setPen(QPen(QColor(Qt::black), 1));
            painter->drawLine(left - 1, top, right - 1, top);
        }
    } else {
        if (rootRow) {
            painter->setPen(QPen(QColor(Qt::black), 1));
            painter->drawLine(left + 1, top, right - 1, top);
        }
        painter->fillRect(QRect(right - 3, top, 3, r.height()), colourFromValue(0xFBDDB5));
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------
// OptionTreeView

OptionTreeView::OptionTreeView(TwwDataInspector &table, OptionViewLook look, QWidget *parent)
    : QTreeView(parent), table_(&table), model_(new OptionTreeModel(table, this)), delegate_(new OptionDelegate(*this))
{
    setObjectName(table.name() + QStringLiteral("View"));
    setModel(model_);
    setItemDelegate(delegate_);
    setUniformRowHeights(true);
    setIndentation(19);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);

    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, colourFromValue(look.background));
    pal.setColor(QPalette::Window, colourFromValue(look.background));
    pal.setColor(QPalette::AlternateBase, colourFromValue(0xFFFBF0));
    // The selected row stands out in the inactive group too: the focus is often elsewhere (an
    // open editor, the live picture) while the user looks for the row just clicked.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Highlight, colourFromValue(kSelectedRowColour));
        pal.setColor(group, QPalette::HighlightedText, QColor(Qt::black));
    }
    setPalette(pal);

    header()->setMinimumSectionSize(20);
    header()->resizeSection(OptionTreeModel::CaptionColumn, look.captionWidth);
    // The value column takes what the caption leaves: a stretched last section keeps at least
    // its default 100 pixels, which scrolls the table sideways in the 230-pixel panel.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(OptionTreeModel::ValueColumn, QHeaderView::Stretch);
    header()->setFixedHeight(20);
    header()->setStyleSheet(QStringLiteral("QHeaderView::section { background: white; border: none; }"));

    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (TwwInspectorItem *item = itemOf(index); item && !syncing_)
            item->setExpanded(true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (TwwInspectorItem *item = itemOf(index); item && !syncing_)
            item->setExpanded(false);
    });

    for (const TwwInspectorItem *item : table.allItems())
        syncRow(*item);
    table.attachView(this);
}

OptionTreeView::~OptionTreeView()
{
    if (table_ && table_->view() == this)
        table_->attachView(nullptr);
}

void OptionTreeView::tableDestroyed()
{
    table_ = nullptr;
    setModel(nullptr);
    delete model_;
    model_ = nullptr;
}

QModelIndex OptionTreeView::indexOf(const TwwInspectorItem &item, int column) const
{
    return model_ ? model_->indexOf(item, column) : QModelIndex();
}

void OptionTreeView::syncRow(const TwwInspectorItem &item)
{
    if (!model_)
        return;
    const QModelIndex index = indexOf(item);
    const QScopedValueRollback<bool> guard(syncing_, true);
    setRowHidden(item.index(), index.parent(), !item.Visible());
    // Leaf rows keep their flag in the model only.
    if (item.childCount() > 0 && isExpanded(index) != item.Expanded())
        setExpanded(index, item.Expanded());
}

void OptionTreeView::scrollItemToTop(const TwwInspectorItem &item)
{
    scrollTo(indexOf(item), QAbstractItemView::PositionAtTop);
}

void OptionTreeView::scrollRowAboveToTop(const TwwInspectorItem &item)
{
    const QModelIndex index = indexOf(item);
    scrollTo(index.row() > 0 ? index.siblingAtRow(index.row() - 1) : index, QAbstractItemView::PositionAtTop);
}

QWidget *OptionTreeView::openEditor(const TwwInspectorItem &item)
{
    const QModelIndex index = indexOf(item, OptionTreeModel::ValueColumn);
    if (!(index.flags() & Qt::ItemIsEditable))
        return nullptr;
    setCurrentIndex(index);
    if (!currentEditor())
        edit(index);
    return currentEditor();
}

void OptionTreeView::closeCurrentEditor(bool commit)
{
    QWidget *editor = currentEditor();
    if (!editor)
        return;
    if (commit)
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void OptionTreeView::showHint(const QString &hint)
{
    if (hint == statusTip())
        return;
    setStatusTip(hint);
    QStatusTipEvent tip(hint);
    QCoreApplication::sendEvent(this, &tip);
}

void OptionTreeView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    Q_EMIT mouseMoved(at.x(), at.y());
    QTreeView::mouseMoveEvent(event);
}

bool OptionTreeView::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    const QString text = index.isValid() ? delegate_->cutText(option, index) : QString();
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), text, viewport(), option.rect);
    return true;
}

void OptionTreeView::textChanged(TwwInspectorItem &item)
{
    if (model_)
        model_->itemTextChanged(item);
}

void OptionTreeView::layoutChanged(TwwInspectorItem &item) { syncRow(item); }

void OptionTreeView::stopDrawing() { setUpdatesEnabled(false); }

void OptionTreeView::startDrawing(bool repaint)
{
    setUpdatesEnabled(true);
    if (repaint)
        viewport()->update();
}

TwwInspectorItem *OptionTreeView::itemAt(int x, int y) const { return itemOf(indexAt(QPoint(x, y))); }

} // namespace vq::shell
