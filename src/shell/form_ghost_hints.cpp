// Option hints: the row under the mouse explains itself in the status bar.
#include <QGuiApplication>
#include <QToolTip>

#include "forms/TFormGhost.h"
#include "forms/option_hints.h"
#include "shell/option_hint_rule.h"

void TFormGhost::bindHintHandlers()
{
    OptionHints = std::make_unique<vq::shell::OptionHintRule>(*InspectorOptions, &TFormGhost::OptionHint);
    OptionHints->cancelPopup = [] { QToolTip::hideText(); };
    connect(InspectorOptionsView, &vq::shell::OptionTreeView::mouseMoved, this, [this](int x, int y) {
        InspectorOptionsMouseMove(InspectorOptionsView, QGuiApplication::keyboardModifiers(), x, y);
    });
    connect(InspectorImageEffectsView, &vq::shell::OptionTreeView::mouseMoved, this, [this](int x, int y) {
        InspectorImageEffectsMouseMove(InspectorImageEffectsView, QGuiApplication::keyboardModifiers(), x, y);
    });
    InspectorOptions->registerItemChanged(QStringLiteral("Show Hints"),
                                          [this](TwwDataInspector &, TwwInspectorItem &, const QString &value) {
                                              InspectorOptionsItems1Items11ItemChanged(value);
                                          });
}

QString TFormGhost::OptionHint(const QString &TagString) { return vq::forms::optionHint(TagString); }

void TFormGhost::InspectorOptionsMouseMove(QObject *, Qt::KeyboardModifiers, int X, int Y)
{
    if (OptionHints->mouseMove(*InspectorOptions, X, Y))
        InspectorOptionsView->showHint(OptionHints->hint(*InspectorOptions));
}

void TFormGhost::InspectorImageEffectsMouseMove(QObject *, Qt::KeyboardModifiers, int X, int Y)
{
    if (OptionHints->mouseMove(*InspectorImageEffects, X, Y))
        InspectorImageEffectsView->showHint(OptionHints->hint(*InspectorImageEffects));
}

// "Show Hints"
void TFormGhost::InspectorOptionsItems1Items11ItemChanged(const QString &)
{
    if (!OptionHints->showHintsChanged())
        return;
    InspectorOptionsView->showHint(OptionHints->hint(*InspectorOptions));
    InspectorImageEffectsView->showHint(OptionHints->hint(*InspectorImageEffects));
}
