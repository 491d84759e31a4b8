#include "shell/key_filter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "shell/key_map.h"

namespace vq::shell {

KeyFilter::KeyFilter(QWidget &window, KeyDown keyDown) : QObject(&window), window_(window), keyDown_(std::move(keyDown))
{
    qApp->installEventFilter(this);
}

KeyFilter::~KeyFilter()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyFilter::isTextInput(const QWidget *widget)
{
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable();
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
           qobject_cast<const QTextEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget);
}

bool KeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != &window_)
        return false;
    // A press travels from the focused control up through its parents: act on it once.
    QWidget *focus = QApplication::focusWidget();
    if (widget != (focus ? focus : &window_))
        return false;
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    int key = KeyMap::virtualKey(keyEvent->key(), keyEvent->modifiers());
    if (key == 0)
        return false;
    keyDown_(key, keyEvent->modifiers());
    return key == 0;
}

} // namespace vq::shell
