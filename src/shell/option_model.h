#pragma once
// The option table model: a tree of named items whose values are texts, found by TagString.
// Widget-free. Every subsystem reads options through it at each use; the picture server reads
// it from its connection threads.
//
// Threads: every getter may be called from any thread; it takes the table's read lock and
// returns a copy. Every setter, the walks' structure, the handler registration and the redraw
// calls belong to the thread that built the table (the main thread). No handler and no view
// notification runs while the lock is held.

#include "shell/convert.h"

#include <QHash>
#include <shared_mutex>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TwwDataInspector;
class TwwInspectorItem;

namespace vq::shell {

/// The editor a row shows in its value cell.
enum class EditorKind {
    None,      ///< no editor at all (group rows, the hidden layout items)
    Text,      ///< the table's own in-place text editor
    Check,     ///< a two-choice pick list drawn as a check box
    Pick,      ///< the table's drop-down pick list
    Spin,      ///< `TwwDBSpinEdit`
    Combo,     ///< `TwwDBComboBox`
    Chooser,   ///< `TwwDBComboDlg`: a text with a "..." button that opens the program's chooser
    Edit,      ///< `TwwDBEdit` (plain)
    Password,  ///< `TwwDBEdit` with a password character
    Time,      ///< `TwwDBDateTimePicker`
    Font,      ///< `TfcFontCombo`
    Colour,    ///< `TfcColorCombo`
};

/// A pick list style: only the listed texts, or free text with the list as suggestions.
enum class PickStyle { List, Simple };

struct PickList {
    QStringList items;
    bool displayAsCheckbox = false;
    PickStyle style = PickStyle::List;
};

/// State of a row's editor control, kept in the model so handlers run without widgets.
/// Only the members of the row's kind mean anything.
struct EditorState {
    EditorKind kind = EditorKind::None;
    QString componentName;   ///< the control's object name, e.g. "wwDBSpinEditJPEGQuality"
    // Spin
    double value = 0.0;      ///< `TwwDBSpinEdit::Value`
    double minValue = 0.0;
    double maxValue = 0.0;
    double increment = 1.0;
    int maxLength = 0;       ///< 0: no limit
    // Combo
    QStringList comboItems;
    int itemIndex = -1;
    bool readOnly = false;   ///< typing into the editor is blocked
    // Chooser, Edit, Password, Combo
    QString text;
    // Colour (0x00BBGGRR, red in the low byte), Font, Time
    std::uint32_t colour = kColourNone;
    QString fontFamily;
    QTime time;
};

/// Everything a row is made of when the table is built.
struct ItemInit {
    QString caption;
    QString tagString;
    QString text;                 ///< default value
    PickList pickList;
    EditorState editor;           ///< kind None: no editor control
    bool visible = true;
    bool expanded = false;
    bool readOnly = false;
    int tag = 0;                  ///< -1 on the root group rows
    bool disableDefaultEditor = false;
    QString handlerName;          ///< the item-changed handler's form name, for diagnostics
    QString editorHandlerName;    ///< the editor's change or chooser handler's form name
};

/// Run when the user commits a new value, or when code calls the handler: (table, item, text).
using ItemChangedHandler = std::function<void(TwwDataInspector &, TwwInspectorItem &, const QString &)>;
/// Run when the row's editor control reports a change (user edit, or a direct call by code).
using EditorChangedHandler = std::function<void(TwwDataInspector &, TwwInspectorItem &)>;

/// What the model tells an attached view. All calls on the main thread, outside the lock.
class InspectorView
{
public:
    virtual ~InspectorView() = default;
    virtual bool isShowing() const = 0;
    virtual void textChanged(TwwInspectorItem &item) = 0;      ///< value or editor state changed
    virtual void layoutChanged(TwwInspectorItem &item) = 0;    ///< visibility or expanded state changed
    virtual void stopDrawing() = 0;
    virtual void startDrawing(bool repaint) = 0;
    virtual TwwInspectorItem *itemAt(int x, int y) const = 0;  ///< row under a viewport point
    /// The table is being destroyed; the view must drop every pointer into it.
    virtual void tableDestroyed() {}
};

} // namespace vq::shell

/// One option item. Its address is stable for the life of its table.
class TwwInspectorItem
{
public:
    TwwInspectorItem(const TwwInspectorItem &) = delete;
    TwwInspectorItem &operator=(const TwwInspectorItem &) = delete;

    // Fixed at construction: readable from any thread without the lock.
    const QString &Caption() const { return caption_; }
    const QString &TagString() const { return tagString_; }
    int Tag() const { return tag_; }
    bool ReadOnly() const { return readOnly_; }
    bool DisableDefaultEditor() const { return disableDefaultEditor_; }
    const QString &handlerName() const { return handlerName_; }
    const QString &editorHandlerName() const { return editorHandlerName_; }
    vq::shell::EditorKind editorKind() const { return kind_; }
    const QString &editorName() const { return editorName_; }

    TwwDataInspector &table() const { return *table_; }
    TwwInspectorItem *parent() const { return parent_; }
    int index() const { return index_; }  ///< position among its siblings
    int childCount() const { return static_cast<int>(children_.size()); }
    TwwInspectorItem *child(int i) const { return children_.at(static_cast<size_t>(i)); }
    const std::vector<TwwInspectorItem *> &Items() const { return children_; }

    /// The value text. Any thread.
    QString EditText() const;
    /// Stores the text when it differs. Raises no item-changed event. Main thread.
    void setEditText(const QString &text);

    /// True when the pick list has an entry and the text equals the first one exactly. Any thread.
    bool IsOptionOn() const;
    /// With two or more entries: the text becomes the first (on) or second (off). Main thread.
    void SetOptionOn(bool on);

    vq::shell::PickList PickList() const;
    void setPickList(const vq::shell::PickList &pickList);

    bool Visible() const;
    void setVisible(bool visible);
    bool Expanded() const;
    void setExpanded(bool expanded);

    /// Depth-first successor: first child (only when expanded, if asked), else the next sibling,
    /// else the next sibling of the nearest ancestor that has one; null at the end. With
    /// visibleOnly, hidden items and everything under them are skipped.
    TwwInspectorItem *NextItem(bool visibleOnly, bool expandedOnly) const;

    // Editor state. Getters: any thread. Setters: main thread, raise nothing.
    vq::shell::EditorState editor() const;
    double spinValue() const;                     ///< `TwwDBSpinEdit::Value`
    void setSpinValue(double value);
    std::uint32_t colour() const;                 ///< `TfcColorCombo::SelectedColor`
    void setColour(std::uint32_t colour);
    QString fontFamily() const;
    void setFontFamily(const QString &family);
    QTime time() const;
    void setTime(const QTime &time);
    QString editorText() const;                   ///< the edit text of a combo, chooser or edit
    void setEditorText(const QString &text);
    QStringList comboItems() const;
    void setComboItems(const QStringList &items);
    int comboIndex() const;
    void setComboIndex(int index);
    bool editorReadOnly() const;
    void setEditorReadOnly(bool readOnly);

    /// Runs this item's item-changed handler with the text (code passes "0"). False when none
    /// is registered. Main thread.
    bool OnItemChanged(const QString &newValue = QStringLiteral("0"));
    /// Runs this item's editor-change handler. False when none is registered. Main thread.
    bool OnEditorChanged();

private:
    friend class TwwDataInspector;
    TwwInspectorItem(TwwDataInspector &table, TwwInspectorItem *parent, int index,
                     const vq::shell::ItemInit &init);

    TwwDataInspector *table_;
    TwwInspectorItem *parent_;
    int index_;
    std::vector<TwwInspectorItem *> children_;
    const QString caption_;
    const QString tagString_;
    const QString handlerName_;
    const QString editorHandlerName_;
    const QString editorName_;
    const vq::shell::EditorKind kind_;
    const int tag_;
    const bool readOnly_;
    const bool disableDefaultEditor_;
    // Guarded by the table's lock.
    QString text_;
    vq::shell::PickList pickList_;
    vq::shell::EditorState editor_;
    bool visible_;
    bool expanded_;
};

/// One option table (`InspectorOptions`, `InspectorImageEffects`).
class TwwDataInspector
{
public:
    explicit TwwDataInspector(QString name);
    ~TwwDataInspector();
    TwwDataInspector(const TwwDataInspector &) = delete;
    TwwDataInspector &operator=(const TwwDataInspector &) = delete;

    const QString &name() const { return name_; }

    /// Builds the tree: adds an item as the last child of parent (null: a top-level item).
    /// Main thread, before the table is shared with other threads.
    TwwInspectorItem *addItem(TwwInspectorItem *parent, const vq::shell::ItemInit &init);

    /// First item whose TagString equals key, compared after ASCII upper-casing both; every item
    /// counts (hidden and collapsed too), and the first in depth-first order wins. Null when none.
    /// Any thread.
    TwwInspectorItem *FindItemByTagString(const QString &key) const;

    /// The first top-level item (the first visible one when asked); null for an empty table.
    TwwInspectorItem *FirstItem(bool visibleOnly) const;
    /// Every item in depth-first order (hidden and collapsed included).
    const std::vector<TwwInspectorItem *> &allItems() const { return order_; }
    int topLevelCount() const { return static_cast<int>(roots_.size()); }
    TwwInspectorItem *topLevelItem(int i) const { return roots_.at(static_cast<size_t>(i)); }

    /// Row under a point of the attached view; null without a view or row.
    TwwInspectorItem *ItemAtPoint(int x, int y) const;

    /// Nesting count, acting only while the attached view is showing: the first suspension
    /// stops drawing; the resumption that brings the count to zero starts it again and repaints
    /// when any resumption asked for it (also when the view was hidden in between). Main thread.
    void SuspendRedraw();
    void ResumeRedraw(bool repaint);
    int redrawSuspendCount() const { return suspendCount_; }

    // Handlers bound by TagString (looked up like FindItemByTagString). False when the table has
    // no such item. Registering again replaces the handler; an empty function removes it.
    // Registering, asking and calling: main thread.
    bool registerItemChanged(const QString &tagString, vq::shell::ItemChangedHandler handler);
    bool registerEditorChanged(const QString &tagString, vq::shell::EditorChangedHandler handler);
    /// The "..." button of a chooser row: opens the program's chooser for the item.
    bool registerCustomDlg(const QString &tagString, vq::shell::EditorChangedHandler handler);
    bool callCustomDlg(const QString &tagString);
    /// A combo editor's list is about to drop down (the handler may refill its entries), and
    /// its list has closed again, after any pick has been committed.
    bool registerDropDown(const QString &tagString, vq::shell::EditorChangedHandler handler);
    bool registerCloseUp(const QString &tagString, vq::shell::EditorChangedHandler handler);
    bool callDropDown(const QString &tagString);
    bool callCloseUp(const QString &tagString);
    bool hasItemChanged(const QString &tagString) const;
    bool hasEditorChanged(const QString &tagString) const;
    /// Runs the item-changed handler of the item with this TagString. False when none.
    bool callItemChanged(const QString &tagString, const QString &newValue = QStringLiteral("0"));
    /// Runs the editor-change handler of the item with this TagString. False when none.
    bool callEditorChanged(const QString &tagString);
    /// The table's own item-changed event, run after the item's. The program leaves it unset.
    void setOnItemChanged(vq::shell::ItemChangedHandler handler) { tableItemChanged_ = std::move(handler); }

    /// A user commit of a value in the view: the editor state follows the text (spin value,
    /// colour, font, time, edit text); when the editor's state changed its editor-change handler
    /// runs; when the text changed it is stored and the item-changed event runs once with it.
    /// The only path that raises item-changed by itself. Returns whether the text changed.
    /// Main thread.
    bool commitFromUser(TwwInspectorItem &item, const QString &newText);
    /// A user edit of an editor control that changes its state (a spin step, a colour chosen)
    /// before any commit: stores it and runs the editor-change handler when it changed.
    bool editorChangedByUser(TwwInspectorItem &item, const vq::shell::EditorState &state);

    /// Attaches the view that shows this table (null detaches). Main thread.
    void attachView(vq::shell::InspectorView *view) { view_ = view; }
    vq::shell::InspectorView *view() const { return view_; }

private:
    friend class TwwInspectorItem;
    void assertOwnerThread() const;
    void notifyText(TwwInspectorItem &item);
    void notifyLayout(TwwInspectorItem &item);
    void rebuildIndex();

    const QString name_;
    mutable std::shared_mutex lock_; // a standard lock, so ThreadSanitizer sees the readers
    std::vector<std::unique_ptr<TwwInspectorItem>> storage_;
    std::vector<TwwInspectorItem *> roots_;
    std::vector<TwwInspectorItem *> order_;          // depth-first
    QHash<QString, TwwInspectorItem *> index_;    // ASCII-upper TagString -> first item
    QHash<TwwInspectorItem *, vq::shell::ItemChangedHandler> itemChanged_;
    QHash<TwwInspectorItem *, vq::shell::EditorChangedHandler> editorChanged_;
    QHash<TwwInspectorItem *, vq::shell::EditorChangedHandler> customDlg_;
    QHash<TwwInspectorItem *, vq::shell::EditorChangedHandler> dropDown_;
    QHash<TwwInspectorItem *, vq::shell::EditorChangedHandler> closeUp_;
    using EditorHandlers = QHash<TwwInspectorItem *, vq::shell::EditorChangedHandler>;
    bool bind(EditorHandlers &handlers, const QString &tagString, vq::shell::EditorChangedHandler handler);
    bool run(const EditorHandlers &handlers, const QString &tagString);
    vq::shell::ItemChangedHandler tableItemChanged_;
    vq::shell::InspectorView *view_ = nullptr;
    int suspendCount_ = 0;
    bool repaintAsked_ = false;
    const void *ownerThread_;
};

namespace vq::shell {

/// ASCII upper case of a key, as the lookup compares it.
QString lookupKey(const QString &tagString);

} // namespace vq::shell
