#pragma once
// The status bar of the main window: a wide panel for hints and status messages, and a narrow
// one with the time of day.
#include "platform/timer/app_timer.h"

#include <QTime>
#include <QWidget>

#include <functional>

class QLabel;

namespace vq::shell {

/// Main thread. Panel0 starts in hint mode: it shows the hint of the control under the mouse.
/// showText() switches it to message mode until the message timer ticks.
class StatusPanel : public QWidget
{
    Q_OBJECT
public:
    /// How long a status message stays.
    static constexpr int kMessageMs = 10000;
    /// Both panels' colour, 0x00BBGGRR.
    static constexpr unsigned kPanelColour = 0xFBDDB5;

    explicit StatusPanel(QWidget *parent = nullptr);

    /// Uses `timer` (the data module's TimerIconInfo) instead of the panel's own 10-second timer;
    /// its tick clears the message. Null goes back to the own timer. The panel does not own it.
    void setMessageTimer(vq::platform::AppTimer *timer);
    vq::platform::AppTimer &messageTimer() const { return *messageTimer_; }

    /// Shows two blanks and the message at once and enables the message timer. A timer that
    /// already runs is not restarted: a second message is cleared when the first one's time
    /// is up.
    void showText(const QString &message);
    /// The message timer's tick: the timer stops, the text is emptied, hints show again.
    void clearText();

    /// A control's hint; ignored while a message is shown.
    void setHint(const QString &hint);

    bool showsMessage() const { return messageMode_; }
    QString panel0Text() const;
    QString panel1Text() const;

    /// The time of day Panel1 shows (tests pass a fixed one).
    void setClock(std::function<QTime()> clock);

private:
    void updateClock();

    QLabel *panel0_;
    QLabel *panel1_;
    vq::platform::AppTimer ownTimer_{kMessageMs, false};
    vq::platform::AppTimer *messageTimer_ = &ownTimer_;
    QMetaObject::Connection messageConnection_;
    vq::platform::AppTimer clockTimer_{1000, true};
    std::function<QTime()> clock_;
    bool messageMode_ = false;
};

} // namespace vq::shell
