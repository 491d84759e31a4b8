// The main window's side of the preview, the driver dialogs, capture-now, the capture sound and
// the streaming capture: options are read here and the plain routines of preview.h, recorder.h
// and capture_now.h do the work.
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "forms/option_keys.h"

#include "capture/capture_now.h"
#include "capture/driver_dialogs.h"
#include "capture/preview.h"
#include "capture/recorder.h"
#include "capture/sound_player.h"
#include "capture/video_recorder.h"
#include "imaging/imager_widget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace {

double spinValue(const TFormGhost &form, QLatin1String tag, double fallback)
{
    const TwwInspectorItem *item = form.InspectorOptions->FindItemByTagString(tag);
    return item ? item->spinValue() : fallback;
}

bool optionOn(const TFormGhost &form, QLatin1String tag)
{
    const TwwInspectorItem *item = form.InspectorOptions->FindItemByTagString(tag);
    return item && item->IsOptionOn();
}

// QSoundEffect plays WAV files without an outside player. It is made at the first sound, so a
// window that never plays one never opens an audio device.
class QtSoundPlayer final : public vq::capture::SoundPlayer {
public:
    void stop() override
    {
        if (effect_)
            effect_->stop();
    }
    void close() override
    {
        if (effect_)
            effect_->setSource(QUrl());
    }
    bool open(const std::string &path) override
    {
        const QString file = QString::fromStdString(path);
        if (!QFileInfo(file).isFile())
            return false;
        if (!effect_)
            effect_ = std::make_unique<QSoundEffect>();
        effect_->setSource(QUrl::fromLocalFile(file));
        return true;
    }
    void play() override
    {
        if (effect_)
            effect_->play();
    }

private:
    std::unique_ptr<QSoundEffect> effect_;
};

// The driver dialogs ask whichever runner the window holds at the time of each dialog.
class ForwardingRunner final : public vq::capture::DialogRunner {
public:
    explicit ForwardingRunner(TFormGhost &form) : form_(form) {}
    int chooseEntry(const std::string &title, const std::vector<std::string> &entries, int current) override
    {
        return form_.DriverDialogRunner ? form_.DriverDialogRunner->chooseEntry(title, entries, current) : -1;
    }
    bool editControls(const std::string &title, const std::vector<vq::capture::Control> &controls,
                      const std::function<bool(std::size_t, int)> &apply) override
    {
        return form_.DriverDialogRunner && form_.DriverDialogRunner->editControls(title, controls, apply);
    }
    bool chooseCompression(const std::string &title, const std::vector<std::string> &codecs, int &codec,
                           int &quality) override
    {
        return form_.DriverDialogRunner && form_.DriverDialogRunner->chooseCompression(title, codecs, codec, quality);
    }

private:
    TFormGhost &form_;
};

// What the plain routines need of the window, answered from its members at each call.
class FormPreviewHost final : public vq::capture::PreviewHost {
public:
    explicit FormPreviewHost(TFormGhost &form) : recorder(*this), form_(form) {}

    vq::capture::CaptureWindow *window() override
    {
        return form_.CaptureWindowSource ? form_.CaptureWindowSource() : nullptr;
    }
    bool connected() override { return form_.Connected; }
    bool minimized() override { return form_.Minimized; }
    bool &previewBusy() override { return form_.PreviewBusy; }
    void pump() override { QCoreApplication::processEvents(); }
    void setPreviewTimer(bool on) override { form_.DataModule.TimerPreview->setEnabled(on); }
    void setDelayPreviewTimer(bool on) override { form_.DataModule.TimerDelayPreview->setEnabled(on); }
    void compose(bool force) override { form_.ComposePicture(force); }
    void clearComposeBusy() override { form_.ComposeBusy = false; }
    void setupFrameFormat() override
    {
        if (form_.CaptureFormatChanged)
            form_.CaptureFormatChanged();
    }
    void updateCaptureSize() override {}
    void log(const std::string &text) override { form_.WriteErrorLog(QString::fromStdString(text)); }
    std::chrono::milliseconds captureStopBound() override { return recorder.stopBound(); }
    bool recording() override { return recorder.running(); }

    vq::capture::CaptureVideoRecorder recorder;

private:
    TFormGhost &form_;
};

} // namespace

vq::capture::PreviewHost &TFormGhost::previewHost()
{
    if (!previewHost_)
        previewHost_ = std::make_shared<FormPreviewHost>(*this);
    return *previewHost_;
}

vq::capture::StreamingOptions TFormGhost::streamingOptions() const
{
    using namespace vq::keys;
    return {spinValue(*this, kFrameRate, 10), optionOn(*this, kCaptureAudio),
            spinValue(*this, kMotionDetectionCaptureVideoSec, 5)};
}

void TFormGhost::bindPreviewHandlers()
{
    CaptureSoundPlayer = std::make_unique<QtSoundPlayer>();
    DriverDialogRunner = vq::capture::makeQtDialogRunner(this);
    DriverDialogs = std::make_shared<vq::capture::DriverDialogHost>(std::make_shared<ForwardingRunner>(*this));
    InspectorOptions->registerEditorChanged(vq::keys::kPreviewRate,
                                            [this](TwwDataInspector &, TwwInspectorItem &) {
                                                wwDBSpinEditPreviewRateChange(nullptr);
                                            });
    // The caption of the motion button is a label of its own, so that a movie can move it.
    fcLabelMotion = new QLabel(fcShapeBtnMotion->text(), fcShapeBtnMotion);
    fcLabelMotion->setObjectName(QStringLiteral("fcLabelMotion"));
    fcLabelMotion->setAlignment(Qt::AlignCenter);
    fcLabelMotion->setAttribute(Qt::WA_TransparentForMouseEvents);
    fcLabelMotion->setGeometry(0, 0, fcShapeBtnMotion->width(), fcShapeBtnMotion->height());
    fcShapeBtnMotion->setText(QString());
    // Every upload and local save shows its picture in the last-saved view, as it was published.
    ShowLastSaved = [this](const vq::imaging::PublishedPicture &published) {
        const vq::imaging::Picture24 &p = published.picture();
        auto *view = qobject_cast<vq::imaging::ImagerWidget *>(ImageLastShot);
        if (!view || p.isEmpty())
            return false;
        view->setPicture(QImage(p.bgr.data(), p.width, p.height, p.stride, QImage::Format_BGR888));
        DataModule.ActionLastSaved->setEnabled(true);
        return true;
    };
}

void TFormGhost::wwDBSpinEditPreviewRateChange(QObject *)
{
    DataModule.TimerPreview->setInterval(
        vq::capture::previewIntervalMs(spinValue(*this, vq::keys::kPreviewRate, 15)));
}

void TFormGhost::applyVideoSizeToCamera()
{
    if (!Connected)
        return;
    if (vq::capture::CaptureWindow *window = previewHost().window())
        window->setVideoFormat(VideoWidth, VideoHeight);
    if (CaptureFormatChanged)
        CaptureFormatChanged();
}

void TFormGhost::ShowVideoFormatDialog()
{
    vq::capture::showDriverDialog(previewHost(), vq::capture::DriverDialog::Format);
    // The served page and the server follow the new picture size.
    if (optionOn(*this, vq::keys::kEnableHttpServer)) {
        stopHttpServer();
        InspectorOptions->callItemChanged(vq::keys::kEnableHttpServer);
    }
}

void TFormGhost::ShowVideoSourceDialog()
{
    vq::capture::showDriverDialog(previewHost(), vq::capture::DriverDialog::Source);
}

void TFormGhost::ShowVideoDisplayDialog()
{
    vq::capture::showDriverDialog(previewHost(), vq::capture::DriverDialog::Display);
}

void TFormGhost::ShowVideoCompressionDialog()
{
    vq::capture::showDriverDialog(previewHost(), vq::capture::DriverDialog::Compression);
}

void TFormGhost::CaptureImageNow()
{
    using namespace vq::keys;
    if (optionOn(*this, kPlayCaptureSound))
        PlayCaptureSound();
    const vq::capture::CaptureNowTargets<vq::platform::AppTimer> targets{
        *DataModule.TimerFTP,         FtpCaptureNow,   SavedFtpInterval,
        *DataModule.TimerSaveLocally, LocalCaptureNow, SavedLocalInterval};
    vq::capture::captureImageNow(targets, optionOn(*this, kEnableFtp));
}

void TFormGhost::PlayCaptureSound()
{
    if (CaptureSoundPlayer)
        vq::capture::playCaptureSound(*CaptureSoundPlayer, optionOn(*this, vq::keys::kPlayCaptureSound),
                                      ProgramFolder.toStdString());
}

bool TFormGhost::StartSequenceCapture(bool toFile)
{
    return vq::capture::startSequenceCapture(previewHost(), streamingOptions(), toFile);
}

vq::capture::VideoRecorder &TFormGhost::videoRecorder()
{
    return static_cast<FormPreviewHost &>(previewHost()).recorder;
}

void TFormGhost::showMovieRunning(bool running)
{
    const vq::capture::LabelOffset offset = vq::capture::motionLabelOffset(running);
    fcLabelMotion->setText(running ? QStringLiteral("movie") : QStringLiteral("motion"));
    fcLabelMotion->move(offset.dx, offset.dy);
}

void TFormGhost::setMotionButtonColour(std::uint32_t colour)
{
    fcShapeBtnMotion->setColour(colour);
}
