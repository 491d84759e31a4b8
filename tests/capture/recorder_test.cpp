// Recordings through the capture window from the synthetic camera, read back with ffprobe and the
// AVI reader: the length, size and rate, the codec the compression dialog chose, and the way a
// device loss, a write error, a capture that never ends or a cancel ends a recording, while the
// event loop runs on.
#include "capture/video_recorder.h"
#include "platform/video/avi_reader.h"
#include "preview_rig.h"
#include "support/file_size_limit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace vq::capture {
namespace {

using testing::FakeHost;
using testing::recordToTheEnd;
using testing::SyntheticRig;

// "key=value" lines of ffprobe for the first video stream; empty when ffprobe is missing.
std::map<std::string, std::string> probe(const std::string &path)
{
    const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                "stream=codec_name,codec_tag_string,pix_fmt,width,height,r_frame_rate,nb_read_frames "
                                "-of default=noprint_wrappers=1 '" + path + "' 2>/dev/null";
    std::map<std::string, std::string> values;
    FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return values;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const auto eq = text.find('=');
        if (eq != std::string::npos)
            values[text.substr(0, eq)] = text.substr(eq + 1);
    }
    ::pclose(pipe);
    return values;
}

bool haveFfprobe()
{
    return std::system("ffprobe -version >/dev/null 2>&1") == 0;
}

class Recording : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vq-recorder-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/video01.avi";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A camera at 10 frames a second on virtual time, connected, its errors collected.
    void connect(SyntheticConfig config)
    {
        config.usPerFrame = 100000;
        rig = std::make_unique<SyntheticRig>(config);
        ASSERT_TRUE(rig->connect());
        rig->window->setErrorCallback([this](int id, const std::string &text) {
            std::lock_guard lock(errorMutex);
            errors.push_back(std::to_string(id) + " " + text);
        });
        host = std::make_unique<FakeHost>(rig->window.get());
        recorder = std::make_unique<CaptureVideoRecorder>(*host);
    }
    std::vector<std::string> errorLines()
    {
        std::lock_guard lock(errorMutex);
        return errors;
    }

    std::string folder, path;
    std::unique_ptr<SyntheticRig> rig;
    std::unique_ptr<FakeHost> host;
    std::mutex errorMutex;
    std::vector<std::string> errors;
    std::unique_ptr<CaptureVideoRecorder> recorder;
};

TEST_F(Recording, MovieIsAMotionJpegAviWithEveryFrame)
{
    SyntheticConfig config;
    config.fourccs = {kFourccYuy2};
    connect(config);
    const auto end = recordToTheEnd(*recorder, path, 2, 10);
    EXPECT_TRUE(end.finished && end.ok);
    EXPECT_TRUE(errorLines().empty());
    EXPECT_FALSE(recorder->running());
    EXPECT_EQ(host->calls, (std::vector<std::string>{"preview off", "preview on"}))
        << "no preview grabs during the recording, and the preview again after it";

    std::string error;
    auto reader = video::AviReader::open(path, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->info().frameCount, 20);
    EXPECT_EQ(reader->info().codec, video::VideoCodec::MotionJpeg);
    if (!haveFfprobe())
        GTEST_SKIP() << "ffprobe is not installed";
    const auto p = probe(path);
    EXPECT_EQ(p.at("codec_name"), "mjpeg");
    EXPECT_EQ(p.at("codec_tag_string"), "MJPG");
    EXPECT_EQ(p.at("width"), "320");
    EXPECT_EQ(p.at("height"), "240");
    EXPECT_EQ(p.at("r_frame_rate"), "10/1");
    EXPECT_EQ(p.at("nb_read_frames"), "20");
}

TEST_F(Recording, UncompressedWhenTheCompressionDialogSaysSo)
{
    SyntheticConfig config;
    config.fourccs = {kFourccMjpg};
    connect(config);
    rig->system.compression.codec = RecordingCodec::Uncompressed24;
    EXPECT_TRUE(recordToTheEnd(*recorder, path, 3, 5).ok);
    std::string error;
    auto reader = video::AviReader::open(path, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->info().codec, video::VideoCodec::RawBgr24);
    EXPECT_EQ(reader->info().frameCount, 15);
    if (!haveFfprobe())
        GTEST_SKIP() << "ffprobe is not installed";
    const auto p = probe(path);
    EXPECT_EQ(p.at("codec_name"), "rawvideo");
    EXPECT_EQ(p.at("pix_fmt"), "bgr24");
    EXPECT_EQ(p.at("r_frame_rate"), "5/1");
    EXPECT_EQ(p.at("nb_read_frames"), "15");
}

// Catches: a recording that hangs or leaves an unreadable file when the camera is unplugged.
TEST_F(Recording, UnpluggedCameraEndsTheRecordingAndKeepsWhatWasWritten)
{
    connect({});
    rig->camera->loseAfterFrames = 12;
    EXPECT_TRUE(recordToTheEnd(*recorder, path, 5, 10).ok);
    const auto lines = errorLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "1001 Video device lost");
    std::string error;
    auto reader = video::AviReader::open(path, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->info().frameCount, 12);
    if (haveFfprobe()) {
        EXPECT_EQ(probe(path)["nb_read_frames"], "12");
    }
}

TEST_F(Recording, FolderThatCannotBeWrittenStartsNothing)
{
    connect({});
    EXPECT_FALSE(recordToTheEnd(*recorder, folder + "/missing/video01.avi", 2, 10).started);
    EXPECT_EQ(errorLines(), std::vector<std::string>{"1003 Cannot write capture file"});
    Status status;
    ASSERT_TRUE(rig->window->getStatus(status));
    EXPECT_FALSE(status.capturingNow);
    EXPECT_TRUE(host->previewTimer);
}

// Catches: a full disk that leaves the capture running, a file no player opens, or a cut-off
// file reported as a whole recording.
TEST_F(Recording, WriteErrorEndsTheRecordingWithAPlayableFile)
{
    SyntheticConfig config;
    config.fourccs = {kFourccMjpg};
    connect(config);
    vq::test::FileSizeLimit limit(200 * 1024);
    ASSERT_TRUE(limit.ok());
    const auto end = recordToTheEnd(*recorder, path, 60, 10);
    limit.lift();

    ASSERT_TRUE(end.finished);
    EXPECT_FALSE(end.ok) << "a cut-off file is no motion video";
    const auto lines = errorLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "1003 Cannot write capture file");
    std::string error;
    auto reader = video::AviReader::open(path, &error);
    ASSERT_TRUE(reader) << error;
    const std::int64_t kept = reader->info().frameCount;
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 600);
    if (haveFfprobe()) {
        EXPECT_EQ(probe(path)["nb_read_frames"], std::to_string(kept)) << "every kept frame decodes";
    }
}

TEST_F(Recording, NoWindowRecordsNothing)
{
    connect({});
    host->forget();
    EXPECT_FALSE(recorder->available());
    EXPECT_FALSE(recordToTheEnd(*recorder, path, 2, 10).started);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(Recording, ZeroSecondsStartNothing)
{
    connect({});
    EXPECT_FALSE(recordToTheEnd(*recorder, path, 0, 10).started);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Catches: a recording that never reports its end (a camera whose capture does not stop) and so
// keeps the motion action busy for good.
TEST_F(Recording, CaptureThatNeverEndsIsAbortedAtTheBound)
{
    connect({});
    rig->camera->capturingNeverClears = true;
    CaptureVideoRecorder quick(*host, std::chrono::milliseconds(50));
    const auto end = recordToTheEnd(quick, path, 1, 10);
    ASSERT_TRUE(end.finished);
    EXPECT_FALSE(end.ok);
    EXPECT_EQ(host->logs, std::vector<std::string>{"Capture did not stop"});
    EXPECT_FALSE(quick.running());
}

// Catches: a recording whose camera was disconnected halfway (a driver change, the program's
// end) reported as a whole video, or the preview switched on again without a camera.
TEST_F(Recording, WindowGoneDuringTheRecordingIsNoRecording)
{
    SyntheticRig live({}, std::make_shared<SteadyClock>());
    ASSERT_TRUE(live.connect());
    FakeHost liveHost(live.window.get());
    CaptureVideoRecorder liveRecorder(liveHost);
    bool ranDuringTheRecording = false;
    const auto end = recordToTheEnd(liveRecorder, path, 30, 10, false, [&] {
        ranDuringTheRecording = liveRecorder.running();
        live.window->driverDisconnect();
        live.window.reset();
        liveHost.isConnected = false;
        liveHost.forget();
    });
    EXPECT_TRUE(ranDuringTheRecording) << "the event loop runs while the recording does";
    ASSERT_TRUE(end.finished);
    EXPECT_FALSE(end.ok);
    EXPECT_FALSE(liveHost.previewTimer);
    EXPECT_FALSE(liveRecorder.running());
}

// Catches: a cancel (the program's end) that waits for the recording's length, reports success,
// or lets the removal of the file race the capture thread still writing it.
TEST_F(Recording, CancelEndsAtOnceWithTheFileFinished)
{
    SyntheticRig live({}, std::make_shared<SteadyClock>());
    ASSERT_TRUE(live.connect());
    FakeHost liveHost(live.window.get());
    CaptureVideoRecorder liveRecorder(liveHost);
    std::vector<bool> reported;
    QObject::connect(&liveRecorder, &VideoRecorder::finished, [&](bool ok) { reported.push_back(ok); });
    std::chrono::milliseconds bound{};
    const auto end = recordToTheEnd(liveRecorder, path, 60, 10, false, [&] {
        bound = liveRecorder.stopBound();
        QTimer::singleShot(200, [&] { liveRecorder.cancel(); });
    });
    EXPECT_EQ(bound, std::chrono::seconds(65)) << "the length and five seconds";
    EXPECT_EQ(liveRecorder.stopBound(), std::chrono::milliseconds(2000));
    ASSERT_TRUE(end.finished);
    EXPECT_EQ(reported, std::vector<bool>{false});
    Status status;
    ASSERT_TRUE(live.window->getStatus(status));
    EXPECT_FALSE(status.capturingNow);
    EXPECT_FALSE(liveHost.previewTimer) << "the camera goes next";
    std::string error;
    EXPECT_TRUE(video::AviReader::open(path, &error)) << "finished before cancel returned: " << error;
    liveRecorder.cancel();
    EXPECT_EQ(reported.size(), 1u) << "nothing to cancel";
}

} // namespace
} // namespace vq::capture
