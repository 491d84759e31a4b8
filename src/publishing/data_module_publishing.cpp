// The data module's publishing timers: one FTP upload step per tick of TimerFTP and one local save
// per tick of TimerSaveLocally, each guarded by its busy flag, with the button yellow meanwhile
// and the timer re-armed from its enable item at the end; and the motion action of TimerMotion.
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "forms/option_keys.h"

#include "publishing/file_names.h"
#include "publishing/ftp_publisher.h"
#include "publishing/local_saver.h"
#include "publishing/motion_action.h"
#include "publishing/publishing_options.h"
#include "publishing/publishing_texts.h"

#include "album/album_list_model.h"
#include "capture/capture_now.h"
#include "capture/preview.h"

#include <QFileInfo>
#include <QStackedWidget>

#include <exception>

namespace pub = vq::publishing;
using namespace vq::keys;

namespace {

constexpr std::uint32_t kButtonOn = 0x00FF00;   // lime
constexpr std::uint32_t kButtonOff = 0xC0DCC0;  // money green
constexpr std::uint32_t kButtonBusy = 0x00FFFF; // yellow
constexpr int kCaptureNowIntervalMs = 1;

bool optionOn(const TFormGhost &form, QLatin1String tag)
{
    const TwwInspectorItem *item = form.InspectorOptions->FindItemByTagString(tag);
    return item && item->IsOptionOn();
}

pub::OptionText optionTexts(const TFormGhost &form)
{
    return [&form](QLatin1String tag) {
        const TwwInspectorItem *item = form.InspectorOptions->FindItemByTagString(tag);
        return item ? item->EditText() : QString();
    };
}

// A capture-now was served: the timer gets its normal interval back.
void restoreInterval(vq::platform::AppTimer &timer, int savedInterval)
{
    if (timer.interval() == kCaptureNowIntervalMs)
        timer.setInterval(savedInterval);
}

// The end of every tick: the timer runs on while its activity is switched on.
void rearm(TFormGhost &form, vq::platform::AppTimer &timer, vq::forms::TagButton *button, QLatin1String enableTag)
{
    if (optionOn(form, enableTag)) {
        timer.setEnabled(true);
        form.setPublishButtonColour(button, kButtonOn);
    } else {
        form.setPublishButtonColour(button, kButtonOff);
    }
}

void showBusy(TFormGhost &form, vq::forms::TagButton *button)
{
    form.setPublishButtonColour(button, kButtonBusy);
    button->repaint();
}

// The window's side of the motion action.
class FormMotionHost final : public pub::MotionActionHost {
public:
    FormMotionHost(TFormGhost &form, TDataModule1 &module) : form_(form), module_(module) {}
    void requestFtpNow() override
    {
        vq::capture::requestCaptureNow(*module_.TimerFTP, form_.FtpCaptureNow, form_.SavedFtpInterval);
    }
    void requestLocalNow() override
    {
        vq::capture::requestCaptureNow(*module_.TimerSaveLocally, form_.LocalCaptureNow, form_.SavedLocalInterval);
    }

private:
    TFormGhost &form_;
    TDataModule1 &module_;
};

pub::MotionSettings motionSettings(const TFormGhost &form)
{
    const TwwInspectorItem *folder = form.InspectorOptions->FindItemByTagString(kMotionDetectionTargetFolder);
    const vq::capture::StreamingOptions streaming = form.streamingOptions();
    return {optionOn(form, kEnableMotionDetection), optionOn(form, kMotionDetectionUploadToFtp),
            optionOn(form, kMotionDetectionPicture), optionOn(form, kMotionDetectionCaptureVideo),
            folder ? folder->EditText() : QString(), streaming.lengthSec, streaming.frameRate,
            streaming.captureAudio};
}

// A stored video or picture renumbered the older ones of its folder: the Album page showing that
// folder would list the old sizes and times under names that now hold other files, and delete by them.
void refreshAlbumShowing(TFormGhost &form, TDataModule1 &module, const QString &folder)
{
    if (!form.AlbumList || !form.PageControl1 || form.PageControl1->currentWidget() != form.TabSheetAlbum)
        return;
    if (QFileInfo(form.AlbumList->folder()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath())
        module.ActionRefresh->trigger();
}

} // namespace

void TDataModule1::bindPublishingHandlers()
{
    connect(TimerFTP, &vq::platform::AppTimer::tick, this, [this] { TimerFTPTimer(nullptr); });
    connect(TimerSaveLocally, &vq::platform::AppTimer::tick, this, [this] { TimerSaveLocallyTimer(nullptr); });
    connect(TimerMotion, &vq::platform::AppTimer::tick, this, [this] { TimerMotionTimer(nullptr); });
}

// ---- FTP upload ----

void TDataModule1::TimerFTPTimer(QObject *)
{
    TFormGhost *form = FormGhost;
    if (!form || form->FtpBusy)
        return;
    TimerFTP->setEnabled(false);
    form->FtpBusy = true;
    showBusy(*form, form->fcShapeBtnFtp);
    try {
        UploadPictureByFtp();
    } catch (const std::exception &) {
        form->WriteErrorLog(QString::fromLatin1(pub::texts::kFtpUploadFailed));
        // A step that never began has no end of its own to come.
        if (form->FtpBusy && !form->FtpUploader().running())
            FtpUploadFinished();
    }
}

void TDataModule1::UploadPictureByFtp()
{
    TFormGhost &form = *FormGhost;
    // The options are read afresh at every step.
    form.FtpUploader().start(pub::readFtpSettings(optionTexts(form)), {form.FtpCaptureNow, form.Minimized});
}

void TDataModule1::FtpUploadFinished()
{
    TFormGhost *form = FormGhost;
    if (!form)
        return;
    form->FtpBusy = false;
    form->FtpCaptureNow = false;
    form->FtpTransferring = false;
    restoreInterval(*TimerFTP, form->SavedFtpInterval);
    // "FTP Interval" is not read here: with it off the timer ticks on and each step stops at its gate.
    rearm(*form, *TimerFTP, form->fcShapeBtnFtp, kEnableFtp);
}

void TDataModule1::IdFTP1WorkBegin(QObject *)
{
    if (FormGhost)
        FormGhost->FtpTransferring = true;
}

void TDataModule1::IdFTP1WorkEnd(QObject *)
{
    if (FormGhost)
        FormGhost->FtpTransferring = false;
}

// ---- local saving ----

void TDataModule1::TimerSaveLocallyTimer(QObject *)
{
    TFormGhost *form = FormGhost;
    if (!form || form->LocalBusy)
        return;
    TimerSaveLocally->setEnabled(false);
    form->LocalBusy = true;
    showBusy(*form, form->fcShapeBtnLocally);
    try {
        SavePictureLocally();
    } catch (const std::exception &) {
        form->WriteErrorLog(QString::fromLatin1(pub::texts::kSavePictureFailed));
    }
    form->LocalBusy = false;
    form->LocalCaptureNow = false;
    restoreInterval(*TimerSaveLocally, form->SavedLocalInterval);
    rearm(*form, *TimerSaveLocally, form->fcShapeBtnLocally, kEnablePicture);
}

void TDataModule1::SavePictureLocally()
{
    TFormGhost &form = *FormGhost;
    const pub::LocalSettings settings = pub::readLocalSettings(optionTexts(form));
    if (form.LocalPictureSaver().save(settings, {form.LocalCaptureNow, form.Minimized}) == pub::SaveResult::Saved)
        refreshAlbumShowing(form, *this, pub::localFolder(settings.targetFolder, form.ProgramFolder));
}

// ---- motion actions ----

void TDataModule1::TimerMotionTimer(QObject *)
{
    TFormGhost *form = FormGhost;
    // A motion event during the action leaves the timer on: one more action follows this one.
    if (!form || form->MotionBusy)
        return;
    TimerMotion->setEnabled(false);
    form->MotionBusy = true;
    ActionVideoOptions->setEnabled(false);  // no driver dialog during a recording
    bool ok = true;
    try {
        RunMotionAction();
    } catch (const std::exception &) {
        ok = false;
    }
    // A recording ends the action when the recorder reports.
    if (!form->MotionActions().recording())
        MotionActionFinished(ok);
}

void TDataModule1::RunMotionAction()
{
    TFormGhost &form = *FormGhost;
    FormMotionHost host(form, *this);
    form.MotionActions().start(motionSettings(form), ActionMovie->isChecked(), host, form.ProgramFolder);
}

void TDataModule1::MotionActionFinished(bool ok)
{
    TFormGhost *form = FormGhost;
    if (!form)
        return;
    if (!ok)
        form->WriteErrorLog(QStringLiteral("Motion detection failed"));
    if (form->shutDown())
        return;
    if (ok)
        refreshAlbumShowing(*form, *this, pub::localFolder(motionSettings(*form).targetFolder, form->ProgramFolder));
    if (form->InspectorOptionsView)
        form->InspectorOptionsView->update();
    ActionVideoOptions->setEnabled(form->Connected);
    form->MotionBusy = false;
}
