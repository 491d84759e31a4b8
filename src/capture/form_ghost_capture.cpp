// The main window's side of the capture driver: the driver list, connect and disconnect, the
// size the driver delivers, the frame format setup and the four capture callbacks. The plain
// work is done by capture_connection.h, capture_size.h and frame_path.h; this file moves widgets,
// timers and option items around those calls and brings capture-thread work to the main thread.
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <exception>

#include "capture/avi_sequence_recorder.h"
#include "capture/caption_options.h"
#include "capture/capture_connection.h"
#include "capture/capture_size.h"
#include "capture/frame_path.h"
#include "capture/recorder.h"
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "forms/option_keys.h"
#include "platform/capture/capture_window.h"
#include "platform/desktop/audio_input.h"
#include "platform/desktop/desktop_services.h"

using namespace vq::capture;

namespace {

const char *const kCaptureErrorCaption = "Error video Varnolt WebCam";
const char *const kDialogActions[] = {"ActionFormatSetup", "ActionSourceSetup", "ActionVideoOutput",
                                      "ActionVideoCompression"};

// The hourglass for as long as a connect runs, on every way out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

void setActionVisible(TDataModule1 &module, const char *name, bool visible)
{
    if (vq::forms::TagAction *action = module.action(QLatin1String(name)))
        action->setVisible(visible);
}

void setActionEnabled(TDataModule1 &module, const char *name, bool enabled)
{
    if (vq::forms::TagAction *action = module.action(QLatin1String(name)))
        action->setEnabled(enabled);
}

void writePlacement(TwwDataInspector &options, const char *tagString, float kept)
{
    TwwInspectorItem *item = options.FindItemByTagString(QLatin1String(tagString));
    if (!item)
        return;
    const int value = placementFromValue(kept);
    item->setEditText(QString::number(value));
    item->setSpinValue(value);
}

} // namespace

void TFormGhost::showLiveImage()
{
    if (ImageLastShot)
        ImageLastShot->hide();
    if (ImageMain)
        ImageMain->show();
}

struct TFormGhost::CaptureState {
    std::unique_ptr<CaptureSystem> system;
    DriverList drivers;
    std::unique_ptr<CaptureConnection> connection;
    FramePath frames;
    /// The window whose callbacks count; read on the capture thread.
    std::atomic<CaptureWindow *> current{nullptr};
    /// Bumped by every connect and disconnect, so that queued calls of an earlier connection
    /// are dropped on arrival.
    std::atomic<std::uint64_t> generation{0};

    // A window destroyed without a shut-down still streams: its thread must stop before the
    // frame path and the form go.
    ~CaptureState()
    {
        current = nullptr;
        if (connection && connection->window()) {
            removeCaptureCallbacks(connection->window());
            connection->window()->driverDisconnect();
        }
        connection.reset();
    }
};

void TFormGhost::CaptureStateDeleter::operator()(CaptureState *state) const { delete state; }

TFormGhost::CaptureState &TFormGhost::captureState()
{
    CaptureState &st = *capture_;
    if (!st.system) {
        st.system = CaptureSystemFactory ? CaptureSystemFactory() : CaptureSystem::createDefault();
        if (!st.system)
            st.system = std::make_unique<CaptureSystem>();
        st.system->setRecorderFactory(aviRecorderFactory());
        if (!st.system->hasAudioSourceFactory()) // tests bring a system with their own
            st.system->setAudioSourceFactory(vq::desktop::defaultAudioInput());
        if (DriverDialogs)
            st.system->setDialogHost(DriverDialogs);
        st.connection = std::make_unique<CaptureConnection>(*st.system, st.drivers, [this](int ms) {
            if (CapturePause)
                CapturePause(ms);
            else
                QThread::msleep(static_cast<unsigned long>(ms));
        });
    }
    return st;
}

CaptureWindow *TFormGhost::captureWindow() const
{
    return capture_ && capture_->connection ? capture_->connection->window() : nullptr;
}

const FrameBitmap24 &TFormGhost::captureFrameBitmap() const { return capture_->frames.frameBitmap(); }

void TFormGhost::bindCaptureHandlers()
{
    capture_.reset(new CaptureState);
    FrameBitmapSource = [this]() -> const FrameBitmap24 * {
        const FrameBitmap24 &frame = capture_->frames.frameBitmap();
        return frame.empty() ? nullptr : &frame;
    };
    // The preview, the driver dialogs and the recordings reach the camera through these.
    CaptureWindowSource = [this] { return captureWindow(); };
    CaptureFormatChanged = [this] {
        SetupFrameFormat();
        UpdateCaptureSize();
    };
    InspectorOptions->registerCloseUp(vq::keys::kSelectDriver,
                                      [this](TwwDataInspector &, TwwInspectorItem &) {
                                          wwDBComboBoxSelectDriverCloseUp(nullptr);
                                      });
    // Without a camera the motion button is grey and does nothing.
    fcShapeBtnMotion->setEnabled(false);
    fcShapeBtnMotion->setColour(kButtonNoCamera);
}

void TFormGhost::wwDBComboBoxSelectDriverCloseUp(QObject *) { ConnectCapture(); }

// ---- driver list, connect, disconnect ----

void TFormGhost::FillDriverList()
{
    TwwInspectorItem *item = InspectorOptions->FindItemByTagString(vq::keys::kSelectDriver);
    if (!item)
        return;
    CaptureState &st = captureState();
    QStringList entries = item->comboItems();
    for (const std::string &text : st.drivers.fill(*st.system))
        entries << QString::fromStdString(text);
    item->setComboItems(entries);
}

void TFormGhost::showCaptureConnected(bool connected)
{
    DataModule.TimerPreview->setEnabled(connected);
    setActionEnabled(DataModule, "ActionMovie", connected);
    fcShapeBtnMotion->setEnabled(connected);
    // The button shows the stored "Enable motion detection", not "off", once a camera answers.
    InspectorOptionsItems9Items0ItemChanged(QStringLiteral("0"));
    if (TwwInspectorItem *group = InspectorOptions->FindItemByTagString(vq::keys::kMotionDetection))
        group->setVisible(connected);
    InspectorOptions->SuspendRedraw();
    InspectorOptions->ResumeRedraw(true);
}

void TFormGhost::ConnectCapture()
{
    if (ConnectBusy)
        return;
    ConnectBusy = true;
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{ConnectBusy};
    QCoreApplication::processEvents();
    BusyCursor cursor;
    DisconnectCapture();

    CaptureState &st = captureState();
    TwwInspectorItem *driver = InspectorOptions->FindItemByTagString(vq::keys::kSelectDriver);
    ConnectRequest request;
    request.comboIndex = driver ? driver->comboIndex() : -1;
    request.storedText = driver ? driver->EditText().toStdString() : std::string();
    request.videoWidth = VideoWidth;
    request.videoHeight = VideoHeight;
    request.userData = this;

    ConnectHooks hooks;
    hooks.openVideoDeviceGroup = [this] {
        fcButtonGroupTitlefcShapeBtnWebCam->setDown(true);
        fcButtonGroupTitlefcShapeBtnWebCamClick(nullptr);
        fcOutlookBar1->setCurrentIndex(0);
        openGroup(*InspectorOptions, vq::keys::kVideoDevice);
    };
    hooks.setupFrameFormat = [this, &st] {
        // The driver answered: from here on the window counts as connected.
        Connected = true;
        ++st.generation;
        st.current = st.connection->window();
        DataModule.ActionVideoOptions->setEnabled(true);
        SetupFrameFormat();
    };
    hooks.updateCaptureSize = [this] { UpdateCaptureSize(); };
    hooks.installCallbacks = [this](CaptureWindow *window) { InstallCaptureCallbacks(window); };
    hooks.pump = [] { QCoreApplication::processEvents(); };

    const ConnectOutcome outcome = st.connection->connect(request, hooks);
    if (outcome.result == ConnectOutcome::Result::Busy)
        return;
    if (driver && outcome.selectedEntry > 0) {
        driver->setEditorReadOnly(false);
        driver->setComboIndex(outcome.selectedEntry);
        driver->setEditorReadOnly(true);
        driver->setEditorText(QString::fromStdString(outcome.storedText));
        driver->setEditText(QString::fromStdString(outcome.storedText));
    }
    if (!outcome.log.empty())
        WriteErrorLog(QString::fromStdString(outcome.log));

    if (outcome.result == ConnectOutcome::Result::Connected) {
        Connected = true;
        DataModule.ActionVideoOptions->setEnabled(true);
        setActionVisible(DataModule, "ActionVideoCompression", true);
        setActionVisible(DataModule, "ActionSourceSetup", outcome.caps.hasDlgSource);
        setActionVisible(DataModule, "ActionFormatSetup", outcome.caps.hasDlgFormat);
        setActionVisible(DataModule, "ActionVideoOutput", outcome.caps.hasDlgDisplay);
        DataModule.ActionLastSavedExecute(nullptr);
        showCaptureConnected(true);
        return;
    }
    // No camera: "no driver", nothing answered, or its capabilities could not be read.
    Connected = false;
    st.current = nullptr;
    ++st.generation;
    ComposePicture(true);
    DataModule.ActionVideoOptions->setEnabled(false);
    for (const char *name : kDialogActions)
        setActionVisible(DataModule, name, false);
}

void TFormGhost::DisconnectCapture()
{
    if (!capture_ || !capture_->connection)
        return;
    CaptureState &st = *capture_;
    st.connection->disconnect([this, &st] {
        Connected = false;
        // Callbacks still running on the capture thread until their removal see no window.
        st.current = nullptr;
        ++st.generation;
        showCaptureConnected(false);
        showLiveImage();
        DataModule.ActionVideoOptions->setEnabled(false);
    });
}

void TFormGhost::closeDecompressor()
{
    if (capture_)
        capture_->frames.close();
}

// ---- picture size and frame format ----

void TFormGhost::UpdateCaptureSize()
{
    const QSize old(VideoWidth, VideoHeight);
    const CaptureSize size = readCaptureSize(captureWindow());
    QSize now = old;
    if (size.statusRead) {
        VideoWidth = size.width;
        VideoHeight = size.height;
        now = QSize(VideoWidth, VideoHeight);
        // The item's handler must not run: this is the size the driver delivers.
        if (TwwInspectorItem *item = InspectorOptions->FindItemByTagString(vq::keys::kVideoWindowSize))
            item->setEditText(QString::fromStdString(videoSizeText(VideoWidth, VideoHeight)));
        ArrangeControls();
    }
    const KeptPlacements k = rescalePlacements(
        {TextStampX, TextStampY, TimeStampX, TimeStampY, PictureStampX, PictureStampY}, old, now);
    TextStampX = k.textX;
    TextStampY = k.textY;
    TimeStampX = k.timeX;
    TimeStampY = k.timeY;
    PictureStampX = k.pictureX;
    PictureStampY = k.pictureY;
    TwwDataInspector &opts = *InspectorOptions;
    writePlacement(opts, "Text horisontal placement", TextStampX);
    writePlacement(opts, "Text vertical placement", TextStampY);
    writePlacement(opts, "Time horisontal placement", TimeStampX);
    writePlacement(opts, "Time vertical placement", TimeStampY);
    writePlacement(opts, "Picture horisontal placement", PictureStampX);
    writePlacement(opts, "Picture vertical placement", PictureStampY);
    opts.SuspendRedraw();
    opts.ResumeRedraw(true);
    ComposePicture(false);
}

void TFormGhost::SetupFrameFormat()
{
    if (!Connected || !capture_)
        return;
    CaptureWindow *window = captureWindow();
    Format source;
    if (!window || !window->getVideoFormat(source))
        return;
    const SetupResult result = capture_->frames.setup(source);
    if (!result.log.empty())
        WriteErrorLog(QString::fromStdString(result.log));
}

// ---- callbacks ----

void TFormGhost::InstallCaptureCallbacks(CaptureWindow *window)
{
    if (!window)
        return;
    CaptureState &st = *capture_;
    const std::uint64_t generation = st.generation.load();
    CaptureHandlers handlers;
    handlers.frame = [this](CaptureWindow *w, const FrameHeader &h) { OnCaptureFrame(w, h); };
    handlers.stream = [this](CaptureWindow *w, const FrameHeader &h) { OnCaptureStreamFrame(w, h); };
    // May run on the capture thread: the box is shown by the main thread, never waited for.
    handlers.error = [this, &st, generation](CaptureWindow *w, int id, const std::string &text) {
        if (id == 0)
            return;
        const QString message = QString::fromStdString(text);
        QMetaObject::invokeMethod(
            this,
            [this, &st, generation, w, id, message] {
                if (st.generation.load() == generation)
                    OnCaptureError(w, id, message);
            },
            Qt::QueuedConnection);
    };
    handlers.status = [this, &st, generation](CaptureWindow *w, int id, const std::string &text) {
        OnCaptureStatus(w);
        if (id != kStatusVideoOnly)
            return;
        // A recording that asked for sound but records the video alone says so once.
        const QString message = QString::fromStdString(text);
        QMetaObject::invokeMethod(
            this,
            [this, &st, generation, message] {
                if (st.generation.load() != generation)
                    return;
                WriteErrorLog(message);
                ShowStatusText(message);
            },
            Qt::QueuedConnection);
    };
    installCaptureCallbacks(window, handlers);
}

void TFormGhost::RemoveCaptureCallbacks(CaptureWindow *window) { removeCaptureCallbacks(window); }

void TFormGhost::OnCaptureFrame(CaptureWindow *window, const FrameHeader &header)
{
    if (!capture_ || window == nullptr || window != captureWindow())
        return;
    try {
        const FrameResult result = capture_->frames.loadFrame(header);
        if (!result.log.empty())
            WriteErrorLog(QString::fromStdString(result.log));
        switch (result.outcome) {
        case FrameOutcome::Loaded:
            ComposePicture(false);
            break;
        case FrameOutcome::FormatChanged:
            SetupFrameFormat();
            break;
        case FrameOutcome::Dropped:
            break;
        }
    } catch (const std::exception &) {
        WriteErrorLog(QStringLiteral("Frame Callback failed"));
        SetupFrameFormat();
    }
}

void TFormGhost::OnCaptureStreamFrame(CaptureWindow *window, const FrameHeader &header)
{
    CaptureState &st = *capture_;
    if (window == nullptr || window != st.current.load())
        return;
    const std::uint64_t generation = st.generation.load();
    // The main thread takes the newest frame: one queued call however many frames arrive
    // meanwhile, and nothing here waits for it.
    const auto later = [this, &st, generation](auto work) {
        QMetaObject::invokeMethod(
            this,
            [&st, generation, work] {
                if (st.generation.load() == generation)
                    work();
            },
            Qt::QueuedConnection);
    };
    try {
        FramePath::StreamResult result = st.frames.acceptStreamFrame(header);
        if (!result.log.empty())
            later([this, log = QString::fromStdString(result.log)] { WriteErrorLog(log); });
        if (result.post)
            later([this, &st] {
                try {
                    if (Connected && st.frames.takeStreamFrame())
                        ComposePicture(false);
                } catch (const std::exception &) {
                    WriteErrorLog(QStringLiteral("Video Stream Callback failed"));
                    SetupFrameFormat();
                }
            });
    } catch (const std::exception &) {
        later([this] {
            WriteErrorLog(QStringLiteral("Video Stream Callback failed"));
            SetupFrameFormat();
        });
    }
}

void TFormGhost::OnCaptureError(CaptureWindow *window, int id, const QString &text)
{
    if (window == nullptr || window != captureWindow())
        return;
    const std::optional<std::string> message = captureErrorMessage(id, text.toStdString());
    if (!message)
        return;
    const QString shown = QString::fromStdString(*message);
    if (Services.errors)
        Services.errors->showCaptioned(QString::fromLatin1(kCaptureErrorCaption), shown);
    WriteErrorLog(shown);
}

void TFormGhost::OnCaptureStatus(CaptureWindow *) {}
