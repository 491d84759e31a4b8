// The data module's timers and actions of the live picture: the preview grab, the idle picture,
// the extra grab, the streaming capture during a driver dialog, the movie, the driver dialogs,
// capture-now, the video size, the last-saved view and the watermark switch.
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "forms/option_keys.h"

#include "capture/preview.h"
#include "capture/recorder.h"
#include "capture/video_recorder.h"

#include <QApplication>
#include <QCursor>

#include <string>
#include <vector>

namespace {

bool optionOn(QLatin1String tag)
{
    const TwwInspectorItem *item = FormGhost->InspectorOptions->FindItemByTagString(tag);
    return item && item->IsOptionOn();
}

// The hourglass for the length of a scope, whatever way it is left.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// A dialog action: the dialog, then "Video Options" remembers it and the preview may grab again.
void runDriverDialog(TDataModule1 &module, int tag, void (TFormGhost::*show)())
{
    // A dialog stops the streaming capture: none while a motion action may be recording.
    if (!FormGhost || FormGhost->MotionBusy)
        return;
    (FormGhost->*show)();
    module.ActionVideoOptions->Tag = tag;
    FormGhost->PreviewBusy = false;
}

} // namespace

void TDataModule1::bindPreviewHandlers()
{
    TimerRefreshMain->setInterval(1);
    connect(TimerPreview, &vq::platform::AppTimer::tick, this, [this] { TimerPreviewTimer(nullptr); });
    connect(Timer1, &vq::platform::AppTimer::tick, this, [this] { TimerRefreshImageMain(nullptr); });
    connect(TimerRefreshMain, &vq::platform::AppTimer::tick, this, [this] { TimerRefreshMainTimer(nullptr); });
    connect(TimerDelayPreview, &vq::platform::AppTimer::tick, this, [this] { TimerDelayPreviewTimer(nullptr); });
    connect(TimerMovie, &vq::platform::AppTimer::tick, this, [this] { TimerMovieTimer(nullptr); });

    const struct {
        vq::forms::TagAction *action;
        const char *hint;
        void (TDataModule1::*execute)(QObject *);
    } actions[] = {
        {ActionVideoWindowSize, "Video Window Size.  Ctrl+S", &TDataModule1::ActionVideoWindowSizeExecute},
        {ActionCaptureImage, "Capture an Image. Save and FTP upload, if enabled. Ctrl+I",
         &TDataModule1::ActionCaptureImageExecute},
        {ActionMovie, "Movie Save. Ctrl+M", &TDataModule1::ActionMovieExecute},
        {ActionVideoOptions, "Video Options", &TDataModule1::ActionVideoOptionsExecute},
        {ActionFormatSetup, "Video Format Ctrl+T", &TDataModule1::ActionFormatSetupExecute},
        {ActionSourceSetup, "Video Source Ctrl+V", &TDataModule1::ActionSourceSetupExecute},
        {ActionVideoCompression, "Video Compression Ctrl+R", &TDataModule1::ActionVideoCompressionExecute},
        {ActionVideoOutput, "Video Output Ctrl+O", &TDataModule1::ActionVideoOutputExecute},
        {ActionLastSaved, "Last Saved. Ctrl+L", &TDataModule1::ActionLastSavedExecute},
        {ActionMark, "Watermark. Ctrl+W", &TDataModule1::ActionMarkExecute},
    };
    for (const auto &a : actions) {
        a.action->setStatusTip(QString::fromLatin1(a.hint));
        a.action->setToolTip(QString::fromLatin1(a.hint));
        // The user's command only: code that sets a check state must not run the action.
        connect(a.action, &QAction::triggered, this, [this, execute = a.execute] { (this->*execute)(nullptr); });
    }
    ActionMovie->setEnabled(false);
    ActionVideoOptions->setEnabled(false);
    ActionLastSaved->setEnabled(false);
}

void TDataModule1::ActionLastSavedExecute(QObject *)
{
    if (!FormGhost)
        return;
    FormGhost->ImageLastShot->setVisible(ActionLastSaved->isChecked());
    FormGhost->ImageMain->setVisible(!ActionLastSaved->isChecked());
}

void TDataModule1::ActionMarkExecute(QObject *)
{
    if (!FormGhost)
        return;
    TFormGhost &f = *FormGhost;
    if (TwwInspectorItem *item = f.InspectorOptions->FindItemByTagString(QStringLiteral("Enable picture stamp")))
        item->SetOptionOn(ActionMark->isChecked());
    f.InspectorOptionsItems4Items0ItemChanged(QStringLiteral("0"));
    if (f.Initialized)
        f.openGroup(*f.InspectorOptions, QStringLiteral("Watermark"));
    f.InspectorOptions->SuspendRedraw();
    f.InspectorOptions->ResumeRedraw(true);
}

void TDataModule1::TimerPreviewTimer(QObject *)
{
    if (FormGhost)
        vq::capture::previewTick(FormGhost->previewHost());
}

void TDataModule1::TimerRefreshImageMain(QObject *)
{
    if (FormGhost && !FormGhost->Connected)
        FormGhost->ComposePicture(false);
}

void TDataModule1::TimerRefreshMainTimer(QObject *)
{
    TimerRefreshMain->setEnabled(false);
    TimerPreviewTimer(nullptr);
}

void TDataModule1::TimerDelayPreviewTimer(QObject *)
{
    if (FormGhost)
        vq::capture::delayedStreamingTick(FormGhost->previewHost(), FormGhost->streamingOptions());
    else
        TimerDelayPreview->setEnabled(false);
}

void TDataModule1::ActionMovieExecute(QObject *)
{
    if (!FormGhost)
        return;
    if (!ActionMovie->isChecked()) {
        // A second press: a recording under way runs to its length with the movie on; with
        // none (a length of 0 records nothing and its timer never fires) the movie ends now.
        if (FormGhost->videoRecorder().running())
            ActionMovie->setChecked(true);
        else
            TimerMovieTimer(nullptr);
        return;
    }
    TimerMovie->setEnabled(false);
    TimerMovie->setInterval(vq::capture::movieTimerIntervalMs(FormGhost->streamingOptions().lengthSec));
    TimerMovie->setEnabled(true);
    FormGhost->showMovieRunning(true);
    FormGhost->setMotionButtonColour(vq::capture::kButtonBusy);
    TimerMotion->setEnabled(true);
}

void TDataModule1::TimerMovieTimer(QObject *)
{
    TimerMovie->setEnabled(false);
    if (!FormGhost)
        return;
    FormGhost->setMotionButtonColour(vq::capture::motionButtonColour(
        FormGhost->fcShapeBtnMotion->isEnabled(), optionOn(vq::keys::kEnableMotionDetection)));
    if (ActionMovie->isChecked() && optionOn(vq::keys::kPlayCaptureSound))
        FormGhost->PlayCaptureSound();
    FormGhost->showMovieRunning(false);
    ActionMovie->setChecked(false);
}

void TDataModule1::ActionCaptureImageExecute(QObject *)
{
    if (FormGhost)
        FormGhost->CaptureImageNow();
}

void TDataModule1::ActionFormatSetupExecute(QObject *) { runDriverDialog(*this, 0, &TFormGhost::ShowVideoFormatDialog); }
void TDataModule1::ActionSourceSetupExecute(QObject *) { runDriverDialog(*this, 1, &TFormGhost::ShowVideoSourceDialog); }
void TDataModule1::ActionVideoOutputExecute(QObject *) { runDriverDialog(*this, 2, &TFormGhost::ShowVideoDisplayDialog); }
void TDataModule1::ActionVideoCompressionExecute(QObject *)
{
    runDriverDialog(*this, 3, &TFormGhost::ShowVideoCompressionDialog);
}

void TDataModule1::ActionVideoOptionsExecute(QObject *)
{
    vq::capture::DriverDialog dialog{};
    if (!vq::capture::driverDialogForTag(ActionVideoOptions->Tag, dialog))
        return;
    switch (dialog) {
    case vq::capture::DriverDialog::Format: ActionFormatSetupExecute(nullptr); break;
    case vq::capture::DriverDialog::Source: ActionSourceSetupExecute(nullptr); break;
    case vq::capture::DriverDialog::Display: ActionVideoOutputExecute(nullptr); break;
    case vq::capture::DriverDialog::Compression: ActionVideoCompressionExecute(nullptr); break;
    }
}

void TDataModule1::ActionVideoWindowSizeExecute(QObject *)
{
    if (!FormGhost)
        return;
    TFormGhost &form = *FormGhost;
    ActionVideoWindowSize->setEnabled(false);
    if (TwwInspectorItem *size = form.InspectorOptions->FindItemByTagString(vq::keys::kVideoWindowSize)) {
        std::vector<std::string> picks;
        for (const QString &pick : size->PickList().items)
            picks.push_back(pick.toStdString());
        size->setEditText(QString::fromStdString(vq::capture::nextVideoWindowSize(picks, size->EditText().toStdString())));
    }
    {
        WaitCursor hourglass;
        try {
            if (form.Connected) {
                form.SkipRelayout = true;
                form.InspectorOptionsItems0Items5ItemChanged(QStringLiteral("0"));
                form.SkipRelayout = false;
                form.applyVideoSizeToCamera();
            } else {
                form.InspectorOptionsItems0Items5ItemChanged(QStringLiteral("0"));
            }
        } catch (...) {
            form.SkipRelayout = false;
            form.WriteErrorLog(QStringLiteral("Set video window size failed"));
        }
        if (form.Initialized) {
            form.fcImageBtnExpand->Tag = 1;
            form.fcImageBtnExpandClick(nullptr);
            form.openGroup(*form.InspectorOptions, vq::keys::kVideoDevice);
        }
        if (form.InspectorOptionsView)
            form.InspectorOptionsView->update();
        form.BuildPageTemplate();
    }
    ActionVideoWindowSize->setEnabled(true);
}
