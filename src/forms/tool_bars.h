#pragma once
// The three tool bars of the window: what they hold, their drop-downs and their icons.
#include <QIcon>
#include <QToolBar>
#include <QToolButton>

#include <initializer_list>

class TDataModule1;
class TFormGhost;

namespace vq::forms {

/// The desktop theme's icon by its freedesktop name, else the program's own picture of that
/// name (":/icons/<fallback>.svg"), so a bar never shows bare text.
QIcon themedIcon(const char *themeName, const char *fallback);
/// Gives every tool bar action of the data module its icon.
void setActionIcons(TDataModule1 &module);

/// Adds the actions in order; a null entry is a separator. The buttons take no focus (Delete on
/// the album needs the list to keep it) and pop up no tooltip (hints go to the status bar).
void addToolActions(QToolBar &bar, std::initializer_list<QAction *> actions);
/// Adds `action` as a drop-down button whose list holds `items`.
QToolButton *addDropDown(QToolBar &bar, QAction *action, std::initializer_list<QAction *> items,
                         QToolButton::ToolButtonPopupMode mode);

/// Fills the WebCam, Album and Image tool bars.
void buildToolBars(TFormGhost &form);

} // namespace vq::forms
