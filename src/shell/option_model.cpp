#include "shell/option_model.h"

#include <QThread>

#include <mutex>
#include <shared_mutex>
#include <utility>


using vq::shell::EditorKind;
using vq::shell::EditorState;

namespace vq::shell {

QString lookupKey(const QString &tagString)
{
    QString key = tagString;
    for (QChar &c : key) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(static_cast<char16_t>(u - 32));
    }
    return key;
}

} // namespace vq::shell

namespace {

// The editor state that a committed text implies for the row's editor kind.
EditorState editorForText(EditorState state, const QString &text)
{
    using vq::shell::Convert;
    switch (state.kind) {
    case EditorKind::Spin:
        if (const auto v = Convert::toInt(text))
            state.value = *v;
        break;
    case EditorKind::Colour:
        if (const auto c = Convert::colourFromName(text))
            state.colour = *c;
        break;
    case EditorKind::Font:
        state.fontFamily = text;
        break;
    case EditorKind::Time:
        if (const auto t = Convert::toTime(text))
            state.time = *t;
        break;
    case EditorKind::Combo:
        state.text = text;
        state.itemIndex = static_cast<int>(state.comboItems.indexOf(text));
        break;
    case EditorKind::Chooser:
    case EditorKind::Edit:
    case EditorKind::Password:
        state.text = text;
        break;
    default:
        break;
    }
    return state;
}

bool sameEditorState(const EditorState &a, const EditorState &b)
{
    return a.value == b.value && a.minValue == b.minValue && a.maxValue == b.maxValue
           && a.increment == b.increment && a.maxLength == b.maxLength && a.comboItems == b.comboItems
           && a.itemIndex == b.itemIndex && a.readOnly == b.readOnly && a.text == b.text
           && a.colour == b.colour && a.fontFamily == b.fontFamily && a.time == b.time;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TwwInspectorItem

TwwInspectorItem::TwwInspectorItem(TwwDataInspector &table, TwwInspectorItem *parent, int index,
                                   const vq::shell::ItemInit &init)
    : table_(&table),
      parent_(parent),
      index_(index),
      caption_(init.caption),
      tagString_(init.tagString),
      handlerName_(init.handlerName),
      editorHandlerName_(init.editorHandlerName),
      editorName_(init.editor.componentName),
      kind_(init.editor.kind),
      tag_(init.tag),
      readOnly_(init.readOnly),
      disableDefaultEditor_(init.disableDefaultEditor),
      text_(init.text),
      pickList_(init.pickList),
      editor_(init.editor),
      visible_(init.visible),
      expanded_(init.expanded)
{
}

QString TwwInspectorItem::EditText() const
{
    std::shared_lock lock(table_->lock_);
    return text_;
}

void TwwInspectorItem::setEditText(const QString &text)
{
    table_->assertOwnerThread();
    {
        std::unique_lock lock(table_->lock_);
        if (text_ == text)
            return;
        text_ = text;
    }
    table_->notifyText(*this);
}

bool TwwInspectorItem::IsOptionOn() const
{
    std::shared_lock lock(table_->lock_);
    return !pickList_.items.isEmpty() && text_ == pickList_.items.first();
}

void TwwInspectorItem::SetOptionOn(bool on)
{
    QString text;
    {
        std::shared_lock lock(table_->lock_);
        if (pickList_.items.size() < 2)
            return;
        text = on ? pickList_.items.at(0) : pickList_.items.at(1);
    }
    setEditText(text);
}

vq::shell::PickList TwwInspectorItem::PickList() const
{
    std::shared_lock lock(table_->lock_);
    return pickList_;
}

void TwwInspectorItem::setPickList(const vq::shell::PickList &pickList)
{
    table_->assertOwnerThread();
    {
        std::unique_lock lock(table_->lock_);
        pickList_ = pickList;
    }
    table_->notifyText(*this);
}

bool TwwInspectorItem::Visible() const
{
    std::shared_lock lock(table_->lock_);
    return visible_;
}

void TwwInspectorItem::setVisible(bool visible)
{
    table_->assertOwnerThread();
    {
        std::unique_lock lock(table_->lock_);
        if (visible_ == visible)
            return;
        visible_ = visible;
    }
    table_->notifyLayout(*this);
}

bool TwwInspectorItem::Expanded() const
{
    std::shared_lock lock(table_->lock_);
    return expanded_;
}

void TwwInspectorItem::setExpanded(bool expanded)
{
    table_->assertOwnerThread();
    {
        std::unique_lock lock(table_->lock_);
        if (expanded_ == expanded)
            return;
        expanded_ = expanded;
    }
    table_->notifyLayout(*this);
}

TwwInspectorItem *TwwInspectorItem::NextItem(bool visibleOnly, bool expandedOnly) const
{
    std::shared_lock lock(table_->lock_);
    // Down into the children.
    if (!children_.empty() && (!expandedOnly || expanded_)) {
        for (TwwInspectorItem *c : children_) {
            if (!visibleOnly || c->visible_)
                return c;
        }
    }
    // Across to the next sibling, else up to the nearest ancestor's next sibling.
    const TwwInspectorItem *from = this;
    while (from) {
        const std::vector<TwwInspectorItem *> &siblings =
            from->parent_ ? from->parent_->children_ : table_->roots_;
        for (size_t i = static_cast<size_t>(from->index_) + 1; i < siblings.size(); ++i) {
            if (!visibleOnly || siblings[i]->visible_)
                return siblings[i];
        }
        from = from->parent_;
    }
    return nullptr;
}

EditorState TwwInspectorItem::editor() const
{
    std::shared_lock lock(table_->lock_);
    return editor_;
}

#define VQ_EDITOR_GETTER(type, name, member)                                                       \
    type TwwInspectorItem::name() const                                                            \
    {                                                                                              \
        std::shared_lock lock(table_->lock_);                                                      \
        return editor_.member;                                                                     \
    }

#define VQ_EDITOR_SETTER(type, name, member)                                                       \
    void TwwInspectorItem::name(type v)                                                            \
    {                                                                                              \
        table_->assertOwnerThread();                                                               \
        {                                                                                          \
            std::unique_lock lock(table_->lock_);                                                  \
            if (editor_.member == v)                                                               \
                return;                                                                            \
            editor_.member = v;                                                                    \
        }                                                                                          \
        table_->notifyText(*this);                                                                 \
    }

VQ_EDITOR_GETTER(double, spinValue, value)
VQ_EDITOR_SETTER(double, setSpinValue, value)
VQ_EDITOR_GETTER(std::uint32_t, colour, colour)
VQ_EDITOR_SETTER(std::uint32_t, setColour, colour)
VQ_EDITOR_GETTER(QString, fontFamily, fontFamily)
VQ_EDITOR_SETTER(const QString &, setFontFamily, fontFamily)
VQ_EDITOR_GETTER(QTime, time, time)
VQ_EDITOR_SETTER(const QTime &, setTime, time)
VQ_EDITOR_GETTER(QString, editorText, text)
VQ_EDITOR_SETTER(const QString &, setEditorText, text)
VQ_EDITOR_GETTER(QStringList, comboItems, comboItems)
VQ_EDITOR_SETTER(const QStringList &, setComboItems, comboItems)
VQ_EDITOR_GETTER(int, comboIndex, itemIndex)
VQ_EDITOR_SETTER(int, setComboIndex, itemIndex)
VQ_EDITOR_GETTER(bool, editorReadOnly, readOnly)
VQ_EDITOR_SETTER(bool, setEditorReadOnly, readOnly)

#undef VQ_EDITOR_GETTER
#undef VQ_EDITOR_SETTER

bool TwwInspectorItem::OnItemChanged(const QString &newValue)
{
    table_->assertOwnerThread();
    const auto it = table_->itemChanged_.constFind(this);
    if (it == table_->itemChanged_.cend())
        return false;
    const vq::shell::ItemChangedHandler handler = it.value();  // the handler may re-register
    handler(*table_, *this, newValue);
    return true;
}

bool TwwInspectorItem::OnEditorChanged()
{
    table_->assertOwnerThread();
    const auto it = table_->editorChanged_.constFind(this);
    if (it == table_->editorChanged_.cend())
        return false;
    const vq::shell::EditorChangedHandler handler = it.value();
    handler(*table_, *this);
    return true;
}

// ---------------------------------------------------------------------------------------------
// TwwDataInspector

TwwDataInspector::TwwDataInspector(QString name)
    : name_(std::move(name)), ownerThread_(QThread::currentThread())
{
}

TwwDataInspector::~TwwDataInspector()
{
    if (vq::shell::InspectorView *view = std::exchange(view_, nullptr))
        view->tableDestroyed();
}

void TwwDataInspector::assertOwnerThread() const
{
    Q_ASSERT_X(QThread::currentThread() == ownerThread_, "TwwDataInspector",
               "option values are written on the thread that built the table");
}

TwwInspectorItem *TwwDataInspector::addItem(TwwInspectorItem *parent, const vq::shell::ItemInit &init)
{
    assertOwnerThread();
    Q_ASSERT(!parent || &parent->table() == this);
    std::unique_lock lock(lock_);
    std::vector<TwwInspectorItem *> &siblings = parent ? parent->children_ : roots_;
    storage_.push_back(std::unique_ptr<TwwInspectorItem>(
        new TwwInspectorItem(*this, parent, static_cast<int>(siblings.size()), init)));
    TwwInspectorItem *item = storage_.back().get();
    siblings.push_back(item);
    // Built in depth-first order, the new item simply follows the last one; otherwise the order
    // and the first-match index are made again.
    bool appendsToOrder = !parent || order_.empty();
    for (const TwwInspectorItem *p = order_.empty() ? nullptr : order_.back(); p && parent; p = p->parent_) {
        if (p == parent) {
            appendsToOrder = true;
            break;
        }
    }
    if (appendsToOrder) {
        order_.push_back(item);
        const QString key = vq::shell::lookupKey(item->tagString_);
        if (!index_.contains(key))
            index_.insert(key, item);
    } else {
        rebuildIndex();
    }
    return item;
}

void TwwDataInspector::rebuildIndex()
{
    order_.clear();
    index_.clear();
    std::vector<TwwInspectorItem *> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        TwwInspectorItem *item = stack.back();
        stack.pop_back();
        order_.push_back(item);
        const QString key = vq::shell::lookupKey(item->tagString_);
        if (!index_.contains(key))
            index_.insert(key, item);
        stack.insert(stack.end(), item->children_.rbegin(), item->children_.rend());
    }
}

TwwInspectorItem *TwwDataInspector::FindItemByTagString(const QString &key) const
{
    const QString upper = vq::shell::lookupKey(key);
    std::shared_lock lock(lock_);
    return index_.value(upper, nullptr);
}

TwwInspectorItem *TwwDataInspector::FirstItem(bool visibleOnly) const
{
    std::shared_lock lock(lock_);
    for (TwwInspectorItem *item : roots_) {
        if (!visibleOnly || item->visible_)
            return item;
    }
    return nullptr;
}

TwwInspectorItem *TwwDataInspector::ItemAtPoint(int x, int y) const
{
    return view_ ? view_->itemAt(x, y) : nullptr;
}

void TwwDataInspector::SuspendRedraw()
{
    assertOwnerThread();
    if (!view_ || !view_->isShowing())
        return;
    if (suspendCount_++ == 0) {
        repaintAsked_ = false;
        view_->stopDrawing();
    }
}

void TwwDataInspector::ResumeRedraw(bool repaint)
{
    assertOwnerThread();
    // A suspension made while showing is always undone, even if the table was hidden since:
    // otherwise it would never draw again.
    if (!view_ || suspendCount_ == 0)
        return;
    repaintAsked_ = repaintAsked_ || repaint;
    if (--suspendCount_ == 0) {
        const bool asked = repaintAsked_;
        repaintAsked_ = false;
        view_->startDrawing(asked);
    }
}

bool TwwDataInspector::registerItemChanged(const QString &tagString, vq::shell::ItemChangedHandler handler)
{
    assertOwnerThread();
    TwwInspectorItem *item = FindItemByTagString(tagString);
    if (!item)
        return false;
    if (handler)
        itemChanged_.insert(item, std::move(handler));
    else
        itemChanged_.remove(item);
    return true;
}

bool TwwDataInspector::bind(EditorHandlers &handlers, const QString &tagString,
                            vq::shell::EditorChangedHandler handler)
{
    assertOwnerThread();
    TwwInspectorItem *item = FindItemByTagString(tagString);
    if (!item)
        return false;
    if (handler)
        handlers.insert(item, std::move(handler));
    else
        handlers.remove(item);
    return true;
}

bool TwwDataInspector::run(const EditorHandlers &handlers, const QString &tagString)
{
    assertOwnerThread();
    TwwInspectorItem *item = FindItemByTagString(tagString);
    if (!item)
        return false;
    const auto it = handlers.constFind(item);
    if (it == handlers.cend())
        return false;
    const vq::shell::EditorChangedHandler handler = it.value();  // the handler may re-register
    handler(*this, *item);
    return true;
}

bool TwwDataInspector::registerEditorChanged(const QString &tagString, vq::shell::EditorChangedHandler handler)
{
    return bind(editorChanged_, tagString, std::move(handler));
}

bool TwwDataInspector::registerCustomDlg(const QString &tagString, vq::shell::EditorChangedHandler handler)
{
    return bind(customDlg_, tagString, std::move(handler));
}

bool TwwDataInspector::registerDropDown(const QString &tagString, vq::shell::EditorChangedHandler handler)
{
    return bind(dropDown_, tagString, std::move(handler));
}

bool TwwDataInspector::registerCloseUp(const QString &tagString, vq::shell::EditorChangedHandler handler)
{
    return bind(closeUp_, tagString, std::move(handler));
}

bool TwwDataInspector::callCustomDlg(const QString &tagString) { return run(customDlg_, tagString); }
bool TwwDataInspector::callDropDown(const QString &tagString) { return run(dropDown_, tagString); }
bool TwwDataInspector::callCloseUp(const QString &tagString) { return run(closeUp_, tagString); }

bool TwwDataInspector::hasItemChanged(const QString &tagString) const
{
    TwwInspectorItem *item = FindItemByTagString(tagString);
    return item && itemChanged_.contains(item);
}

bool TwwDataInspector::hasEditorChanged(const QString &tagString) const
{
    TwwInspectorItem *item = FindItemByTagString(tagString);
    return item && editorChanged_.contains(item);
}

bool TwwDataInspector::callItemChanged(const QString &tagString, const QString &newValue)
{
    TwwInspectorItem *item = FindItemByTagString(tagString);
    return item && item->OnItemChanged(newValue);
}

bool TwwDataInspector::callEditorChanged(const QString &tagString)
{
    TwwInspectorItem *item = FindItemByTagString(tagString);
    return item && item->OnEditorChanged();
}

bool TwwDataInspector::editorChangedByUser(TwwInspectorItem &item, const EditorState &state)
{
    assertOwnerThread();
    {
        std::unique_lock lock(lock_);
        EditorState next = state;
        next.kind = item.editor_.kind;
        next.componentName = item.editor_.componentName;
        if (sameEditorState(item.editor_, next))
            return false;
        item.editor_ = std::move(next);
    }
    notifyText(item);
    item.OnEditorChanged();
    return true;
}

bool TwwDataInspector::commitFromUser(TwwInspectorItem &item, const QString &newText)
{
    assertOwnerThread();
    Q_ASSERT(&item.table() == this);
    bool editorChanged = false;
    bool textChanged = false;
    {
        std::unique_lock lock(lock_);
        const EditorState next = editorForText(item.editor_, newText);
        if (!sameEditorState(item.editor_, next)) {
            item.editor_ = next;
            editorChanged = true;
        }
        if (item.text_ != newText) {
            item.text_ = newText;
            textChanged = true;
        }
    }
    if (editorChanged || textChanged)
        notifyText(item);
    if (editorChanged)
        item.OnEditorChanged();
    if (textChanged) {
        item.OnItemChanged(newText);
        if (tableItemChanged_)
            tableItemChanged_(*this, item, newText);
    }
    return textChanged;
}

void TwwDataInspector::notifyText(TwwInspectorItem &item)
{
    if (view_)
        view_->textChanged(item);
}

void TwwDataInspector::notifyLayout(TwwInspectorItem &item)
{
    if (view_)
        view_->layoutChanged(item);
}
