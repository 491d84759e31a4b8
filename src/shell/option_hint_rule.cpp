#include "shell/option_hint_rule.h"

namespace vq::shell {

OptionHintRule::OptionHintRule(const TwwDataInspector &gate, Lookup lookup)
    : gate_(gate), lookup_(std::move(lookup))
{
}

bool OptionHintRule::hintsOn() const
{
    const TwwInspectorItem *item = gate_.FindItemByTagString(QStringLiteral("Show Hints"));
    return item && item->IsOptionOn();
}

void OptionHintRule::cancel()
{
    if (cancelPopup)
        cancelPopup();
}

bool OptionHintRule::mouseMove(const TwwDataInspector &table, int x, int y)
{
    if (!hintsOn())
        return false;
    const TwwInspectorItem *item = table.ItemAtPoint(x, y);
    if (!item)
        return false;
    const QString text = lookup_ ? lookup_(item->TagString()) : QString();
    TableHint &state = tables_[&table];
    if (text.isEmpty()) {
        const bool changed = !state.text.isEmpty();
        state.text.clear();
        cancel();
        hintPause_ = kHintPauseNormal;
        return changed;
    }
    if (text == state.text)
        return false;
    const QPoint at(x, y);
    bool changed = false;
    if (at != state.last) {
        hintPause_ = kHintPauseQuick;
        cancel();
        state.text = text;
        changed = true;
    }
    state.last = at;
    return changed;
}

bool OptionHintRule::showHintsChanged()
{
    if (hintsOn())
        return false;
    bool changed = false;
    for (auto &[table, state] : tables_) {
        changed = changed || !state.text.isEmpty();
        state.text.clear();
    }
    cancel();
    return changed;
}

QString OptionHintRule::hint(const TwwDataInspector &table) const
{
    const auto it = tables_.find(&table);
    return it == tables_.end() ? QString() : it->second.text;
}

QPoint OptionHintRule::lastPosition(const TwwDataInspector &table) const
{
    const auto it = tables_.find(&table);
    return it == tables_.end() ? QPoint() : it->second.last;
}

} // namespace vq::shell
