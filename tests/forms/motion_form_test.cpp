// The motion action through the real main window and data module with the test camera: one motion
// event uploads a picture to a loopback FTP server, saves one in a folder and records a numbered
// video; the movie records into the motion folder; a failed recording and the program's end during
// one cost no older video.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "form_fixture.h"
#include "capture/driver_dialogs.h"
#include "album/album_list_model.h"
#include "capture/video_recorder.h"
#include "forms/option_keys.h"
#include "platform/capture/capture_window.h"
#include "platform/capture/synthetic_camera.h"
#include "platform/video/avi_reader.h"
#include "support/file_size_limit.h"
#include "support/ftp_server_fixture.h"

namespace {

using namespace vq::capture;
using namespace vq::keys;

std::string readFile(const QString &path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Frames of a video as ffprobe decodes them; -1 without ffprobe.
int ffprobeFrames(const QString &path)
{
    if (std::system("ffprobe -version >/dev/null 2>&1") != 0)
        return -1;
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=nb_read_frames -of default=noprint_wrappers=1:nokey=1 '" +
                                path.toStdString() + "' 2>/dev/null";
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char line[64] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    return read ? std::atoi(line) : 0;
}

class MotionForm : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(videos.isValid());
        ASSERT_TRUE(pictures.isValid());
        form->CapturePause = [](int) {};
        form->HttpLoopbackOnly = true;
        form->HttpMessageBox = [](const QString &, const QString &) {};
        // A still scene: only the events the test makes are motion.
        SyntheticConfig config;
        config.motion = SyntheticMotion::Identical;
        camera = useCamera(config);
        form->FormCreate(nullptr);
        ASSERT_TRUE(form->Connected);
        item(kMotionDetectionCaptureVideoSec).setSpinValue(1);
        item(kFrameRate).setSpinValue(10);
        set(kMotionDetectionTargetFolder, videos.path());
        set(kPictureTargetFolder, pictures.path());
    }
    void TearDown() override
    {
        if (!form->shutDown())
            form->requestRealEnd();
        FormFixture::TearDown();
        server.stop();
    }

    QString video(int k) const { return videos.filePath(QStringLiteral("video%1.avi").arg(k, 2, 10, QLatin1Char('0'))); }
    QStringList videoFolder() const { return QDir(videos.path()).entryList(QDir::Files | QDir::Hidden); }
    std::uint32_t motionColour() const { return form->fcShapeBtnMotion->property("colour").toUInt(); }

    // What the composition does on motion: the one-shot motion timer and the motion period.
    void motionEvent()
    {
        form->setMotionButtonColour(0x00FFFF);
        module->TimerMotion->setEnabled(true);
        module->TimerMovie->setEnabled(false);
        module->TimerMovie->setInterval(1000);
        module->TimerMovie->setEnabled(true);
    }
    // Runs the event loop until the motion action has run and ended.
    bool actionEnds()
    {
        (void)QTest::qWaitFor([&] { return form->MotionBusy; }, 2000);  // a short action may be over already
        return QTest::qWaitFor([&] { return !form->MotionBusy && !module->TimerMotion->enabled(); }, 15000);
    }
    void switchOnMotion(bool upload, bool picture, bool video)
    {
        change(kEnableMotionDetection, "True");
        set(kMotionDetectionUploadToFtp, upload ? "True" : "False");
        set(kMotionDetectionPicture, picture ? "True" : "False");
        set(kMotionDetectionCaptureVideo, video ? "True" : "False");
    }
    void expectWholeVideo(const QString &path, int frames)
    {
        std::string error;
        auto reader = vq::video::AviReader::open(path.toStdString(), &error);
        ASSERT_TRUE(reader) << path.toStdString() << ": " << error;
        EXPECT_EQ(reader->info().frameCount, frames);
        const int probed = ffprobeFrames(path);
        if (probed >= 0) {
            EXPECT_EQ(probed, frames) << "ffprobe";
        }
    }

    QTemporaryDir videos, pictures;
    vq::test::FtpServer server;
    std::shared_ptr<SyntheticCamera> camera;
};

// Catches: a motion event that uploads, saves or records nothing, a 1 ms motion timer left
// ticking, a video of the wrong length, or a second video that does not shift the first.
TEST_F(MotionForm, MotionEventUploadsSavesAndRecordsNumberedVideos)
{
    if (!vq::test::FtpServer::available())
        GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
    std::string error;
    ASSERT_TRUE(server.start({}, &error)) << error;
    set(kFtpServer, "127.0.0.1");
    set(kFtpPort, QString::number(server.port()));
    set(kFtpUsername, QString::fromStdString(server.user()));
    set(kFtpPassword, QString::fromStdString(server.password()));
    set(kFtpPassiveMode, "True");
    set(kFtpTimeout, "5");
    change(kEnableFtp, "True");
    ASSERT_EQ(item(kEnablePicture).EditText(), QStringLiteral("False"));
    switchOnMotion(true, true, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->OutputPicture.take() != nullptr; }, 5000));

    motionEvent();
    EXPECT_EQ(motionColour(), 0x00FFFFu);
    ASSERT_TRUE(actionEnds()) << logText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FtpBusy && !form->FtpCaptureNow; }, 15000));
    EXPECT_EQ(server.files(), std::vector<std::string>{"vq0001.jpg"}) << logText().toStdString();
    EXPECT_EQ(QDir(pictures.path()).entryList(QDir::Files), QStringList{QStringLiteral("vq0001.jpg")})
        << "saved while \"Enable Picture\" is off";
    EXPECT_EQ(videoFolder(), QStringList{QStringLiteral("video01.avi")});
    expectWholeVideo(video(1), 10);
    EXPECT_FALSE(module->TimerMotion->enabled());
    EXPECT_TRUE(module->ActionVideoOptions->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return motionColour() == 0x00FF00u; }, 5000)) << "lime after the period";

    const std::string first = readFile(video(1));
    motionEvent();
    ASSERT_TRUE(actionEnds());
    EXPECT_EQ(videoFolder(), (QStringList{QStringLiteral("video01.avi"), QStringLiteral("video02.avi")}));
    EXPECT_EQ(readFile(video(2)), first);
    expectWholeVideo(video(1), 10);
    EXPECT_FALSE(logText().contains(QStringLiteral("Motion detection failed"))) << logText().toStdString();
}

// Catches: a motion handler that holds the event loop until its recording has ended (a nested
// loop), preview grabs during the recording, the preview left off after it, or the hidden file
// of a killed run left in the folder for good.
TEST_F(MotionForm, HandlerReturnsWhileTheRecordingRunsAndEndsItLater)
{
    switchOnMotion(false, false, true);
    {
        std::ofstream stale(QDir(videos.path()).filePath(QStringLiteral(".video-42.part")).toStdString());
        stale << "left by a killed run";
    }
    module->TimerMotion->setEnabled(true);
    module->TimerMotionTimer(nullptr);
    EXPECT_TRUE(form->MotionBusy);
    EXPECT_TRUE(form->videoRecorder().running()) << "the handler has returned, the recording runs on";
    EXPECT_FALSE(module->TimerPreview->enabled());
    EXPECT_FALSE(module->ActionVideoOptions->isEnabled());
    const QStringList during = videoFolder();
    ASSERT_EQ(during.size(), 1) << during.join(u' ').toStdString();
    EXPECT_TRUE(during.front().startsWith(QStringLiteral(".video-")) && during.front() != QStringLiteral(".video-42.part"))
        << "the stale file went, the new recording's file is there";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->MotionBusy; }, 15000));
    EXPECT_EQ(videoFolder(), QStringList{QStringLiteral("video01.avi")});
    expectWholeVideo(video(1), 10);
    EXPECT_TRUE(module->TimerPreview->enabled());
    EXPECT_TRUE(module->ActionVideoOptions->isEnabled());
}

// Catches: a second recording started while one runs, or motion during a recording lost.
TEST_F(MotionForm, MotionDuringARecordingRunsOneMoreActionAfterIt)
{
    switchOnMotion(false, false, true);
    int events = 0;
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (form->MotionBusy && events < 3) {
            ++events;
            motionEvent();
        }
    });
    during.start(100);
    motionEvent();
    ASSERT_TRUE(actionEnds());
    during.stop();
    EXPECT_EQ(events, 3);
    EXPECT_EQ(videoFolder(), (QStringList{QStringLiteral("video01.avi"), QStringLiteral("video02.avi")}))
        << "three events during the first recording make one more";
    expectWholeVideo(video(1), 10);
    expectWholeVideo(video(2), 10);
}

// Driver dialogs that count how often they were asked for.
class CountingDialogs final : public vq::capture::DialogRunner {
public:
    int chooseEntry(const std::string &, const std::vector<std::string> &, int) override { return ++asked, -1; }
    bool editControls(const std::string &, const std::vector<vq::capture::Control> &,
                      const std::function<bool(std::size_t, int)> &) override
    {
        return ++asked, false;
    }
    bool chooseCompression(const std::string &, const std::vector<std::string> &, int &, int &) override
    {
        return ++asked, false;
    }
    int asked = 0;
};

// Catches: a driver dialog key (Ctrl+T, Ctrl+V) during a recording, whose stop cuts the video short.
TEST_F(MotionForm, NoDriverDialogDuringTheAction)
{
    auto dialogs = std::make_shared<CountingDialogs>();
    form->DriverDialogRunner = dialogs;
    switchOnMotion(false, false, true);
    QTimer::singleShot(300, [this] {
        module->ActionFormatSetupExecute(nullptr);
        module->ActionSourceSetupExecute(nullptr);
    });
    motionEvent();
    ASSERT_TRUE(actionEnds());
    EXPECT_EQ(dialogs->asked, 0);
    expectWholeVideo(video(1), 10);
    module->ActionSourceSetupExecute(nullptr);
    EXPECT_EQ(dialogs->asked, 1) << "after the action the dialogs open again";
}

// Catches: an upload request that skips the FTP tick when "EnableFTP" is off, or leaves TimerFTP on.
TEST_F(MotionForm, UploadRequestWithFtpOffRunsOneTickThatUploadsNothing)
{
    int ticks = 0;
    QObject::connect(module->TimerFTP, &vq::platform::AppTimer::tick, [&] { ++ticks; });
    const int normal = module->TimerFTP->interval();
    switchOnMotion(true, false, false);
    motionEvent();
    ASSERT_TRUE(actionEnds());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks == 1 && !form->FtpBusy; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(module->TimerFTP->enabled());
    EXPECT_EQ(module->TimerFTP->interval(), normal);
    EXPECT_TRUE(videoFolder().isEmpty());
}

// Catches: a recording that fails (disk full, folder gone) and still shifts or deletes older videos.
TEST_F(MotionForm, FailedRecordingsLeaveEveryOlderVideoAsItWas)
{
    switchOnMotion(false, false, true);
    motionEvent();
    ASSERT_TRUE(actionEnds());
    motionEvent();
    ASSERT_TRUE(actionEnds());
    ASSERT_EQ(videoFolder().size(), 2);
    const std::string newest = readFile(video(1)), older = readFile(video(2));

    // A file-size limit makes the writes fail once the new video passes 30 KB.
    vq::test::FileSizeLimit limit(30 * 1024);
    ASSERT_TRUE(limit.ok());
    motionEvent();
    const bool ended = actionEnds();
    limit.lift();
    ASSERT_TRUE(ended);
    EXPECT_EQ(videoFolder(), (QStringList{QStringLiteral("video01.avi"), QStringLiteral("video02.avi")}));
    EXPECT_EQ(readFile(video(1)), newest);
    EXPECT_EQ(readFile(video(2)), older);
    EXPECT_TRUE(logText().contains(QStringLiteral("  Motion detection failed"))) << logText().toStdString();

    // A folder that is gone is not made again.
    const QString gone = videos.filePath(QStringLiteral("gone"));
    set(kMotionDetectionTargetFolder, gone);
    motionEvent();
    ASSERT_TRUE(actionEnds());
    EXPECT_FALSE(QDir(gone).exists());
    EXPECT_EQ(logText().count(QStringLiteral("Motion detection failed")), 2);
}

// Catches: a movie that records nothing without motion detection, asks for uploads, or leaves
// the button yellow and the action checked.
TEST_F(MotionForm, MovieRecordsIntoTheMotionFolder)
{
    change(kEnableMotionDetection, "False");
    set(kMotionDetectionUploadToFtp, "True");
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->InspectorOptionsView->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form.get(), Qt::Key_M,
                    Qt::ControlModifier);
    ASSERT_TRUE(module->ActionMovie->isChecked());
    EXPECT_EQ(motionColour(), 0x00FFFFu);
    EXPECT_EQ(form->fcLabelMotion->text(), QStringLiteral("movie"));
    ASSERT_TRUE(actionEnds());
    EXPECT_FALSE(form->FtpCaptureNow);
    EXPECT_EQ(videoFolder(), QStringList{QStringLiteral("video01.avi")});
    expectWholeVideo(video(1), 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !module->ActionMovie->isChecked(); }, 5000));
    EXPECT_EQ(motionColour(), 0xC0DCC0u);
    EXPECT_EQ(form->fcLabelMotion->text(), QStringLiteral("motion"));
}

// Catches: a movie that never ended while the scene kept moving (each motion pushed its end back),
// so for as long as motion lasted every motion event was taken for the movie and neither
// uploaded nor saved its picture.
TEST_F(MotionForm, MovieEndsAtItsLengthWhileMotionGoesOn)
{
    switchOnMotion(false, true, false);
    camera->setMotion(SyntheticMotion::AllChanged);
    const auto saved = [&] { return !QDir(pictures.path()).entryList(QDir::Files).isEmpty(); };
    ASSERT_TRUE(QTest::qWaitFor(saved, 10000)) << "motion is seen and saves a picture";

    module->ActionMovie->setChecked(true);
    module->ActionMovieExecute(nullptr);
    EXPECT_EQ(form->fcLabelMotion->text(), QStringLiteral("movie"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !module->ActionMovie->isChecked(); }, 10000))
        << "a movie of one second";
    EXPECT_EQ(form->fcLabelMotion->text(), QStringLiteral("motion"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->MotionBusy; }, 15000));
    EXPECT_TRUE(QFile::exists(video(1)));

    for (const QString &name : QDir(pictures.path()).entryList(QDir::Files))
        QFile::remove(QDir(pictures.path()).filePath(name));
    EXPECT_TRUE(QTest::qWaitFor(saved, 10000)) << "motion events save pictures again";
}

// Catches: a second Ctrl+M that switched the movie action off while its recording ran on, with
// the button still reading "movie" for a new full length; and a movie of 0 seconds whose label
// no press could take back.
TEST_F(MotionForm, ASecondMovieKeyKeepsARunningMovieOrEndsOneThatRecordsNothing)
{
    const auto press = [&] {
        module->ActionMovie->setChecked(!module->ActionMovie->isChecked());
        module->ActionMovieExecute(nullptr);
    };
    item(kMotionDetectionCaptureVideoSec).setSpinValue(3);
    press();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->videoRecorder().running(); }, 5000));
    press();
    EXPECT_TRUE(module->ActionMovie->isChecked()) << "the running movie stays on";
    EXPECT_EQ(form->fcLabelMotion->text(), QStringLiteral("movie"));
    ASSERT_TRUE(actionEnds());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !module->ActionMovie->isChecked(); }, 10000));
    EXPECT_EQ(form->fcLabelMotion->text(), QStringLiteral("motion"));
    EXPECT_EQ(videoFolder(), QStringList{QStringLiteral("video01.avi")});

    item(kMotionDetectionCaptureVideoSec).setSpinValue(0);
    press();
    ASSERT_TRUE(actionEnds());
    EXPECT_EQ(form->fcLabelMotion->text(), QStringLiteral("movie")) << "a timer of 0 never ends it";
    press();
    EXPECT_FALSE(module->ActionMovie->isChecked());
    EXPECT_EQ(form->fcLabelMotion->text(), QStringLiteral("motion"));
    EXPECT_EQ(motionColour(), 0xC0DCC0u);
    EXPECT_FALSE(module->TimerMovie->enabled());
    EXPECT_EQ(videoFolder(), QStringList{QStringLiteral("video01.avi")});
}

// Catches: the Album page showing the motion folder while a new video or picture is stored there:
// its list kept the old names' sizes and times, which now belong to other files (and Delete by them).
TEST_F(MotionForm, AStoredVideoRefreshesTheAlbumPageShowingItsFolder)
{
    const QString album = QDir(form->ProgramFolder).filePath(QStringLiteral("My Pictures"));
    ASSERT_TRUE(QDir().mkpath(album));
    set(kMotionDetectionTargetFolder, "");
    form->fcButtonGroupTitlefcShapeBtnAlbumClick(nullptr);
    ASSERT_EQ(QFileInfo(form->AlbumList->folder()).canonicalFilePath(), QFileInfo(album).canonicalFilePath());
    const QString first = QDir(album).filePath(QStringLiteral("video01.avi"));
    ASSERT_LT(form->AlbumList->indexOfPath(first), 0);

    module->ActionMovie->setChecked(true);
    module->ActionMovieExecute(nullptr);
    ASSERT_TRUE(actionEnds());
    ASSERT_TRUE(QFile::exists(first));
    EXPECT_GE(form->AlbumList->indexOfPath(first), 0) << "the list shows the new video";

    // A saved picture renumbers the pictures there the same way.
    set(kPictureTargetFolder, "");
    const QString picture = QDir(album).filePath(QStringLiteral("vq0001.jpg"));
    form->LocalCaptureNow = true;
    module->TimerSaveLocallyTimer(nullptr);
    ASSERT_TRUE(QFile::exists(picture)) << logText().toStdString();
    EXPECT_GE(form->AlbumList->indexOfPath(picture), 0) << "the list shows the new picture";
}

// Catches: a movie recorded at the camera's former size after another size was picked in the
// "Video Window Size" row.
TEST_F(MotionForm, MovieAfterASizePickedInTheTableHasThatSize)
{
    const struct {
        const char *picked;
        int width, height;
    } cases[] = {{"640 x 480", 640, 480}, {"176 x 144", 176, 144}};
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        TwwInspectorItem &size = item(kVideoWindowSize);
        ASSERT_NE(size.EditText(), QString::fromLatin1(c.picked));
        ASSERT_TRUE(form->InspectorOptions->commitFromUser(size, QString::fromLatin1(c.picked)));
        ASSERT_EQ(form->VideoWidth, c.width);
        module->ActionMovie->setChecked(true);
        module->ActionMovieExecute(nullptr);
        ASSERT_TRUE(actionEnds()) << c.picked;
        std::string error;
        auto reader = vq::video::AviReader::open(video(1).toStdString(), &error);
        ASSERT_TRUE(reader) << error;
        EXPECT_EQ(reader->info().width, c.width) << c.picked;
        EXPECT_EQ(reader->info().height, c.height) << c.picked;
        const auto picture = form->OutputPicture.take();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->picture().width, c.width) << c.picked << ": the live picture";
        EXPECT_EQ(picture->picture().height, c.height) << c.picked;
    }
}

// Catches: an end of the program that waits for the whole recording, or leaves a cut-off file
// under a video name or a temporary file behind.
TEST_F(MotionForm, EndDuringARecordingReturnsAndLeavesNoBrokenFile)
{
    item(kMotionDetectionCaptureVideoSec).setSpinValue(60);
    switchOnMotion(false, false, true);
    bool recordingAtTheEnd = false;
    QTimer::singleShot(300, [&] {
        recordingAtTheEnd = form->MotionBusy && QDir(videos.path()).entryList(QDir::Files | QDir::Hidden).size() == 1;
        form->requestRealEnd();
    });
    motionEvent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->shutDown(); }, 5000));
    // The action returns once the camera is gone, long before its 60 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QDir(videos.path()).entryList(QDir::Files | QDir::Hidden).filter(
                                                     QStringLiteral(".part")).size(); }, 10000));
    EXPECT_TRUE(recordingAtTheEnd);
    EXPECT_FALSE(form->Connected);
    EXPECT_TRUE(form->MotionBusy) << "the stop flag stays set";
    EXPECT_TRUE(videoFolder().isEmpty()) << videoFolder().join(u' ').toStdString();
}

} // namespace
