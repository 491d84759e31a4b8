#pragma once
// Both option trees as data: one row per item in depth-first order, with the item's caption,
// key, default, choices, editor and flags as the form describes them.

#include "shell/option_model.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vq::forms {

struct OptionRow {
    int depth = 0;  ///< 0 for the root group rows
    QString caption;
    QString tagString;
    QString text;   ///< default value
    vq::shell::EditorKind kind = vq::shell::EditorKind::Text;
    QStringList pickList;
    bool displayAsCheckbox = false;
    vq::shell::PickStyle pickStyle = vq::shell::PickStyle::List;
    // Spin range; minValue == maxValue == 0 means no bounds.
    double minValue = 0.0;
    double maxValue = 0.0;
    double increment = 1.0;
    int maxLength = 0;
    std::optional<double> initialSpinValue;  ///< when the editor starts apart from the text
    QStringList comboItems;
    QString editorName;          ///< component name of the row's editor control
    QString itemHandler;         ///< the item-changed handler's form name, empty when none
    QString editorHandler;       ///< the editor's change or chooser handler, empty when none
    bool hidden = false;
    bool readOnly = false;
    bool expanded = false;
    bool root = false;           ///< Tag -1
    bool disableDefaultEditor = false;
    bool noTyping = false;       ///< typed characters are discarded by the editor

    bool bounded() const { return minValue != 0.0 || maxValue != 0.0; }
    vq::shell::ItemInit toInit() const;
};

/// The 181 rows of `InspectorOptions`.
const std::vector<OptionRow> &inspectorOptionsRows();
/// The 34 rows of `InspectorImageEffects`.
const std::vector<OptionRow> &inspectorImageEffectsRows();

/// Adds the rows to an empty table, each under the nearest earlier row one level up.
void fillTable(TwwDataInspector &table, const std::vector<OptionRow> &rows);

/// The two tables with their form defaults. Main thread.
std::unique_ptr<TwwDataInspector> makeInspectorOptions();
std::unique_ptr<TwwDataInspector> makeInspectorImageEffects();

/// The format presets of both caption format editors.
const QStringList &captionFormatPresets();
/// The names of the "Charset" editor, in the editor's order.
const QStringList &charsetNames();

} // namespace vq::forms
