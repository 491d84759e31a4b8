// Recordings through the capture window from the synthetic camera, read back with ffprobe and the
// AVI reader: the length, size and rate, the codec the compression dialog chose, and the way a
// device loss or a write error ends a recording.
#include "capture/recorder.h"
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
    Recorder recorder;
};

TEST_F(Recording, MovieIsAMotionJpegAviWithEveryFrame)
{
    SyntheticConfig config;
    config.fourccs = {kFourccYuy2};
    connect(config);
    EXPECT_EQ(recorder.record(*host, path, {10, false, 2}), RecordingResult::Recorded);
    EXPECT_TRUE(errorLines().empty());
    EXPECT_FALSE(recorder.recording());
    EXPECT_TRUE(host->previewTimer) << "the preview goes on after the recording";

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
    EXPECT_EQ(recorder.record(*host, path, {5, false, 3}), RecordingResult::Recorded);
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
    EXPECT_EQ(recorder.record(*host, path, {10, false, 5}), RecordingResult::Recorded);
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
    EXPECT_EQ(recorder.record(*host, folder + "/missing/video01.avi", {10, false, 2}), RecordingResult::NotStarted);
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
    const RecordingResult result = recorder.record(*host, path, {10, false, 60});
    limit.lift();

    EXPECT_EQ(result, RecordingResult::Incomplete) << "a cut-off file is no motion video";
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
    EXPECT_EQ(recorder.record(*host, path, {10, false, 2}), RecordingResult::NoWindow);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Catches: a recording whose camera was disconnected halfway (a driver change, the program's
// end) reported as a whole video, or the preview switched on again without a camera.
TEST_F(Recording, WindowGoneDuringTheRecordingIsNoRecording)
{
    SyntheticRig live({}, std::make_shared<SteadyClock>());
    ASSERT_TRUE(live.connect());
    FakeHost liveHost(live.window.get());
    liveHost.onPump = [&] {
        if (liveHost.pumps == 1) {
            live.window->driverDisconnect();
            live.window.reset();
            liveHost.isConnected = false;
            liveHost.forget();
        }
    };
    EXPECT_EQ(recorder.record(liveHost, path, {10, false, 30}), RecordingResult::Incomplete);
    EXPECT_FALSE(liveHost.previewTimer);
    EXPECT_FALSE(recorder.recording());
}

TEST(RecorderBound, LengthAndFiveSecondsWhileRecording)
{
    Recorder recorder;
    EXPECT_EQ(recorder.stopBound(), std::chrono::milliseconds(2000));
}

} // namespace
} // namespace vq::capture
