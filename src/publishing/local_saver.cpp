#include "publishing/local_saver.h"

#include "publishing/file_names.h"
#include "publishing/publishing_texts.h"

#include <system_error>

namespace vq::publishing {

LocalSaver::LocalSaver(const imaging::OutputPictureStore &pictures, LocalHooks hooks,
                       QString programFolder, std::shared_ptr<const Clock> clock)
    : pictures_(pictures), hooks_(std::move(hooks)), programFolder_(std::move(programFolder)),
      clock_(std::move(clock))
{
}

SaveResult LocalSaver::fail(SaveResult result, const char *logText, const char *statusText)
{
    if (hooks_.log)
        hooks_.log(QString::fromLatin1(logText));
    if (statusText && hooks_.status)
        hooks_.status(QString::fromLatin1(statusText));
    return result;
}

SaveResult LocalSaver::save(const LocalSettings &settings, const LocalStepState &state)
{
    // A capture-now saves even while "Enable Picture" is off.
    if (!((settings.enabled && settings.intervalOn) || state.captureNow))
        return SaveResult::Skipped;
    if (!scheduleAllows(settings.schedule, clock_->now(), state.captureNow))
        return SaveResult::Skipped;

    const auto names = localNames(settings.fileName, settings.saveLast);
    if (!names || hasLineBreakOrNul(settings.targetFolder))
        return fail(SaveResult::InvalidName, texts::kInvalidPictureName, texts::kSaveLocallyFailed);
    const QString folderText = localFolder(settings.targetFolder, programFolder_);
    const std::filesystem::path folder(folderText.toStdString());
    if (settings.targetFolder.trimmed().isEmpty()) {
        // The default folder is made on first use; a folder the user named is never created.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
    }

    if (state.minimized && hooks_.previewGrab)
        hooks_.previewGrab();

    // A JPEG is encoded before the shift, a BMP only when it is written; both come from one
    // snapshot, which never changes.
    const auto picture = pictures_.take();
    const bool hasPicture = picture && !picture->picture().isEmpty();
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    if (settings.jpeg) {
        if (hasPicture)
            bytes = picture->jpeg(settings.jpegQuality);
        if (!bytes || bytes->empty())
            return fail(SaveResult::PictureFailed, texts::kAssignJpgFailed, nullptr);
    }

    // A failed last-saved copy is reported and the save goes on.
    if (hooks_.lastSaved && !hooks_.lastSaved(picture)) {
        if (hooks_.log)
            hooks_.log(QString::fromLatin1(texts::kAssignLastSavedFailed));
    } else if (hooks_.captureNowServed) {
        hooks_.captureNowServed();
    }

    const auto count = keepCount(settings.saveLast);
    if (!count)
        return fail(SaveResult::CountFailed, texts::kSavePictureFailed, nullptr);

    if (!settings.jpeg) {
        if (hasPicture)
            bytes = std::make_shared<const std::vector<std::uint8_t>>(picture->bmp());
        if (!bytes || bytes->empty())
            return fail(SaveResult::WriteFailed, texts::kSavePictureFailed, texts::kSaveLocallyFailed);
    }

    // The whole picture goes into a temporary file first; only a complete file is numbered.
    const std::filesystem::path target = folder / names->finalName.toStdString();
    const std::string stem = target.stem().string();
    auto temp = TempFile::create(target.parent_path(), stem, writer_);
    if (!temp || !temp->writeAll(std::span(bytes->data(), bytes->size())))
        return fail(SaveResult::WriteFailed, texts::kSavePictureFailed, texts::kSaveLocallyFailed);

    shiftNumberedFiles(folder, *count, [&](int k) { return names->numbered(k).toStdString(); });
    if (!temp->commit(target))
        return fail(SaveResult::WriteFailed, texts::kSavePictureFailed, texts::kSaveLocallyFailed);
    return SaveResult::Saved;
}

} // namespace vq::publishing
