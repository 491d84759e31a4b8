#pragma once
// The motion action: a motion event asks for an upload and a save of the picture at once, as the
// motion options say, and records a video; a movie only records. The video is written under a
// temporary name first. Only a whole recording shifts the older videos (video01.avi the newest,
// up to video99.avi) and takes number 1, so a failed one costs no earlier video.
#include <QString>

#include <filesystem>
#include <stdexcept>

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
};

/// What the action needs of the window. Main thread.
class MotionActionHost {
public:
    virtual ~MotionActionHost() = default;
    /// Capture-now for the FTP upload and for local saving.
    virtual void requestFtpNow() = 0;
    virtual void requestLocalNow() = 0;
    /// A capture window exists.
    virtual bool cameraAvailable() = 0;
    /// Records into `path` for the length of the options; the message loop runs meanwhile.
    /// True only for a whole, indexed file.
    virtual bool record(const std::filesystem::path &path) = 0;
};

enum class MotionOutcome {
    Off,       // neither motion detection nor a movie
    NoVideo,   // only the picture requests
    NoCamera,  // nothing recorded, nothing changed
    NoLength,  // a length under one second records nothing
    Recorded,  // the new video is video01.avi
};

/// Why a video could not be recorded or stored; every older video is as it was.
struct MotionFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Main thread. `movie`: the "Movie" action is checked. Throws MotionFailure.
MotionOutcome runMotionAction(const MotionSettings &settings, bool movie, MotionActionHost &host,
                              const QString &programFolder);

} // namespace vq::publishing
