#include "forms/form_widgets.h"

#include "shell/window_place.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>
#include <QPainter>

namespace vq::forms {

QColor windowsColour(std::uint32_t value)
{
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

Panel::Panel(const QString &name, QWidget *parent, std::uint32_t colour) : QWidget(parent)
{
    setObjectName(name);
    setAutoFillBackground(true);
    setColour(colour);
}

void Panel::setColour(std::uint32_t colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, windowsColour(colour));
    setPalette(p);
}

void TagButton::setColour(std::uint32_t colour)
{
    const QVariant shown = property("colour");
    if (autoFillBackground() && shown.isValid() && shown.toUInt() == colour)
        return;
    setProperty("colour", colour);
    QPalette p = palette();
    p.setColor(QPalette::Button, windowsColour(colour));
    setPalette(p);
    setAutoFillBackground(true);
}

void Panel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT resized();
}

void Panel::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

PanelSplitter::PanelSplitter(const QString &name, QWidget *parent, QWidget *panel)
    : QWidget(parent), panel_(panel)
{
    setObjectName(name);
    setCursor(Qt::SplitHCursor);
    setFixedWidth(9);
}

void PanelSplitter::mousePressEvent(QMouseEvent *event)
{
    pressX_ = static_cast<int>(event->globalPosition().x());
    pressWidth_ = panel_->width();
}

void PanelSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (pressX_ < 0)
        return;
    const int width = pressWidth_ + static_cast<int>(event->globalPosition().x()) - pressX_;
    panel_->setFixedWidth(
        parentWidget() ? vq::shell::panelWidthWithin(width, parentWidget()->width(), this->width()) : std::max(1, width));
    dragged_ = true;
    Q_EMIT moved();
}

void PanelSplitter::mouseReleaseEvent(QMouseEvent *)
{
    pressX_ = -1;
    if (dragged_) {
        dragged_ = false;
        Q_EMIT moveEnded();
    }
}

void PanelSplitter::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), windowsColour(0xFBDDB5));
}

TagButton::TagButton(const QString &name, QWidget *parent, const QString &caption)
    : QToolButton(parent)
{
    setObjectName(name);
    setText(caption);
    setCheckable(true);
    setAutoRaise(true);
}

bool TagButton::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return true;
    return QToolButton::event(event);
}

void HideButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(windowsColour(isDown() || Down() ? 0xE07850 : 0xF59676));
    p.drawRoundedRect(QRectF(rect()), 2, 2);
    // A small triangle in the middle: left = hide the panel, right = bring it back.
    const qreal cx = width() / 2.0, cy = height() / 2.0, w = std::max(1.5, width() / 2.0 - 0.5), h = w * 1.6;
    const qreal tip = Down() ? cx + w / 2 : cx - w / 2, base = Down() ? cx - w / 2 : cx + w / 2;
    const QPointF arrow[] = {{tip, cy}, {base, cy - h}, {base, cy + h}};
    p.setBrush(windowsColour(0xFCE9D0));
    p.drawPolygon(arrow, 3);
}

TagAction::TagAction(const QString &name, const QString &caption, QObject *parent)
    : QAction(caption, parent)
{
    setObjectName(name);
}

LinkLabel::LinkLabel(const QString &name, const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT clicked();
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    Q_EMIT entered();
}

void LinkLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    Q_EMIT left();
}

} // namespace vq::forms

namespace vq::forms {
QIcon programIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(windowsColour(0xF59676));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 6, 28, 22, 5, 5);
    p.setBrush(windowsColour(0xFCE9D0));
    p.drawEllipse(QPoint(16, 17), 8, 8);
    p.setBrush(QColor(40, 40, 60));
    p.drawEllipse(QPoint(16, 17), 4, 4);
    p.end();
    return QIcon(pixmap);
}
} // namespace vq::forms
