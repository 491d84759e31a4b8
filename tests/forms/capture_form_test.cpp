// The capture driver on the main window: the driver list, connect and disconnect, the delivered
// size, frames into the frame bitmap and the driver's errors, on the real forms with the test
// pattern camera (VQ_SYNTHETIC_CAMERA) or a test-built capture system.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include "form_fixture.h"

#include "capture/capture_size.h"
#include "capture/frame_path.h"
#include "capture/recorder.h"
#include "capture/video_recorder.h"
#include "forms/option_keys.h"
#include "platform/capture/capture_window.h"
#include "platform/capture/synthetic_camera.h"

namespace {

using namespace vq::capture;

constexpr const char *kTestCamera = "Test Pattern Camera synthetic:0";

class CaptureForm : public FormFixture {
protected:
    void SetUp() override
    {
        // Read when the capture system is made, at the driver list of the start-up.
        qputenv("VQ_SYNTHETIC_CAMERA", "1");
        FormFixture::SetUp();
        form->CapturePause = [this](int ms) { pauses.push_back(ms); };
    }
    void TearDown() override
    {
        FormFixture::TearDown();
        qunsetenv("VQ_SYNTHETIC_CAMERA");
    }

    // The actions of the driver dialogs and the movie; a data module without one answers `absent`.
    bool actionVisible(const char *name, bool absent) const
    {
        const QAction *a = module->action(QLatin1String(name));
        return a ? a->isVisible() : absent;
    }
    bool actionEnabled(const char *name, bool absent) const
    {
        const QAction *a = module->action(QLatin1String(name));
        return a ? a->isEnabled() : absent;
    }
    std::uint32_t motionColour() const { return form->fcShapeBtnMotion->property("colour").toUInt(); }
    // Lets queued calls run until `done` holds or five seconds pass.
    template <class Predicate> bool pumpUntil(Predicate done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return done();
    }
    void pumpFor(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The ids of the process's threads.
    // Threads of the program's own (they carry the process name); Qt and the sound system name
    // theirs, and those may come and go with their own pools.
    static QStringList threads()
    {
        const auto comm = [](const QString &task) {
            QFile f(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
        };
        const QByteArray own = comm(QString::number(::getpid()));
        QStringList ids;
        for (const QString &id : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (comm(id) == own)
                ids << id;
        return ids;
    }

    std::vector<int> pauses;
};

// Catches: a first start that lists no test camera, connects nothing, asks for another size or
// forgets the chosen driver.
TEST_F(CaptureForm, FirstStartConnectsTheTestCameraAtThePictureSize)
{
    const struct {
        const char *width, *height, *sizeText;
    } cases[] = {{"320", "240", "320 x 240"}, {"640", "480", "640 x 480"}, {"176", "144", "176 x 144"}};
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        item(QLatin1String("PanelWidth")).setEditText(QString::fromLatin1(c.width));
        item(QLatin1String("PanelHeight")).setEditText(QString::fromLatin1(c.height));
        item(QLatin1String("Video Window Size")).setEditText(QString::fromLatin1(c.sizeText));
        form->FormCreate(nullptr);

        TwwInspectorItem &driver = item(vq::keys::kSelectDriver);
        EXPECT_EQ(driver.comboItems(), (QStringList{QStringLiteral("no driver"), QString::fromLatin1(kTestCamera)}));
        ASSERT_TRUE(form->Connected) << c.sizeText;
        EXPECT_EQ(driver.EditText(), QString::fromLatin1(kTestCamera)) << "stored for the next start";
        EXPECT_EQ(driver.comboIndex(), 1);
        EXPECT_TRUE(driver.editorReadOnly());
        ASSERT_NE(form->captureWindow(), nullptr);
        Format format;
        ASSERT_TRUE(form->captureWindow()->getVideoFormat(format));
        EXPECT_EQ(format.fourcc, kFourccBgr24) << "the 24-bit request";
        EXPECT_EQ(QStringLiteral("%1 x %2").arg(format.width).arg(format.height), QString::fromLatin1(c.sizeText));
        EXPECT_EQ(item(vq::keys::kVideoWindowSize).EditText(), QString::fromLatin1(c.sizeText));
        EXPECT_EQ(QStringLiteral("%1 x %2").arg(form->VideoWidth).arg(form->VideoHeight), QString::fromLatin1(c.sizeText));

        // The first start brings the camera's options forward.
        EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetWebCam);
        EXPECT_TRUE(item(vq::keys::kVideoDevice).Expanded());
        // The connected window.
        EXPECT_TRUE(module->TimerPreview->enabled());
        EXPECT_TRUE(module->ActionVideoOptions->isEnabled());
        EXPECT_TRUE(actionEnabled("ActionMovie", true));
        EXPECT_TRUE(actionVisible("ActionVideoCompression", true));
        EXPECT_TRUE(actionVisible("ActionFormatSetup", true));
        EXPECT_TRUE(item(vq::keys::kMotionDetection).Visible());
        EXPECT_TRUE(form->fcShapeBtnMotion->isEnabled());
        EXPECT_EQ(motionColour(), 0xC0DCC0u);
        EXPECT_TRUE(errors.shown.isEmpty());
        EXPECT_FALSE(form->ConnectBusy);
    }
}

// Catches: a start without any camera that is "connected", shows no picture or pauses.
TEST_F(CaptureForm, WithoutACameraTheIdlePictureShows)
{
    qunsetenv("VQ_SYNTHETIC_CAMERA");
    form->FormCreate(nullptr);
    EXPECT_EQ(item(vq::keys::kSelectDriver).comboItems(), QStringList{QStringLiteral("no driver")});
    EXPECT_FALSE(form->Connected);
    EXPECT_EQ(form->captureWindow(), nullptr);
    EXPECT_TRUE(item(vq::keys::kSelectDriver).EditText().isEmpty()) << "nothing found, nothing stored";
    EXPECT_NE(form->OutputPicture.take(), nullptr);
    EXPECT_FALSE(item(vq::keys::kMotionDetection).Visible());
    EXPECT_FALSE(form->fcShapeBtnMotion->isEnabled());
    EXPECT_EQ(motionColour(), 0xDDDDDDu);
    EXPECT_TRUE(pauses.empty());
    EXPECT_TRUE(errors.shown.isEmpty());
}

// Catches: a stored driver text matched with its case, an unmatched or refusing driver left
// "connected" with a frozen picture, or a failure that is not logged.
TEST_F(CaptureForm, StoredDriverTextChoosesTheDriver)
{
    const struct {
        const char *name;
        const char *stored;
        bool failConnect, failCaps;
        bool connected;
        const char *log;
    } cases[] = {
        {"other case", "test pattern CAMERA SYNTHETIC:0", false, false, true, nullptr},
        {"camera gone", "USB Camera usb-0000:00:14.0-1", false, false, false, nullptr},
        {"no driver", "no driver", false, false, false, nullptr},
        {"refuses", kTestCamera, true, false, false, "Video driver connect failed"},
        {"capabilities unreadable", kTestCamera, false, true, false, "Video driver capabilities could not be read"},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        SyntheticConfig config;
        config.failConnect = c.failConnect;
        config.failCaps = c.failCaps;
        useCamera(config);
        item(vq::keys::kSelectDriver).setEditText(QString::fromLatin1(c.stored));
        form->FormCreate(nullptr);

        EXPECT_EQ(form->Connected, c.connected) << c.name;
        EXPECT_EQ(form->captureWindow() != nullptr, c.connected) << c.name;
        EXPECT_EQ(item(vq::keys::kSelectDriver).EditText(), QString::fromLatin1(c.stored)) << c.name;
        EXPECT_EQ(module->TimerPreview->enabled(), c.connected) << c.name;
        EXPECT_EQ(module->ActionVideoOptions->isEnabled(), c.connected) << c.name;
        EXPECT_EQ(item(vq::keys::kMotionDetection).Visible(), c.connected) << c.name;
        EXPECT_EQ(motionColour(), c.connected ? 0xC0DCC0u : 0xDDDDDDu) << c.name;
        EXPECT_EQ(form->fcShapeBtnMotion->isEnabled(), c.connected) << c.name;
        for (const char *action : {"ActionFormatSetup", "ActionSourceSetup", "ActionVideoCompression"})
            EXPECT_EQ(actionVisible(action, c.connected), c.connected) << c.name << " " << action;
        if (!c.connected) {
            EXPECT_NE(form->OutputPicture.take(), nullptr) << c.name << ": the idle picture is composed";
        }
        if (c.log) {
            EXPECT_TRUE(logText().contains(QLatin1String(c.log))) << c.name;
        } else {
            EXPECT_FALSE(logText().contains(QLatin1String("Video driver"))) << c.name;
        }
        EXPECT_TRUE(errors.shown.isEmpty()) << c.name << ": nothing is shown";
    }
}

// Catches: a grabbed or streamed frame that never reaches the frame bitmap or the composition,
// or a streamed frame composed off the main thread.
TEST_F(CaptureForm, FramesAreLoadedIntoTheFrameBitmap)
{
    form->FormCreate(nullptr);
    ASSERT_TRUE(form->Connected);
    EXPECT_TRUE(form->captureFrameBitmap().empty()) << "no frame before the first grab";
    const auto before = form->OutputPicture.take();

    ASSERT_TRUE(form->captureWindow()->grabFrameNoStop());
    const FrameBitmap24 &frame = form->captureFrameBitmap();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 240);
    EXPECT_EQ(form->FrameBitmapSource(), &frame) << "what the composition reads";
    const auto grabbed = form->OutputPicture.take();
    ASSERT_NE(grabbed, nullptr);
    EXPECT_NE(grabbed, before) << "a loaded frame is composed";

    // Streamed frames come through a queued call on the main thread. The preview's own tick would
    // end a stream it finds running, so it is kept off while this one runs.
    module->TimerPreview->setEnabled(false);
    ASSERT_TRUE(form->captureWindow()->sequenceNoFile());
    EXPECT_TRUE(pumpUntil([&] { return form->OutputPicture.take() != grabbed; }));
    EXPECT_TRUE(form->captureWindow()->stop());
    EXPECT_TRUE(errors.shown.isEmpty());
}

// Catches: a driver error shown from the capture thread, twice, with markup, without its log
// line, or an error of a window that is gone still shown.
TEST_F(CaptureForm, DriverErrorIsShownOnceAndLogged)
{
    const std::shared_ptr<SyntheticCamera> camera = useCamera();
    form->FormCreate(nullptr);
    ASSERT_TRUE(form->Connected);

    camera->injectError(5, "a<b>");
    ASSERT_TRUE(form->captureWindow()->grabFrameNoStop());
    EXPECT_TRUE(errors.shown.isEmpty()) << "the box waits for the main thread's queue";
    EXPECT_TRUE(pumpUntil([&] { return !errors.shown.isEmpty(); }));
    EXPECT_EQ(errors.shown, QStringList{QStringLiteral("5 a<b>")});
    EXPECT_EQ(errors.captions, QStringList{QStringLiteral("Error video Varnolt WebCam")});
    EXPECT_TRUE(logText().contains(QLatin1String("5 a<b>")));

    // An id of 0 clears the driver's error: nothing shown.
    form->OnCaptureError(form->captureWindow(), 0, QStringLiteral("cleared"));
    EXPECT_EQ(errors.shown.size(), 1);

    // The device goes while streaming: one box, and the program stays on its last frame.
    errors.shown.clear();
    camera->loseAfterFrames = 3;
    module->TimerPreview->setEnabled(false);  // its tick would end the stream before the loss
    ASSERT_TRUE(form->captureWindow()->sequenceNoFile());
    EXPECT_TRUE(pumpUntil([&] { return !errors.shown.isEmpty(); }));
    pumpFor(300);  // a second report would arrive meanwhile
    EXPECT_EQ(errors.shown, QStringList{QStringLiteral("1001 Video device lost")});
    EXPECT_TRUE(logText().contains(QLatin1String("1001 Video device lost")));
    EXPECT_TRUE(form->Connected);

    // A report queued for a window that has since gone is dropped.
    camera->loseAfterFrames = 0;
    errors.shown.clear();
    form->DisconnectCapture();
    camera->injectError(6, "late");
    EXPECT_EQ(form->captureWindow(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(errors.shown.isEmpty());
}

// Catches: a shut-down that leaves the capture thread running or skips the pause, or a
// disconnect of a window that is not connected that still pauses.
TEST_F(CaptureForm, ShutDownDisconnectsAndLeavesNoCaptureThread)
{
    form->FormCreate(nullptr);
    ASSERT_TRUE(form->Connected);
    const QStringList before = threads();
    ASSERT_TRUE(form->captureWindow()->sequenceNoFile());
    ASSERT_TRUE(pumpUntil([&] { return !form->captureFrameBitmap().empty(); }));
    QStringList started;
    for (const QString &id : threads())
        if (!before.contains(id))
            started << id;
    EXPECT_FALSE(started.isEmpty()) << "the stream runs on a thread of its own";

    form->requestRealEnd();
    EXPECT_EQ(loopEnds, 1);
    EXPECT_FALSE(form->Connected);
    EXPECT_EQ(form->captureWindow(), nullptr);
    EXPECT_EQ(pauses, std::vector<int>{400});
    EXPECT_FALSE(module->TimerPreview->enabled());
    EXPECT_FALSE(module->ActionVideoOptions->isEnabled());
    EXPECT_FALSE(item(vq::keys::kMotionDetection).Visible());
    EXPECT_EQ(motionColour(), 0xDDDDDDu);
    for (const QString &id : threads())
        EXPECT_FALSE(started.contains(id)) << "disconnect joins the capture thread";
    // Queued frames of the stream find no window and do nothing.
    QCoreApplication::processEvents();

    form->DisconnectCapture();
    EXPECT_EQ(pauses.size(), 1u) << "not connected: no pause";
}

// Catches: a window destroyed while the camera streams into it (run under AddressSanitizer).
TEST_F(CaptureForm, WindowGoesWhileStreaming)
{
    form->FormCreate(nullptr);
    ASSERT_TRUE(form->Connected);
    ASSERT_TRUE(form->captureWindow()->sequenceNoFile());
    ASSERT_TRUE(pumpUntil([&] { return !form->captureFrameBitmap().empty(); }));
    form.reset();
    QCoreApplication::processEvents();
}

// Catches: a combo close-up that does not reconnect, or "no driver" that keeps the camera.
TEST_F(CaptureForm, ClosingTheDriverListReconnects)
{
    form->FormCreate(nullptr);
    ASSERT_TRUE(form->Connected);
    TwwInspectorItem &driver = item(vq::keys::kSelectDriver);

    driver.setComboIndex(0);
    driver.setEditText(QStringLiteral("no driver"));
    ASSERT_TRUE(form->InspectorOptions->callCloseUp(vq::keys::kSelectDriver));
    EXPECT_FALSE(form->Connected);
    EXPECT_EQ(form->captureWindow(), nullptr);
    EXPECT_EQ(pauses, std::vector<int>{400});
    EXPECT_FALSE(item(vq::keys::kMotionDetection).Visible());
    EXPECT_FALSE(actionVisible("ActionVideoCompression", false));

    driver.setComboIndex(1);
    driver.setEditText(QString::fromLatin1(kTestCamera));
    ASSERT_TRUE(form->InspectorOptions->callCloseUp(vq::keys::kSelectDriver));
    EXPECT_TRUE(form->Connected);
    EXPECT_TRUE(item(vq::keys::kMotionDetection).Visible());

    // A second close-up while a connect runs is turned away.
    form->ConnectBusy = true;
    CaptureWindow *window = form->captureWindow();
    form->wwDBComboBoxSelectDriverCloseUp(nullptr);
    EXPECT_EQ(form->captureWindow(), window);
    form->ConnectBusy = false;
}

// Catches: a size the driver keeps that is not shown, or placements that do not follow it.
TEST_F(CaptureForm, DeliveredSizeIsShownAndMovesThePlacements)
{
    SyntheticConfig config;
    config.stickySize = SyntheticSize{400, 300};
    useCamera(config);
    form->FormCreate(nullptr);
    ASSERT_TRUE(form->Connected);
    EXPECT_EQ(item(vq::keys::kVideoWindowSize).EditText(), QStringLiteral("400 x 300"));
    EXPECT_EQ(form->VideoWidth, 400);
    EXPECT_EQ(form->VideoHeight, 300);
    const struct {
        const char *tag;
        const char *text;
    } placements[] = {{"Text horisontal placement", "37"}, {"Text vertical placement", "6"},
                      {"Time horisontal placement", "237"}, {"Time vertical placement", "6"},
                      {"Picture horisontal placement", "0"}, {"Picture vertical placement", "0"}};
    for (const auto &p : placements) {
        EXPECT_EQ(item(QLatin1String(p.tag)).EditText(), QString::fromLatin1(p.text)) << p.tag;
        EXPECT_EQ(item(QLatin1String(p.tag)).spinValue(), QString::fromLatin1(p.text).toDouble()) << p.tag;
    }
    EXPECT_FLOAT_EQ(form->TextStampX, 37.5f) << "the kept value keeps its fraction";
}

// Catches: a motion button painted "off" at every connect although "Enable motion detection" is
// on, after a restart or a reconnect.
TEST_F(CaptureForm, MotionButtonShowsTheStoredOptionAfterARestart)
{
    const struct {
        const char *stored;
        std::uint32_t colour;
    } cases[] = {{"True", 0x00FF00u}, {"False", 0xC0DCC0u}};
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        QFile::remove(QDir(folder.path()).filePath(QStringLiteral("vq.ini")));
        form->FormCreate(nullptr);
        ASSERT_TRUE(form->Connected);
        if (c.colour == 0x00FF00u) { // Ctrl+D
            form->fcShapeBtnMotion->setDown(true);
            form->fcShapeBtnMotionClick(nullptr);
        }
        ASSERT_EQ(item(vq::keys::kEnableMotionDetection).EditText(), QString::fromLatin1(c.stored));
        EXPECT_EQ(motionColour(), c.colour) << c.stored << ": in the first run";
        form->requestRealEnd();

        TearDown();
        SetUp();
        form->FormCreate(nullptr);
        ASSERT_TRUE(form->Connected);
        ASSERT_EQ(item(vq::keys::kEnableMotionDetection).EditText(), QString::fromLatin1(c.stored));
        EXPECT_EQ(motionColour(), c.colour) << c.stored << ": after the restart";
        EXPECT_EQ(form->fcShapeBtnMotion->isChecked(), c.colour == 0x00FF00u) << c.stored;
        form->ConnectCapture();
        ASSERT_TRUE(form->Connected);
        EXPECT_EQ(motionColour(), c.colour) << c.stored << ": after a reconnect";
        form->DisconnectCapture();
        EXPECT_EQ(motionColour(), 0xDDDDDDu) << c.stored << ": no camera";
    }
}

// Catches: a size picked in the table that the camera is never asked for, so that the row, the
// picture and the camera's frames disagree.
TEST_F(CaptureForm, SizePickedInTheTableIsAskedOfTheCamera)
{
    const struct {
        const char *name;
        bool sticky;
        const char *picked, *shown;
    } cases[] = {{"camera takes it", false, "640 x 480", "640 x 480"},
                 {"camera takes it", false, "176 x 144", "176 x 144"},
                 {"camera keeps 400 x 300", true, "640 x 480", "400 x 300"}};
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        SyntheticConfig config;
        if (c.sticky)
            config.stickySize = SyntheticSize{400, 300};
        useCamera(config);
        form->FormCreate(nullptr);
        ASSERT_TRUE(form->Connected) << c.name;
        TwwInspectorItem &size = item(vq::keys::kVideoWindowSize);
        ASSERT_TRUE(form->InspectorOptions->commitFromUser(size, QString::fromLatin1(c.picked))) << c.name;
        Format format;
        ASSERT_TRUE(form->captureWindow()->getVideoFormat(format)) << c.name;
        EXPECT_EQ(videoSizeText(format.width, format.height), c.shown) << c.name << " " << c.picked;
        EXPECT_EQ(size.EditText().toStdString(), c.shown) << c.name << " " << c.picked;
        EXPECT_EQ(videoSizeText(form->VideoWidth, form->VideoHeight), c.shown) << c.name;
        EXPECT_TRUE(errors.shown.isEmpty()) << c.name;
    }
}

// Catches: "Capture Audio" on a machine without a sound input recording the video alone without a
// word, or saying so more than once.
TEST_F(CaptureForm, RecordingWithoutASoundInputSaysSoOnce)
{
    useCamera({}, [] { return std::unique_ptr<AudioSource>(); });
    form->FormCreate(nullptr);
    ASSERT_TRUE(form->Connected);
    item(vq::keys::kCaptureAudio).setEditText(QStringLiteral("True"));
    item(vq::keys::kMotionDetectionCaptureVideoSec).setSpinValue(1);
    const QString path = QDir(folder.path()).filePath(QStringLiteral("movie.avi"));
    QSignalSpy ended(&form->videoRecorder(), &VideoRecorder::finished);
    ASSERT_TRUE(form->videoRecorder().start(path, 1, 10, true));
    ASSERT_TRUE(ended.wait(15000));
    EXPECT_TRUE(ended.at(0).at(0).toBool());
    const QString text = QStringLiteral("No audio input: recording video only");
    EXPECT_TRUE(pumpUntil([&] { return logText().contains(text); }));
    EXPECT_EQ(logText().count(text), 1);
    EXPECT_EQ(form->fcStatusBar1->panel0Text().trimmed(), text);
    EXPECT_TRUE(errors.shown.isEmpty()) << "no box: the video was recorded";
    EXPECT_TRUE(QFile::exists(path));
}

} // namespace
