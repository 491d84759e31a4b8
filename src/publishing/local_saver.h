#pragma once
// One local save per timer tick: the output picture as a JPEG or BMP file in a folder, keeping
// the last N pictures under numbered names (number 1 the newest).
#include "imaging/picture24.h"
#include "publishing/local_files.h"
#include "publishing/schedule.h"

#include <QString>

#include <functional>
#include <memory>

namespace vq::publishing {

/// The options of the "Picture" group (and the picture format) as the handler reads them.
struct LocalSettings {
    bool enabled = false;                        // "Enable Picture"
    bool intervalOn = true;                      // "Picture Interval"
    QString targetFolder;                        // "Picture Target Folder"
    QString fileName = QStringLiteral("vq.jpg"); // "Picture FileName"
    QString saveLast = QStringLiteral("5");      // "Picture  Save Last", untrimmed
    WeeklySchedule schedule;                     // "Picture Schedule", From/To, "Picture Monday".."Picture Sunday"
    bool jpeg = true;                            // the "JPEG" item's text equals "JPEG"
    int jpegQuality = 90;                        // "Jpeg Quality", truncated
};

enum class SaveResult {
    Saved = 1,
    Skipped,       // the gate or the schedule said no
    InvalidName,   // "Invalid picture file name" / "Save locally failed"
    PictureFailed, // "Assign jpg failed"
    CountFailed,   // "Save picture failed": the save number is not a number; nothing written
    WriteFailed,   // "Save picture failed" / "Save locally failed"; every earlier file kept
};

/// Every hook runs on the calling (main) thread; unset hooks do nothing.
struct LocalHooks {
    std::function<void(const QString &)> log;
    std::function<void(const QString &)> status;
    std::function<void()> previewGrab; // one fresh frame while minimised
    std::function<bool(const std::shared_ptr<const imaging::PublishedPicture> &)> lastSaved;
    std::function<void()> captureNowServed; // after a successful last-saved copy
};

struct LocalStepState {
    bool captureNow = false; // save now: bypasses the enable and interval items and the window
    bool minimized = false;
};

class LocalSaver {
public:
    /// `programFolder` holds the default "My Pictures" folder, created when a save needs it.
    LocalSaver(const imaging::OutputPictureStore &pictures, LocalHooks hooks, QString programFolder,
               std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

    /// Main thread. One save step; reports its own failures through the hooks.
    SaveResult save(const LocalSettings &settings, const LocalStepState &state);

    /// Tests make writes fail through this.
    void setWriter(std::shared_ptr<FileWriter> writer) { writer_ = std::move(writer); }

private:
    SaveResult fail(SaveResult result, const char *logText, const char *statusText);

    const imaging::OutputPictureStore &pictures_;
    LocalHooks hooks_;
    QString programFolder_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<FileWriter> writer_ = std::make_shared<FileWriter>();
};

} // namespace vq::publishing
