#pragma once
// The album player's widgets: the five-button bar and the surface that paints the player's
// frame into its display panel. Main thread.
#include <QToolButton>
#include <QWidget>

#include <array>
#include <functional>

#include "album/player_rules.h"

namespace vq::album {

class FramePlayer;

/// 141 x 20, seven buttons of which Play, Pause, Stop, Step and Back show. Never enables a
/// button or rewinds by itself.
class PlayerButtonBar : public QWidget {
    Q_OBJECT
public:
    /// Runs before the player's own action; that runs only while `doDefault` stays true.
    using ClickHandler = std::function<void(PlayerButton, bool &doDefault)>;

    explicit PlayerButtonBar(QWidget *parent = nullptr);
    void setPlayer(FramePlayer *player) { player_ = player; }
    void setClickHandler(ClickHandler handler) { handler_ = std::move(handler); }
    void setEnabledButtons(ButtonSet set);
    ButtonSet enabledButtons() const { return enabled_; }
    void setVisibleButtons(ButtonSet set);
    QToolButton *button(PlayerButton b) const { return buttons_[static_cast<std::size_t>(b)]; }
    /// As a click on the button: the handler, then the player's own action.
    void click(PlayerButton b);

private:
    void layoutButtons();

    std::array<QToolButton *, 7> buttons_{};
    ButtonSet enabled_ = kAllButtons;
    ButtonSet visible_ = kVisibleButtons;
    FramePlayer *player_ = nullptr;
    ClickHandler handler_;
};

/// Covers its panel; paints the player's frame smoothly scaled into the display rectangle. It
/// lies above the still-frame imager while the player plays and beneath it otherwise.
class VideoSurface : public QWidget {
    Q_OBJECT
public:
    VideoSurface(FramePlayer &player, QWidget &panel);

Q_SIGNALS:
    void doubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void follow();

    FramePlayer &player_;
};

} // namespace vq::album
