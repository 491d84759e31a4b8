#pragma once
// The one-sentence explanation of every option row, shown in the status bar while the mouse
// moves over the row. Both tables share the effect rows' texts.

#include <QString>

#include <span>

namespace vq::forms {

struct OptionHintEntry {
    const char *tagString;
    const char *text;
};

/// Every entry in table order. The hidden layout rows have none.
std::span<const OptionHintEntry> optionHintTable();

/// The hint of a TagString, compared exactly (case and blanks count); empty when there is none.
/// Any thread.
QString optionHint(const QString &tagString);

} // namespace vq::forms
