#pragma once
// Small controls of the two forms: coloured panels, the splitter, tagged buttons and actions.
#include <QAction>
#include <QColor>
#include <QLabel>
#include <QIcon>
#include <QToolButton>
#include <QWidget>

#include <cstdint>

namespace vq::forms {

/// Colours of the window's panels (Windows colour values, red in the low byte).
inline constexpr std::uint32_t kWindowColour = 0xFCE9D0;  ///< window, title and most panels
inline constexpr std::uint32_t kTableColour = 0xFFFBF0;   ///< the option tables and the viewer panels

/// A Windows colour value (red in the low byte) as a QColor.
QColor windowsColour(std::uint32_t value);

/// A plain panel with a background colour. Children are placed by their owner.
class Panel : public QWidget {
    Q_OBJECT
public:
    explicit Panel(const QString &name, QWidget *parent, std::uint32_t colour = kWindowColour);
    void setColour(std::uint32_t colour);

Q_SIGNALS:
    void resized();
    void doubleClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

/// A vertical bar that sets the width of the panel on its left while dragged (minimum 1),
/// reports each move and, once, the end of a drag that moved it. Width 1 counts as hidden for
/// the hide buttons.
class PanelSplitter : public QWidget {
    Q_OBJECT
public:
    PanelSplitter(const QString &name, QWidget *parent, QWidget *panel);
    QWidget *panel() const { return panel_; }

Q_SIGNALS:
    void moved();
    void moveEnded();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *panel_;
    int pressX_ = -1;
    int pressWidth_ = 0;
    bool dragged_ = false;
};

/// A button with the class library's Tag and Down state. Its hint goes to the status bar; it
/// pops up no tooltip.
class TagButton : public QToolButton {
    Q_OBJECT
public:
    TagButton(const QString &name, QWidget *parent, const QString &caption = {});
    int Tag = 0;
    bool Down() const { return isChecked(); }
    void setDown(bool down) { setChecked(down); }
    void setHint(const QString &hint) { setStatusTip(hint); }
    QString hint() const { return statusTip(); }
    /// The face colour, a Windows colour value. The palette changes only when the colour does:
    /// every new palette stays in the style's cache.
    void setColour(std::uint32_t colour);

protected:
    bool event(QEvent *event) override;
};

/// The F8 button on a splitter: a bar with an arrow towards the panel while it is shown and away
/// from it while it is hidden (down), drawn whether or not the mouse is over it.
class HideButton : public TagButton {
public:
    using TagButton::TagButton;

protected:
    void paintEvent(QPaintEvent *event) override;
};

/// An action with the class library's Tag.
class TagAction : public QAction {
    Q_OBJECT
public:
    TagAction(const QString &name, const QString &caption, QObject *parent);
    int Tag = 0;
};

/// A label that reports clicks and the mouse entering and leaving (the About links).
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString &name, const QString &text, QWidget *parent);

Q_SIGNALS:
    void clicked();
    void entered();
    void left();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

} // namespace vq::forms

namespace vq::forms {
/// The program's icon: a camera lens on the banner colour.
QIcon programIcon();
} // namespace vq::forms
