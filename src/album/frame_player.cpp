#include "album/frame_player.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "album/frame_clock.h"
#include "album/sound_track.h"
#include "platform/video/avi_reader.h"

namespace vq::album {
namespace {

QImage toImage(const vq::video::VideoFrame &frame)
{
    QImage image(frame.width, frame.height, QImage::Format_BGR888);
    if (image.isNull())
        return image;
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(image.scanLine(y), frame.topDownRow(y), static_cast<std::size_t>(frame.width) * 3);
    return image;
}

} // namespace

FramePlayer::FramePlayer(QObject *parent) : QObject(parent), ownClock_(std::make_unique<SteadyFrameClock>())
{
    clock_ = ownClock_.get();
    pace_.setTimerType(Qt::PreciseTimer);
    connect(&pace_, &QTimer::timeout, this, &FramePlayer::advance);
}

FramePlayer::~FramePlayer() = default;

void FramePlayer::setClock(FrameClock *clock)
{
    clock_ = clock ? clock : ownClock_.get();
}

int FramePlayer::width() const { return reader_ ? reader_->info().width : 0; }
int FramePlayer::height() const { return reader_ ? reader_->info().height : 0; }
double FramePlayer::framesPerSecond() const { return reader_ ? reader_->info().framesPerSecond() : 0.0; }

bool FramePlayer::open(const QString &path)
{
    close();
    auto reader = vq::video::AviReader::open(path.toStdString());
    if (!reader || reader->info().frameCount <= 0 || reader->info().framesPerSecond() <= 0)
        return false;
    reader_ = std::move(reader);
    fileName_ = path;
    length_ = reader_->info().frameCount;
    position_ = 0;
    mode_ = PlayerMode::Stopped;
    displayRect_ = QRect(0, 0, width(), height());
    if (!showFrame(0)) {
        close();
        return false;
    }
    if (soundEnabled_ && reader_->info().hasAudio)
        sound_ = SoundTrack::open(path);
    return true;
}

void FramePlayer::close()
{
    if (mode_ == PlayerMode::Playing || mode_ == PlayerMode::Paused)
        cutPlay(NotifyValue::Aborted);
    pace_.stop();
    stopSound();
    sound_.reset();
    reader_.reset();
    fileName_.clear();
    frame_ = QImage();
    shownIndex_ = -1;
    position_ = 0;
    length_ = 0;
    mode_ = PlayerMode::NotOpen;
    displayRect_ = QRect();
    playReports_ = false;
    Q_EMIT frameChanged();
    Q_EMIT modeChanged();
}

void FramePlayer::setDisplayRect(int left, int top, int width, int height)
{
    displayRect_ = QRect(left, top, width, height);
    Q_EMIT frameChanged();
}

void FramePlayer::report(NotifyValue value)
{
    notifyValue_ = value;
    QMetaObject::invokeMethod(this, [this, value] { Q_EMIT notify(value); }, Qt::QueuedConnection);
}

void FramePlayer::finishCommand()
{
    if (!notifyArmed_)
        return;
    notifyArmed_ = false;
    report(NotifyValue::Successful);
}

void FramePlayer::cutPlay(NotifyValue why)
{
    pace_.stop();
    stopSound();
    if (playReports_) {
        playReports_ = false;
        report(why);
    }
}

void FramePlayer::stopSound()
{
    if (sound_)
        sound_->stop();
}

int FramePlayer::play()
{
    if (!reader_)
        return kPlayerNotOpen;
    if (playReports_ && notifyArmed_) { // a new reporting command replaces the running one
        playReports_ = false;
        report(NotifyValue::Superseded);
    }
    playReports_ = notifyArmed_;
    notifyArmed_ = false;
    if (position_ >= length_) {
        mode_ = PlayerMode::Stopped;
        if (playReports_) {
            playReports_ = false;
            report(NotifyValue::Successful);
        }
        Q_EMIT modeChanged();
        return 0;
    }
    mode_ = PlayerMode::Playing;
    startPacing();
    Q_EMIT modeChanged();
    return 0;
}

void FramePlayer::startPacing()
{
    startFrame_ = position_;
    startMs_ = clock_->nowMs();
    const double fps = framesPerSecond();
    pace_.start(std::clamp(static_cast<int>(1000.0 / fps / 2), 5, 100));
    if (sound_)
        sound_->start(static_cast<qint64>(std::llround(position_ * 1000.0 / fps)));
}

void FramePlayer::advance()
{
    if (!reader_ || mode_ != PlayerMode::Playing)
        return;
    const qint64 elapsed = std::max<qint64>(0, clock_->nowMs() - startMs_);
    const qint64 due = startFrame_ + static_cast<qint64>(std::floor(elapsed * framesPerSecond() / 1000.0));
    if (due <= position_)
        return;
    if (due >= length_) {
        position_ = length_;
        showFrame(length_ - 1);
        mode_ = PlayerMode::Stopped;
        pace_.stop();
        stopSound();
        if (playReports_) {
            playReports_ = false;
            report(NotifyValue::Successful);
        }
        Q_EMIT modeChanged();
        return;
    }
    position_ = due; // frames that are late are skipped
    showFrame(due);
}

int FramePlayer::pause()
{
    if (!reader_)
        return kPlayerNotOpen;
    if (mode_ == PlayerMode::Playing) {
        mode_ = PlayerMode::Paused;
        cutPlay(NotifyValue::Aborted);
    } else if (mode_ == PlayerMode::Paused) {
        mode_ = PlayerMode::Playing;
        startPacing();
    }
    finishCommand();
    Q_EMIT modeChanged();
    return 0;
}

int FramePlayer::stop()
{
    if (!reader_)
        return kPlayerNotOpen;
    cutPlay(NotifyValue::Aborted);
    mode_ = PlayerMode::Stopped;
    finishCommand();
    Q_EMIT modeChanged();
    return 0;
}

int FramePlayer::seek(qint64 frame)
{
    if (!reader_)
        return kPlayerNotOpen;
    cutPlay(NotifyValue::Aborted);
    mode_ = PlayerMode::Stopped;
    position_ = std::clamp<qint64>(frame, 0, length_);
    showFrame(std::min(position_, length_ - 1));
    finishCommand();
    Q_EMIT modeChanged();
    return 0;
}

bool FramePlayer::showFrame(qint64 n)
{
    if (!reader_ || n == shownIndex_)
        return reader_ != nullptr;
    vq::video::VideoFrame decoded;
    vq::video::ReadResult r = vq::video::ReadResult::Error;
    // In order the next frame is decoded straight on; a jump, or an empty slot on the way, seeks.
    if (n == shownIndex_ + 1)
        r = reader_->nextFrame(decoded);
    if (r != vq::video::ReadResult::Ok || (decoded.index >= 0 && decoded.index != n))
        r = reader_->readFrame(n, decoded);
    QImage image = r == vq::video::ReadResult::Ok ? toImage(decoded) : QImage();
    if (image.isNull())
        return !frame_.isNull(); // a frame that cannot be decoded keeps the picture before it
    frame_ = std::move(image);
    shownIndex_ = n;
    Q_EMIT frameChanged();
    return true;
}

} // namespace vq::album
