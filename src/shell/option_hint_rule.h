#pragma once
// Which option row explains itself: the hint of the row under the mouse becomes its table's
// hint, which the window shows in the status bar.

#include "shell/option_model.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <map>

namespace vq::shell {

/// The pause before a pop-up hint. Kept as the rule sets it; the tables show no pop-ups.
inline constexpr int kHintPauseNormal = 500;
inline constexpr int kHintPauseQuick = 1;

/// Main thread. Each table keeps its own hint and last mouse position (both empty and 0, 0 at
/// first); one "Show Hints" item switches the hints of every table.
class OptionHintRule
{
public:
    using Lookup = std::function<QString(const QString &tagString)>;

    /// `gate` is the table holding "Show Hints"; `lookup` gives a TagString's hint text.
    OptionHintRule(const TwwDataInspector &gate, Lookup lookup);

    /// The mouse moved over `table`'s rows, at a point of its view. A new text is taken over
    /// only when the mouse really moved: an event repeated at the same point keeps the old one.
    /// Returns whether the table's hint changed.
    bool mouseMove(const TwwDataInspector &table, int x, int y);
    /// "Show Hints" changed. When it is off every hint is emptied; when on, the next move
    /// brings them back. Returns whether any hint changed.
    bool showHintsChanged();

    QString hint(const TwwDataInspector &table) const;
    QPoint lastPosition(const TwwDataInspector &table) const;
    int hintPause() const { return hintPause_; }

    /// Run where a shown or pending pop-up hint is to be cancelled; may be empty.
    std::function<void()> cancelPopup;

private:
    struct TableHint {
        QString text;
        QPoint last;
    };
    bool hintsOn() const;
    void cancel();

    const TwwDataInspector &gate_;
    Lookup lookup_;
    std::map<const TwwDataInspector *, TableHint> tables_;
    int hintPause_ = kHintPauseNormal;
};

} // namespace vq::shell
