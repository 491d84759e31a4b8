#pragma once
// The album's video player: one AVI at a time, counted in frames (position 0 is the first frame,
// at the end the position equals the length), paced by a FrameClock. Every command is
// synchronous; a command on a closed player changes nothing and returns an error code. Holds no
// widget: the shown frame is handed out as a picture, and a surface paints it. Main thread.
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>

#include <memory>

namespace vq::video {
class AviReader;
}

namespace vq::album {

class FrameClock;
class SoundTrack;

enum class PlayerMode { NotOpen, Stopped, Playing, Paused };
enum class NotifyValue { Successful, Superseded, Aborted, Failure };

inline constexpr int kPlayerNotOpen = 263; // the error code of a command on a closed device

class FramePlayer : public QObject {
    Q_OBJECT
public:
    explicit FramePlayer(QObject *parent = nullptr);
    ~FramePlayer() override;

    /// False, never an exception, for anything the reader refuses; the player is then closed.
    bool open(const QString &path);
    void close();
    bool isOpen() const { return reader_ != nullptr; }
    QString fileName() const { return fileName_; }

    int play();
    int pause(); ///< playing -> paused, paused -> playing; any other mode is left alone
    int stop();  ///< stopped where it is
    int seek(qint64 frame); ///< clamped to [0, length]; leaves the player stopped
    qint64 position() const { return position_; }
    qint64 length() const { return length_; }
    PlayerMode mode() const { return mode_; }
    int width() const;
    int height() const;
    double framesPerSecond() const;
    int stepSize = 1;

    /// Left, top, width, height of the video inside its display, stored exactly as set.
    QRect displayRect() const { return displayRect_; }
    void setDisplayRect(int left, int top, int width, int height);

    /// Arms one report: the next command reports when it is done (play: when it ends or is cut).
    void setNotify(bool on) { notifyArmed_ = on; }
    bool notifyArmed() const { return notifyArmed_; }
    NotifyValue notifyValue() const { return notifyValue_; }

    /// The frame at the position (the last one at the end), top-down; null while closed.
    const QImage &currentFrame() const { return frame_; }

    /// Null: a steady clock.
    void setClock(FrameClock *clock);
    /// Shows the frames that are due by the clock; the player's own timer calls it while playing.
    void advance();

    /// Plays the file's sound track along, when it has one and an output exists.
    void setSoundEnabled(bool on) { soundEnabled_ = on; }

Q_SIGNALS:
    /// Queued: arrives after the running handler has returned.
    void notify(vq::album::NotifyValue value);
    void frameChanged();
    /// After every command and at the end of play.
    void modeChanged();

private:
    void finishCommand(); // a command other than play takes the armed report
    void cutPlay(NotifyValue why);
    void report(NotifyValue value);
    bool showFrame(qint64 n);
    void startPacing();
    void stopSound();

    std::unique_ptr<vq::video::AviReader> reader_;
    std::unique_ptr<SoundTrack> sound_;
    std::unique_ptr<FrameClock> ownClock_;
    FrameClock *clock_ = nullptr;
    QTimer pace_;
    QString fileName_;
    QImage frame_;
    qint64 shownIndex_ = -1;
    qint64 position_ = 0;
    qint64 length_ = 0;
    qint64 startFrame_ = 0;
    qint64 startMs_ = 0;
    PlayerMode mode_ = PlayerMode::NotOpen;
    QRect displayRect_;
    bool notifyArmed_ = false;
    bool playReports_ = false; // the running play holds a report
    bool soundEnabled_ = true;
    NotifyValue notifyValue_ = NotifyValue::Successful;
};

} // namespace vq::album
