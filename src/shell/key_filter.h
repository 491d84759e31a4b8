#pragma once
// Feeds the key map: sees every key press inside the main window before the focused control does.
#include <QObject>
#include <QWidget>

#include <functional>

namespace vq::shell {

class KeyFilter : public QObject {
    Q_OBJECT
public:
    /// `keyDown` gets the virtual key and the modifiers; it sets the key to 0 when it acted, and
    /// the press then goes no further.
    using KeyDown = std::function<void(int &key, Qt::KeyboardModifiers modifiers)>;
    /// Installs itself on the application; removed with the window.
    KeyFilter(QWidget &window, KeyDown keyDown);
    ~KeyFilter() override;

    /// A control that types text: line edits, spin boxes, text edits and editable combos.
    static bool isTextInput(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &window_;
    KeyDown keyDown_;
};

} // namespace vq::shell
