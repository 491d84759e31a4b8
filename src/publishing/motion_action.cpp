#include "publishing/motion_action.h"

#include "capture/video_recorder.h"
#include "publishing/file_names.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace vq::publishing {

namespace {
constexpr const char *kVideoStem = "video";
}

QString motionVideoName(int k)
{
    return QStringLiteral("video%1.avi").arg(k, 2, 10, QLatin1Char('0'));
}

MotionAction::MotionAction(capture::VideoRecorder &recorder, std::function<void(bool ok)> ended)
    : recorder_(recorder), ended_(std::move(ended))
{
    QObject::connect(&recorder_, &capture::VideoRecorder::finished, &context_,
                     [this](bool ok) { recorderFinished(ok); });
}

MotionOutcome MotionAction::start(const MotionSettings &settings, bool movie, MotionActionHost &host,
                                  const QString &programFolder)
{
    if (recording())
        throw MotionFailure("a recording runs");
    if (!settings.motionDetection && !movie)
        return MotionOutcome::Off;
    // A movie records only. "EnableFTP" is the upload's own gate, not this one's.
    if (!movie) {
        if (settings.uploadToFtp)
            host.requestFtpNow();
        if (settings.savePicture)
            host.requestLocalNow();
    }
    if (!movie && !settings.captureVideo)
        return MotionOutcome::NoVideo;
    if (hasLineBreakOrNul(settings.targetFolder))
        throw MotionFailure("invalid folder");
    if (!recorder_.available())
        return MotionOutcome::NoCamera;
    // A capture with a zero time limit would never end.
    const double seconds = std::trunc(std::min(settings.lengthSec, 86400.0));
    if (!(seconds >= 1.0))
        return MotionOutcome::NoLength;

    std::filesystem::path folder(localFolder(settings.targetFolder, programFolder).toStdString());
    if (settings.targetFolder.trimmed().isEmpty()) {
        // The default folder is made on first use; a folder the user named is never created.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    // What a killed program left behind goes now; the file a live recording holds stays.
    removeStaleTempFiles(folder, kVideoStem);
    // The temporary file holds the name (and its lock) for the recorder, which writes it afresh.
    std::string error;
    auto temp = TempFile::create(folder, kVideoStem, nullptr, &error);
    if (!temp)
        throw MotionFailure("cannot create a video in the folder: " + error);
    const double fps = std::isfinite(settings.frameRate) ? std::clamp(settings.frameRate, 1.0, 1000.0) : 10.0;
    if (!recorder_.start(QString::fromStdString(temp->path().string()), static_cast<int>(seconds),
                         static_cast<int>(fps), settings.captureAudio))
        throw MotionFailure("the recording did not start");
    video_.emplace(Video{std::move(folder), std::move(*temp)});
    return MotionOutcome::Recording;
}

void MotionAction::recorderFinished(bool ok)
{
    if (!video_)
        return;
    Video video = std::move(*video_);
    video_.reset();
    // A video that is not stored leaves with `video`: its file is removed.
    const bool stored = ok && store(video);
    if (ended_)
        ended_(stored);
}

bool MotionAction::store(Video &video)
{
    video.file.markWrittenThroughPath();
    shiftNumberedFiles(video.folder, kMotionVideoCount, [](int k) { return motionVideoName(k).toStdString(); });
    return video.file.commit(video.folder / motionVideoName(1).toStdString());
}

void MotionAction::abandon()
{
    std::optional<Video> video = std::move(video_);
    video_.reset();
    // The recorder's end finds no video; the file goes once the capture has let go of it.
    recorder_.cancel();
}

} // namespace vq::publishing
