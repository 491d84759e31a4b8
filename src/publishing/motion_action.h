#pragma once
// The motion action: a motion event asks for an upload and a save of the picture at once, as the
// motion options say, and records a video; a movie only records. The video is written under a
// temporary name first and the recording runs on while the message loop goes on. Only a whole
// recording shifts the older videos (video01.avi the newest, up to video99.avi) and takes
// number 1, so a failed one costs no earlier video.
#include "publishing/local_files.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vq::capture {
class VideoRecorder;
}

namespace vq::publishing {

inline constexpr int kMotionVideoCount = 99;

/// "video" + k with two digits + ".avi": video01.avi ... video99.avi.
QString motionVideoName(int k);

/// The options of the "Motion detection" group as the action reads them.
struct MotionSettings {
    bool motionDetection = false; // "Enable motion detection"
    bool uploadToFtp = false;     // "Motion detection Upload to FTP"
    bool savePicture = false;     // "Motion detection Picture"
    bool captureVideo = false;    // "Motion detection Capture video"
    QString targetFolder;         // "Motion detection Target folder"
    double lengthSec = 5;         // "Motion detection Capture video (sec)"
    double frameRate = 10;        // "Frame Rate"
    bool captureAudio = false;    // "Capture Audio"
};

/// The capture-now requests of a motion event. Main thread.
class MotionActionHost {
public:
    virtual ~MotionActionHost() = default;
    virtual void requestFtpNow() = 0;
    virtual void requestLocalNow() = 0;
};

enum class MotionOutcome {
    Off,       // neither motion detection nor a movie
    NoVideo,   // only the picture requests
    NoCamera,  // nothing recorded, nothing changed
    NoLength,  // a length under one second records nothing
    Recording, // the recording runs; its end comes through the ended callback
};

/// Why a video could not be recorded or stored; every older video is as it was.
struct MotionFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// One motion action at a time, with the recording it started. Main thread.
class MotionAction {
public:
    /// `ended(ok)` runs once for every recording that start() began, when the recorder has
    /// finished: ok when the new video is video01.avi.
    MotionAction(capture::VideoRecorder &recorder, std::function<void(bool ok)> ended);

    /// Throws MotionFailure; nothing runs on then.
    MotionOutcome start(const MotionSettings &settings, bool movie, MotionActionHost &host,
                        const QString &programFolder);
    bool recording() const { return video_.has_value(); }
    /// The program's end: the recording stops at once and its file goes; `ended` is not called.
    void abandon();

private:
    struct Video {
        std::filesystem::path folder;
        TempFile file;
    };
    void recorderFinished(bool ok);
    bool store(Video &video);

    capture::VideoRecorder &recorder_;
    std::function<void(bool)> ended_;
    std::optional<Video> video_;
    QObject context_; // the recorder's signal reaches this object only while it lives
};

} // namespace vq::publishing
