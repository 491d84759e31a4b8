// The preview tick, the streaming capture settings, the video size cycle, capture-now and the
// capture sound, over a synthetic camera behind a real capture window.
#include "capture/capture_now.h"
#include "capture/preview.h"
#include "capture/recorder.h"
#include "capture/sound_player.h"
#include "preview_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace vq::capture {
namespace {

using testing::eventually;
using testing::FakeHost;
using testing::SyntheticRig;

TEST(PreviewInterval, IsThousandDividedByTheRateTruncated)
{
    const struct {
        double rate;
        int ms;
    } cases[] = {{15, 66}, {7, 142}, {30, 33}, {1, 1000}, {0, 1000}, {-3, 1000},
                 {std::numeric_limits<double>::quiet_NaN(), 1000}, {1e9, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(previewIntervalMs(c.rate), c.ms) << "rate " << c.rate;
}

class PreviewTick : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.connect());
        rig.window->setFrameCallback([this](const FrameHeader &) { ++frames; });
    }
    SyntheticRig rig;
    FakeHost host{rig.window.get()};
    std::atomic<int> frames{0};
};

TEST_F(PreviewTick, GrabsOneFrameAndStartsTheTimerAgain)
{
    previewTick(host);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"preview off", "preview on"}));
    EXPECT_FALSE(host.busy);
    previewTick(host);
    EXPECT_EQ(frames, 2) << "every tick grabs a new frame";
}

// Catches: a tick that grabs while a dialog or the tray menu holds the preview.
TEST_F(PreviewTick, WhileBusyOnlyAbortsAndPumps)
{
    host.busy = true;
    previewTick(host);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.pumps, 1);
    EXPECT_TRUE(host.busy);
}

TEST_F(PreviewTick, MinimisedComposesItselfAndDisconnectedStaysOff)
{
    host.isMinimized = true;
    host.isConnected = false;
    previewTick(host);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"preview off", "compose forced"}));
}

// Catches: a composition failure inside the grab that escapes the timer or leaves the busy flag up.
TEST_F(PreviewTick, FailingFrameHandlerIsLoggedAndTheNextTickGrabs)
{
    rig.window->setFrameCallback([](const FrameHeader &) { throw std::runtime_error("compose"); });
    previewTick(host);
    EXPECT_EQ(host.logs, std::vector<std::string>{"capGrabFrameNoStop failed"});
    EXPECT_FALSE(host.busy);
    EXPECT_TRUE(host.previewTimer);
    rig.window->setFrameCallback([this](const FrameHeader &) { ++frames; });
    previewTick(host);
    EXPECT_EQ(frames, 1);
}

// Catches: a window destroyed by a disconnect inside the pump, then used by the tick.
TEST_F(PreviewTick, WindowGoneDuringThePumpIsNotUsed)
{
    host.onPump = [&] { host.forget(); };
    host.isConnected = false;
    previewTick(host);
    EXPECT_EQ(frames, 0);
    EXPECT_FALSE(host.busy);
}

// Catches: an extra grab or an upload's grab during a recording that aborts it (the tray menu
// holds the preview) or waits in a nested loop for its end.
TEST_F(PreviewTick, DuringARecordingNeitherAbortsNorWaits)
{
    ASSERT_TRUE(startSequenceCapture(host, StreamingOptions{}, false));
    host.isRecording = true;
    host.busy = true;
    host.isMinimized = true;
    previewTick(host);
    EXPECT_EQ(host.pumps, 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"compose forced"}) << "minimised, the stream's frame is composed";
    Status status;
    ASSERT_TRUE(rig.window->getStatus(status));
    EXPECT_TRUE(status.capturingNow) << "not aborted";
    EXPECT_EQ(frames, 0);
    rig.window->abort();
}

// Catches: an endless wait on a capture that never reports its end.
TEST_F(PreviewTick, CaptureThatNeverEndsIsAbortedAtTheBound)
{
    rig.camera->capturingNeverClears = true;
    StreamingOptions options;
    ASSERT_TRUE(startSequenceCapture(host, options, false));
    ASSERT_TRUE(rig.window->stop());
    host.bound = std::chrono::milliseconds(50);
    const auto start = std::chrono::steady_clock::now();
    previewTick(host);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(host.logs, std::vector<std::string>{"Capture did not stop"});
    EXPECT_FALSE(host.busy);
    EXPECT_GT(host.pumps, 1);
}

TEST(SequenceSetupFor, SetsTheProgramsFieldsAndKeepsTheDrivers)
{
    SequenceSetup driver;
    driver.percentDropForError = 10;
    driver.abortLeft = driver.abortRight = true;
    driver.vKeyAbort = 27;
    driver.mciControl = true;
    driver.timeLimitSec = 77;
    driver.yield = false;
    const struct {
        double rate;
        bool audio;
        bool toFile;
        double seconds;
        std::uint32_t us;
        unsigned limit;
    } cases[] = {
        {10, false, false, 5, 100000, 77}, {30, true, false, 5, 33333, 77},
        {10, false, true, 5, 100000, 5},   {30, true, true, 7.9, 33333, 7},
        {0, false, true, -2, 1000000, 0},
    };
    for (const auto &c : cases) {
        const SequenceSetup s = sequenceSetupFor(driver, {c.rate, c.audio, c.seconds}, c.toFile);
        SCOPED_TRACE(::testing::Message() << "rate " << c.rate << " file " << c.toFile);
        EXPECT_EQ(s.usPerFrame, c.us);
        EXPECT_TRUE(s.yield);
        EXPECT_EQ(s.percentDropForError, 30);
        EXPECT_FALSE(s.abortLeft || s.abortRight || s.mciControl);
        EXPECT_EQ(s.vKeyAbort, 0);
        EXPECT_EQ(s.captureAudio, c.audio);
        EXPECT_EQ(s.limitEnabled, c.toFile);
        EXPECT_EQ(s.timeLimitSec, c.limit) << "without a file the driver's limit stays, switched off";
    }
}

TEST(StartSequenceCapture, StreamsOnlyWhileConnected)
{
    SyntheticRig rig;
    FakeHost host(rig.window.get());
    host.isConnected = false;
    EXPECT_FALSE(startSequenceCapture(host, {}, false));
    ASSERT_TRUE(rig.connect());
    host.isConnected = true;
    std::atomic<int> streamed{0};
    rig.window->setVideoStreamCallback([&](const FrameHeader &) { ++streamed; });
    ASSERT_TRUE(startSequenceCapture(host, {30, false, 5}, false));
    EXPECT_TRUE(eventually([&] { return streamed >= 5; }));
    SequenceSetup setup;
    ASSERT_TRUE(rig.window->getSequenceSetup(setup));
    EXPECT_EQ(setup.usPerFrame, 33333u);
    EXPECT_TRUE(rig.window->stop());
    EXPECT_TRUE(waitWhileCapturing(host, std::chrono::seconds(2)));
}

TEST(StartSequenceCapture, ZeroSecondRecordingIsRefused)
{
    SyntheticRig rig;
    ASSERT_TRUE(rig.connect());
    FakeHost host(rig.window.get());
    ASSERT_TRUE(rig.window->setCaptureFile("/tmp/vq-never-written.avi"));
    EXPECT_FALSE(startSequenceCapture(host, {10, false, 0}, true));
    Status status;
    ASSERT_TRUE(rig.window->getStatus(status));
    EXPECT_FALSE(status.capturingNow);
}

TEST(VideoWindowSize, CyclesThroughThePickList)
{
    const std::vector<std::string> picks = {"160 x 120", "176 x 144", "320 x 240", "352 x 288", "640 x 480"};
    const struct {
        const char *from, *to;
    } cases[] = {{"640 x 480", "160 x 120"}, {"400 x 300", "160 x 120"}, {"160 x 120", "176 x 144"},
                 {"320 x 240", "352 x 288"}, {"", "160 x 120"}};
    for (const auto &c : cases)
        EXPECT_EQ(nextVideoWindowSize(picks, c.from), c.to) << c.from;
    EXPECT_EQ(nextVideoWindowSize({}, "320 x 240"), "");
}

struct FakeTimer {
    int interval() const { return ms; }
    void setInterval(int v) { ms = v; }
    void setEnabled(bool on) { enabled = on; }
    int ms = 60000;
    bool enabled = false;
};

class CaptureNow : public ::testing::Test {
protected:
    FakeTimer ftp{60000, false}, local{30000, false};
    bool ftpNow = false, localNow = false;
    int savedFtp = 0, savedLocal = 0;
    CaptureNowTargets<FakeTimer> targets{ftp, ftpNow, savedFtp, local, localNow, savedLocal};
};

TEST_F(CaptureNow, FtpOffStillRaisesItsFlagButLeavesItsTimer)
{
    captureImageNow(targets, false);
    EXPECT_TRUE(ftpNow);
    EXPECT_EQ(ftp.ms, 60000);
    EXPECT_FALSE(ftp.enabled);
    EXPECT_TRUE(localNow);
    EXPECT_EQ(local.ms, 1);
    EXPECT_TRUE(local.enabled);
    EXPECT_EQ(savedLocal, 30000);
}

// Catches: a second request saving the forced 1 ms as the normal interval.
TEST_F(CaptureNow, SecondRequestKeepsTheSavedIntervalsAndTheTickRestoresThem)
{
    captureImageNow(targets, true);
    captureImageNow(targets, true);
    EXPECT_EQ(savedFtp, 60000);
    EXPECT_EQ(savedLocal, 30000);
    EXPECT_EQ(ftp.ms, 1);
    EXPECT_TRUE(ftp.enabled);
    EXPECT_TRUE(endCaptureNow(ftp, ftpNow, savedFtp));
    EXPECT_FALSE(ftpNow);
    EXPECT_EQ(ftp.ms, 60000);
    EXPECT_FALSE(endCaptureNow(ftp, ftpNow, savedFtp));
    EXPECT_EQ(ftp.ms, 60000);
}

TEST_F(CaptureNow, TickWithNothingSavedKeepsItsInterval)
{
    local.ms = 1;
    localNow = true;
    EXPECT_TRUE(endCaptureNow(local, localNow, 0));
    EXPECT_EQ(local.ms, 1) << "restoring 0 would stop the timer for good";
}

class FakeSoundPlayer final : public SoundPlayer {
public:
    void stop() override { calls.push_back("stop"); }
    void close() override { calls.push_back("close"); }
    bool open(const std::string &path) override
    {
        calls.push_back("open " + path);
        return opens;
    }
    void play() override { calls.push_back("play"); }
    bool opens = true;
    std::vector<std::string> calls;
};

TEST(CaptureSound, StopsTheLastSoundAndPlaysSaveWavWhenOn)
{
    const struct {
        bool on, opens;
        const char *folder;
        std::vector<std::string> calls;
    } cases[] = {
        {true, true, "/opt/vq", {"stop", "close", "open /opt/vq/save.wav", "play"}},
        {true, true, "/opt/vq/", {"stop", "close", "open /opt/vq/save.wav", "play"}},
        {false, true, "/opt/vq", {"stop", "close"}},
        {true, false, "/opt/vq", {"stop", "close", "open /opt/vq/save.wav"}},
    };
    for (const auto &c : cases) {
        FakeSoundPlayer player;
        player.opens = c.opens;
        playCaptureSound(player, c.on, c.folder);
        EXPECT_EQ(player.calls, c.calls) << c.folder << " on " << c.on;
    }
}

TEST(Movie, TimerLengthButtonColourAndLabelPlace)
{
    EXPECT_EQ(movieTimerIntervalMs(5), 5000);
    EXPECT_EQ(movieTimerIntervalMs(180), 180000);
    EXPECT_EQ(movieTimerIntervalMs(0), 0) << "a movie of 0 seconds never ends by its timer";
    EXPECT_EQ(movieTimerIntervalMs(-1), 0);
    EXPECT_EQ(movieTimerIntervalMs(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(motionButtonColour(true, true), 0x00FF00u);
    EXPECT_EQ(motionButtonColour(true, false), 0xC0DCC0u);
    EXPECT_EQ(motionButtonColour(false, true), 0xDDDDDDu);
    EXPECT_EQ(motionLabelOffset(true), (LabelOffset{2, 2}));
    EXPECT_EQ(motionLabelOffset(false), (LabelOffset{0, 0}));
}

} // namespace
} // namespace vq::capture
