#include "publishing/motion_action.h"

#include "publishing/file_names.h"
#include "publishing/local_files.h"

#include <cmath>
#include <system_error>

namespace vq::publishing {

QString motionVideoName(int k)
{
    return QStringLiteral("video%1.avi").arg(k, 2, 10, QLatin1Char('0'));
}

MotionOutcome runMotionAction(const MotionSettings &settings, bool movie, MotionActionHost &host,
                              const QString &programFolder)
{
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
    if (!host.cameraAvailable())
        return MotionOutcome::NoCamera;
    // A capture with a zero time limit would never end.
    if (!(std::trunc(settings.lengthSec) >= 1.0))
        return MotionOutcome::NoLength;

    const std::filesystem::path folder(localFolder(settings.targetFolder, programFolder).toStdString());
    if (settings.targetFolder.trimmed().isEmpty()) {
        // The default folder is made on first use; a folder the user named is never created.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }
    // The temporary file holds the name for the recorder, which writes it afresh.
    std::string error;
    auto temp = TempFile::create(folder, "video", nullptr, &error);
    if (!temp || !temp->writeAll({}, &error))
        throw MotionFailure("cannot create a video in the folder: " + error);
    if (!host.record(temp->path()))
        throw MotionFailure("the recording did not complete");
    shiftNumberedFiles(folder, kMotionVideoCount, [](int k) { return motionVideoName(k).toStdString(); });
    if (!temp->commit(folder / motionVideoName(1).toStdString(), &error))
        throw MotionFailure("cannot name the video: " + error);
    return MotionOutcome::Recorded;
}

} // namespace vq::publishing
