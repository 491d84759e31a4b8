#include "album/player_widgets.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "album/frame_player.h"

namespace vq::album {
namespace {

struct ButtonLook {
    QStyle::StandardPixmap icon;
    const char *hint;
};

// In the order of PlayerButton.
constexpr ButtonLook kLooks[7] = {
    {QStyle::SP_MediaPlay, "Play"},         {QStyle::SP_MediaPause, "Pause"},
    {QStyle::SP_MediaStop, "Stop"},         {QStyle::SP_MediaSkipForward, "Next"},
    {QStyle::SP_MediaSkipBackward, "Previous"}, {QStyle::SP_MediaSeekForward, "Step"},
    {QStyle::SP_MediaSeekBackward, "Back"},
};

} // namespace

PlayerButtonBar::PlayerButtonBar(QWidget *parent) : QWidget(parent)
{
    setFixedSize(141, 20);
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        auto *b = new QToolButton(this);
        b->setIcon(style()->standardIcon(kLooks[i].icon));
        b->setIconSize(QSize(14, 14));
        b->setToolTip(QString::fromLatin1(kLooks[i].hint));
        b->setStatusTip(b->toolTip());
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
        const auto which = static_cast<PlayerButton>(i);
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
        buttons_[i] = b;
    }
    layoutButtons();
}

void PlayerButtonBar::setEnabledButtons(ButtonSet set)
{
    enabled_ = set & kAllButtons;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setEnabled(enabled_ & bit(static_cast<PlayerButton>(i)));
}

void PlayerButtonBar::setVisibleButtons(ButtonSet set)
{
    visible_ = set & kAllButtons;
    layoutButtons();
}

void PlayerButtonBar::layoutButtons()
{
    int shown = 0;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        shown += (visible_ & bit(static_cast<PlayerButton>(i))) ? 1 : 0;
    const int w = shown ? width() / shown : 0;
    int x = 0;
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const bool on = visible_ & bit(static_cast<PlayerButton>(i));
        buttons_[i]->setVisible(on);
        if (on) {
            buttons_[i]->setGeometry(x, 0, w, height());
            x += w;
        }
    }
}

void PlayerButtonBar::click(PlayerButton b)
{
    if (!(enabled_ & bit(b)))
        return;
    bool doDefault = true;
    if (handler_)
        handler_(b, doDefault);
    if (!doDefault || !player_ || !player_->isOpen())
        return;
    switch (b) {
    case PlayerButton::Play: player_->play(); break;
    case PlayerButton::Pause: player_->pause(); break;
    case PlayerButton::Stop: player_->stop(); break;
    case PlayerButton::Step: player_->seek(player_->position() + player_->stepSize); break;
    case PlayerButton::Back: player_->seek(player_->position() - player_->stepSize); break;
    case PlayerButton::Next:
    case PlayerButton::Prev: break;
    }
}

VideoSurface::VideoSurface(FramePlayer &player, QWidget &panel) : QWidget(&panel), player_(player)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setGeometry(panel.rect());
    panel.installEventFilter(this);
    connect(&player_, &FramePlayer::frameChanged, this, qOverload<>(&QWidget::update));
    connect(&player_, &FramePlayer::modeChanged, this, &VideoSurface::follow);
    follow();
}

void VideoSurface::follow()
{
    if (player_.mode() == PlayerMode::Playing)
        raise();
    else
        lower();
    update();
}

bool VideoSurface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void VideoSurface::paintEvent(QPaintEvent *)
{
    const QImage &frame = player_.currentFrame();
    if (frame.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    p.drawImage(player_.displayRect(), frame);
}

void VideoSurface::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT doubleClicked();
}

} // namespace vq::album
