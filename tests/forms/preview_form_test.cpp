// The preview, the idle picture, capture-now, the movie, the driver dialogs and the video size
// through the real main window and data module, with a synthetic camera behind a real capture
// window.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "form_fixture.h"

#include "capture/capture_now.h"
#include "capture/driver_dialogs.h"
#include "capture/frame_path.h"
#include "capture/preview.h"
#include "capture/preview_rig.h"
#include "capture/sound_player.h"
#include "forms/option_keys.h"

namespace {

using vq::capture::testing::SyntheticRig;

class RecordingSound final : public vq::capture::SoundPlayer {
public:
    void stop() override { calls.push_back("stop"); }
    void close() override { calls.push_back("close"); }
    bool open(const std::string &path) override
    {
        calls.push_back("open " + path);
        return true;
    }
    void play() override { calls.push_back("play"); }
    std::vector<std::string> calls;
};

class ScriptedRunner final : public vq::capture::DialogRunner {
public:
    std::function<int(const std::vector<std::string> &)> onEntry;
    int chooseEntry(const std::string &, const std::vector<std::string> &entries, int) override
    {
        return onEntry ? onEntry(entries) : -1;
    }
    bool editControls(const std::string &, const std::vector<vq::capture::Control> &,
                      const std::function<bool(std::size_t, int)> &) override
    {
        return false;
    }
    bool chooseCompression(const std::string &, const std::vector<std::string> &, int &, int &) override
    {
        return false;
    }
};

class PreviewForm : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        auto player = std::make_shared<RecordingSound>();
        sound = player.get();
        form->CaptureSoundPlayer = player;
        form->VideoWidth = 320;
        form->VideoHeight = 240;
    }
    void TearDown() override
    {
        module->TimerPreview->setEnabled(false);
        form->CaptureWindowSource = nullptr;
        rig.reset();
        FormFixture::TearDown();
    }

    // A test pattern camera in real time, its frames composed as the capture connection does.
    void connectCamera()
    {
        rig = std::make_unique<SyntheticRig>(vq::capture::SyntheticConfig{},
                                             std::make_shared<vq::capture::SteadyClock>());
        rig->system.setDialogHost(form->DriverDialogs);
        ASSERT_TRUE(rig->connect());
        vq::capture::Format format;
        ASSERT_TRUE(rig->window->getVideoFormat(format));
        ASSERT_TRUE(framePath.setup(format).ready);
        rig->window->setFrameCallback([this](const vq::capture::FrameHeader &header) {
            if (framePath.loadFrame(header).outcome == vq::capture::FrameOutcome::Loaded)
                form->ComposePicture(false);
        });
        form->FrameBitmapSource = [this] { return &framePath.frameBitmap(); };
        form->CaptureWindowSource = [this] { return rig->window.get(); };
        form->CaptureFormatChanged = [this] {
            ++formatChanges;
            vq::capture::Format now;
            if (rig->window->getVideoFormat(now))
                framePath.setup(now);
        };
        form->Connected = true;
    }

    RecordingSound *sound = nullptr;
    std::unique_ptr<SyntheticRig> rig;
    vq::capture::FramePath framePath;
    int formatChanges = 0;
};

TEST_F(PreviewForm, PreviewRateSetsThePreviewInterval)
{
    form->FormCreate(nullptr);
    EXPECT_EQ(module->TimerPreview->interval(), 66) << "15 frames a second at start-up";
    item(vq::keys::kPreviewRate).setSpinValue(7);
    form->InspectorOptions->callEditorChanged(vq::keys::kPreviewRate);
    EXPECT_EQ(module->TimerPreview->interval(), 142);
}

// Catches: a preview timer that grabs once and stops, or grabs that never reach the live picture.
TEST_F(PreviewForm, PreviewTimerDrivesTheGrabsAndTheLivePictureMoves)
{
    connectCamera();
    item(vq::keys::kPreviewRate).setSpinValue(30);
    form->wwDBSpinEditPreviewRateChange(nullptr);
    ASSERT_EQ(module->TimerPreview->interval(), 33);
    const std::uint64_t start = generation();
    std::vector<std::uint8_t> first;
    bool changed = false;
    module->TimerPreview->setEnabled(true);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000 && (generation() < start + 5 || !changed)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (const auto p = form->OutputPicture.take()) {
            if (first.empty())
                first = p->picture().bgr;
            else if (p->picture().bgr != first)
                changed = true;
        }
    }
    EXPECT_GE(generation(), start + 5) << "each tick grabs and composes a frame";
    EXPECT_TRUE(changed) << "the moving box moves in the live picture";
    EXPECT_TRUE(module->TimerPreview->enabled());
    EXPECT_FALSE(form->PreviewBusy);
}

TEST_F(PreviewForm, WithoutCameraTheIdlePictureIsComposedEverySecond)
{
    form->FormCreate(nullptr);
    EXPECT_TRUE(module->Timer1->enabled());
    EXPECT_EQ(module->Timer1->interval(), 1000);
    const std::uint64_t before = generation();
    Q_EMIT module->Timer1->tick();
    EXPECT_GT(generation(), before);
    const auto idle = form->OutputPicture.take();
    ASSERT_TRUE(idle);
    EXPECT_GT(idle->picture().width, 0);

    form->Connected = true;
    const std::uint64_t connected = generation();
    Q_EMIT module->Timer1->tick();
    EXPECT_EQ(generation(), connected) << "a connected camera composes its own frames";
}

TEST_F(PreviewForm, CaptureNowRaisesTheFlagsAndTheTickRestoresTheInterval)
{
    item(vq::keys::kEnableFtp).SetOptionOn(true);
    module->TimerFTP->setInterval(60000);
    module->TimerSaveLocally->setInterval(30000);
    module->ActionCaptureImage->trigger();
    EXPECT_TRUE(form->FtpCaptureNow);
    EXPECT_TRUE(form->LocalCaptureNow);
    EXPECT_EQ(module->TimerFTP->interval(), 1);
    EXPECT_TRUE(module->TimerFTP->enabled());
    EXPECT_EQ(module->TimerSaveLocally->interval(), 1);
    EXPECT_EQ(form->SavedFtpInterval, 60000);
    EXPECT_EQ(form->SavedLocalInterval, 30000);
    const std::string wav = folder.filePath(QStringLiteral("save.wav")).toStdString();
    EXPECT_EQ(sound->calls, (std::vector<std::string>{"stop", "close", "open " + wav, "play"}));

    module->ActionCaptureImage->trigger();
    EXPECT_EQ(form->SavedFtpInterval, 60000) << "a pending request keeps the normal interval";
    EXPECT_TRUE(vq::capture::endCaptureNow(*module->TimerFTP, form->FtpCaptureNow, form->SavedFtpInterval));
    EXPECT_EQ(module->TimerFTP->interval(), 60000);
    EXPECT_FALSE(form->FtpCaptureNow);
}

TEST_F(PreviewForm, CaptureNowWithFtpOffLeavesItsTimerAndTheSoundOffPlaysNothing)
{
    item(vq::keys::kEnableFtp).SetOptionOn(false);
    item(vq::keys::kPlayCaptureSound).SetOptionOn(false);
    module->TimerFTP->setInterval(60000);
    module->ActionCaptureImage->trigger();
    EXPECT_TRUE(form->FtpCaptureNow);
    EXPECT_EQ(module->TimerFTP->interval(), 60000);
    EXPECT_FALSE(module->TimerFTP->enabled());
    EXPECT_EQ(module->TimerSaveLocally->interval(), 1);
    EXPECT_TRUE(sound->calls.empty());
}

// Catches: the motion label drifting when a movie starts again; a second Ctrl+M that switched
// the action off but left "movie" on the button for a new full length.
TEST_F(PreviewForm, MovieShowsItsLabelAndColourUntilItsTimerEnds)
{
    item(vq::keys::kMotionDetectionCaptureVideoSec).setSpinValue(5);
    module->ActionMovie->setEnabled(true);
    module->ActionMovie->trigger();
    module->ActionMovie->trigger();  // off again before anything records: the movie ends now
    EXPECT_FALSE(module->ActionMovie->isChecked());
    EXPECT_FALSE(module->TimerMovie->enabled());
    EXPECT_EQ(form->fcLabelMotion->text(), QStringLiteral("motion"));
    EXPECT_EQ(form->fcLabelMotion->pos(), QPoint(0, 0));
    module->ActionMovie->trigger();
    EXPECT_TRUE(module->TimerMovie->enabled());
    EXPECT_EQ(module->TimerMovie->interval(), 5000);
    EXPECT_TRUE(module->TimerMotion->enabled());
    EXPECT_EQ(form->fcLabelMotion->text(), QStringLiteral("movie"));
    EXPECT_EQ(form->fcLabelMotion->pos(), QPoint(2, 2));
    EXPECT_EQ(form->fcShapeBtnMotion->property("colour").toUInt(), 0x00FFFFu);

    module->ActionMovie->setChecked(true);
    sound->calls.clear();
    form->fcShapeBtnMotion->setEnabled(true);
    module->TimerMovieTimer(nullptr);
    EXPECT_FALSE(module->TimerMovie->enabled());
    EXPECT_FALSE(module->ActionMovie->isChecked());
    EXPECT_EQ(form->fcLabelMotion->text(), QStringLiteral("motion"));
    EXPECT_EQ(form->fcLabelMotion->pos(), QPoint(0, 0));
    EXPECT_EQ(form->fcShapeBtnMotion->property("colour").toUInt(), 0xC0DCC0u);
    EXPECT_EQ(sound->calls.back(), "play") << "the end of a movie plays the capture sound";

    form->fcShapeBtnMotion->setEnabled(false);
    item(vq::keys::kEnableMotionDetection).SetOptionOn(true);
    module->TimerMovieTimer(nullptr);
    EXPECT_EQ(form->fcShapeBtnMotion->property("colour").toUInt(), 0xDDDDDDu) << "no camera";
    form->fcShapeBtnMotion->setEnabled(true);
    module->TimerMovieTimer(nullptr);
    EXPECT_EQ(form->fcShapeBtnMotion->property("colour").toUInt(), 0x00FF00u) << "motion sensing on";
}

TEST_F(PreviewForm, MovieOfNoSecondsNeverEndsByItsTimer)
{
    item(vq::keys::kMotionDetectionCaptureVideoSec).setSpinValue(0);
    module->ActionMovie->setChecked(true);
    module->ActionMovieExecute(nullptr);
    EXPECT_EQ(module->TimerMovie->interval(), 0);
    EXPECT_FALSE(module->TimerMovie->isTicking());
}

TEST_F(PreviewForm, FormatDialogChangesTheFormatAndIsRemembered)
{
    connectCamera();
    auto runner = std::make_shared<ScriptedRunner>();
    runner->onEntry = [&](const std::vector<std::string> &entries) {
        EXPECT_TRUE(module->TimerDelayPreview->enabled()) << "the streaming capture is armed";
        EXPECT_FALSE(module->TimerPreview->enabled());
        module->TimerDelayPreviewTimer(nullptr);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i] == "YUY2 640 x 480, 30 fps")
                return static_cast<int>(i);
        return -1;
    };
    form->DriverDialogRunner = runner;
    form->PreviewBusy = true;
    module->ActionFormatSetup->trigger();
    vq::capture::Format format;
    ASSERT_TRUE(rig->window->getVideoFormat(format));
    EXPECT_EQ(format.width, 640);
    EXPECT_EQ(format.fourcc, vq::capture::kFourccYuy2);
    EXPECT_EQ(formatChanges, 1);
    EXPECT_EQ(module->ActionVideoOptions->Tag, 0);
    EXPECT_FALSE(form->PreviewBusy);
    EXPECT_TRUE(module->TimerPreview->enabled());
    EXPECT_FALSE(module->TimerDelayPreview->enabled());
    vq::capture::Status status;
    ASSERT_TRUE(rig->window->getStatus(status));
    EXPECT_FALSE(status.capturingNow);

    module->ActionVideoOptions->Tag = 3;
    module->ActionVideoOptionsExecute(nullptr);
    EXPECT_EQ(module->ActionVideoOptions->Tag, 3) << "\"Video Options\" opens the remembered dialog";
    module->ActionVideoOptions->Tag = 9;
    module->ActionVideoOptionsExecute(nullptr);
    EXPECT_EQ(formatChanges, 2) << "an unknown Tag opens nothing";
}

TEST_F(PreviewForm, VideoSizeActionCyclesTheSizes)
{
    const struct {
        const char *from, *to;
        int width;
    } cases[] = {{"640 x 480", "160 x 120", 160}, {"400 x 300", "160 x 120", 160}, {"160 x 120", "176 x 144", 176}};
    for (const auto &c : cases) {
        item(vq::keys::kVideoWindowSize).setEditText(QString::fromLatin1(c.from));
        module->ActionVideoWindowSize->trigger();
        EXPECT_EQ(item(vq::keys::kVideoWindowSize).EditText(), QString::fromLatin1(c.to)) << c.from;
        EXPECT_EQ(form->VideoWidth, c.width) << c.from;
        EXPECT_TRUE(module->ActionVideoWindowSize->isEnabled());
    }
}

TEST_F(PreviewForm, VideoSizeActionAsksTheCameraForTheNewSize)
{
    connectCamera();
    item(vq::keys::kVideoWindowSize).setEditText(QStringLiteral("320 x 240"));
    module->ActionVideoWindowSizeExecute(nullptr);
    vq::capture::Format format;
    ASSERT_TRUE(rig->window->getVideoFormat(format));
    EXPECT_EQ(format.width, 352);
    EXPECT_EQ(format.height, 288);
    EXPECT_EQ(formatChanges, 1);
    EXPECT_FALSE(form->SkipRelayout);
}

} // namespace
