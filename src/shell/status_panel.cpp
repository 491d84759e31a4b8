#include "shell/status_panel.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

namespace vq::shell {

namespace {

QColor fromColourValue(unsigned value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QLabel *makePanel(QWidget *parent, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setAlignment(alignment);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, fromColourValue(StatusPanel::kPanelColour));
    label->setPalette(palette);
    // The 90 / 10 split must not follow the length of the text.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

StatusPanel::StatusPanel(QWidget *parent)
    : QWidget(parent),
      panel0_(makePanel(this, Qt::AlignLeft | Qt::AlignVCenter)),
      panel1_(makePanel(this, Qt::AlignCenter)),
      clock_([] { return QTime::currentTime(); })
{
    setObjectName(QStringLiteral("fcStatusBar1"));
    panel0_->setObjectName(QStringLiteral("Panel0"));
    panel1_->setObjectName(QStringLiteral("Panel1"));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    panel0_->setFont(font);
    panel0_->setIndent(3);
    setFixedHeight(19);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(panel0_, 9);
    layout->addWidget(panel1_, 1);

    setMessageTimer(nullptr);
    connect(&clockTimer_, &vq::platform::AppTimer::tick, this, &StatusPanel::updateClock);
    updateClock();
}

void StatusPanel::setMessageTimer(vq::platform::AppTimer *timer)
{
    disconnect(messageConnection_);
    messageTimer_ = timer ? timer : &ownTimer_;
    messageConnection_ = connect(messageTimer_, &vq::platform::AppTimer::tick, this, &StatusPanel::clearText);
}

void StatusPanel::showText(const QString &message)
{
    messageMode_ = true;
    panel0_->setText(QStringLiteral("  ") + message);
    // Paint now: callers are often in the middle of a long step on this thread.
    panel0_->repaint();
    messageTimer_->setEnabled(true);
}

void StatusPanel::clearText()
{
    messageTimer_->setEnabled(false);
    panel0_->clear();
    messageMode_ = false;
}

void StatusPanel::setHint(const QString &hint)
{
    if (!messageMode_)
        panel0_->setText(hint);
}

QString StatusPanel::panel0Text() const
{
    return panel0_->text();
}

QString StatusPanel::panel1Text() const
{
    return panel1_->text();
}

void StatusPanel::setClock(std::function<QTime()> clock)
{
    clock_ = clock ? std::move(clock) : [] { return QTime::currentTime(); };
    updateClock();
}

void StatusPanel::updateClock()
{
    panel1_->setText(clock_().toString(QStringLiteral("hh:mm:ss")));
}

} // namespace vq::shell
