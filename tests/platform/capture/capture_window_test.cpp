// The capture window over the synthetic driver: listing, grabbing, streaming, callbacks, faults.
#include "platform/capture/capture_window.h"
#include "platform/capture/synthetic_camera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace vq::capture {
namespace {

using namespace std::chrono_literals;

class SyntheticWindow : public ::testing::Test {
protected:
    void SetUp() override { build(SyntheticConfig{}); }

    void build(SyntheticConfig config)
    {
        window.reset();
        system = std::make_unique<CaptureSystem>();
        clock = std::make_shared<ManualClock>(1000000);
        system->setClock(clock);
        backend = std::make_shared<SyntheticBackend>(clock);
        camera = std::make_shared<SyntheticCamera>(std::move(config));
        backend->addCamera(camera);
        system->addBackend(backend);
        drivers = system->drivers();
        window = system->createWindow(320, 240);
    }

    bool connect() { return !drivers.empty() && window->driverConnect(drivers.front()); }

    // Waits (bounded) until `pred` holds.
    template <typename Pred> bool waitFor(Pred pred, std::chrono::milliseconds limit = 3000ms)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    std::unique_ptr<CaptureSystem> system;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<SyntheticBackend> backend;
    std::shared_ptr<SyntheticCamera> camera;
    std::vector<DriverInfo> drivers;
    std::unique_ptr<CaptureWindow> window;
};

TEST(CaptureSystemDefault, TestPatternCameraListedOnlyWithTheVariable)
{
    const auto hasPattern = [] {
        auto system = CaptureSystem::createDefault();
        for (const DriverInfo &d : system->drivers())
            if (d.entryText() == "Test Pattern Camera synthetic:0")
                return true;
        return false;
    };
    const char *saved = std::getenv("VQ_SYNTHETIC_CAMERA");
    const std::string keep = saved ? saved : "";
    ::unsetenv("VQ_SYNTHETIC_CAMERA");
    EXPECT_FALSE(hasPattern());
    ::setenv("VQ_SYNTHETIC_CAMERA", "", 1);
    EXPECT_FALSE(hasPattern());
    ::setenv("VQ_SYNTHETIC_CAMERA", "1", 1);
    EXPECT_TRUE(hasPattern());
    if (saved)
        ::setenv("VQ_SYNTHETIC_CAMERA", keep.c_str(), 1);
    else
        ::unsetenv("VQ_SYNTHETIC_CAMERA");
}

// Catches: the program's test camera listing a display dialog the program cannot show, so its
// "Video Output" entry and Ctrl+O did nothing at all.
TEST(CaptureSystemDefault, TestCameraOffersTheDialogsTheProgramShows)
{
    const char *saved = std::getenv("VQ_SYNTHETIC_CAMERA");
    const std::string keep = saved ? saved : "";
    ::setenv("VQ_SYNTHETIC_CAMERA", "1", 1);
    auto system = CaptureSystem::createDefault();
    Caps caps{};
    bool connected = false;
    for (const DriverInfo &d : system->drivers()) {
        if (d.entryText() != "Test Pattern Camera synthetic:0")
            continue;
        auto window = system->createWindow(320, 240);
        connected = window->driverConnect(d) && window->getCaps(caps);
        window->driverDisconnect();
    }
    if (saved)
        ::setenv("VQ_SYNTHETIC_CAMERA", keep.c_str(), 1);
    else
        ::unsetenv("VQ_SYNTHETIC_CAMERA");
    ASSERT_TRUE(connected);
    EXPECT_TRUE(caps.hasDlgFormat);
    EXPECT_TRUE(caps.hasDlgSource);
    EXPECT_FALSE(caps.hasDlgDisplay);
}

TEST_F(SyntheticWindow, ConnectsOnlyListedDrivers)
{
    DriverInfo forged = drivers.front();
    forged.version = "synthetic:9";
    EXPECT_FALSE(window->driverConnect(forged));
    EXPECT_FALSE(window->connected());
    ASSERT_TRUE(connect());
    EXPECT_FALSE(window->driverConnect(drivers.front())) << "a second connect on one window";
    EXPECT_TRUE(window->driverDisconnect());
    EXPECT_FALSE(window->driverDisconnect());
}

TEST_F(SyntheticWindow, EveryCallFailsWhileNotConnected)
{
    Caps caps;
    Format format;
    Status status;
    SequenceSetup setup;
    EXPECT_FALSE(window->getCaps(caps));
    EXPECT_FALSE(window->getVideoFormat(format));
    EXPECT_FALSE(window->setVideoFormat(320, 240));
    EXPECT_FALSE(window->getStatus(status));
    EXPECT_FALSE(window->grabFrameNoStop());
    EXPECT_FALSE(window->sequenceNoFile());
    EXPECT_FALSE(window->getSequenceSetup(setup));
    EXPECT_FALSE(window->stop());
    EXPECT_FALSE(window->dlgVideoFormat());
}

TEST_F(SyntheticWindow, GrabGivesTheDeterministicFrame)
{
    ASSERT_TRUE(connect());
    Format format;
    ASSERT_TRUE(window->getVideoFormat(format));
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::uint64_t> numbers;
    window->setFrameCallback([&](const FrameHeader &h) {
        frames.emplace_back(h.data, h.data + h.bytesUsed);
        numbers.push_back(h.sequence);
    });
    ASSERT_TRUE(window->grabFrameNoStop());
    ASSERT_TRUE(window->grabFrameNoStop());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(numbers[1], numbers[0] + 1) << "each grab takes a newer frame";
    const SyntheticConfig config = camera->config();
    EXPECT_EQ(frames[0], syntheticFrame(config, format, numbers[0]));
    EXPECT_EQ(frames[1], syntheticFrame(config, format, numbers[1]));
    EXPECT_NE(frames[0], frames[1]) << "the box and the counter move";
}

TEST_F(SyntheticWindow, StickyCameraKeepsItsSizeAndNearestSizeOtherwise)
{
    SyntheticConfig sticky;
    sticky.stickySize = SyntheticSize{400, 300};
    build(sticky);
    ASSERT_TRUE(connect());
    Status status;
    EXPECT_TRUE(window->setVideoFormat(320, 240));
    ASSERT_TRUE(window->getStatus(status));
    EXPECT_EQ(status.imageWidth, 400);
    EXPECT_EQ(status.imageHeight, 300);

    build(SyntheticConfig{});
    ASSERT_TRUE(connect());
    Format before, after;
    ASSERT_TRUE(window->getVideoFormat(before));
    EXPECT_TRUE(window->setVideoFormat(330, 250));
    ASSERT_TRUE(window->getVideoFormat(after));
    EXPECT_EQ(after.width, 320);
    EXPECT_EQ(after.height, 240);
    EXPECT_GT(after.serial, before.serial);
}

TEST_F(SyntheticWindow, StreamDeliversOnTheCaptureThreadAndClearsOnStopAndAbort)
{
    ASSERT_TRUE(connect());
    for (bool useAbort : {false, true}) {
        std::mutex m;
        std::vector<std::thread::id> threads;
        window->setVideoStreamCallback([&](const FrameHeader &) {
            std::lock_guard lock(m);
            threads.push_back(std::this_thread::get_id());
        });
        ASSERT_TRUE(window->sequenceNoFile());
        EXPECT_FALSE(window->grabFrameNoStop()) << "no grab while a sequence runs";
        EXPECT_FALSE(window->sequenceNoFile());
        ASSERT_TRUE(waitFor([&] {
            std::lock_guard lock(m);
            return threads.size() >= 5;
        }));
        EXPECT_TRUE(useAbort ? window->abort() : window->stop());
        Status status;
        ASSERT_TRUE(window->getStatus(status));
        EXPECT_FALSE(status.capturingNow);
        window->setVideoStreamCallback(nullptr);
        std::lock_guard lock(m);
        EXPECT_NE(threads.front(), std::this_thread::get_id());
    }
    EXPECT_TRUE(window->grabFrameNoStop());
}

TEST_F(SyntheticWindow, StopFromInsideTheStreamCallbackEndsTheSequence)
{
    ASSERT_TRUE(connect());
    std::atomic<int> frames{0};
    window->setVideoStreamCallback([&](const FrameHeader &) {
        if (++frames == 3)
            window->stop();
    });
    ASSERT_TRUE(window->sequenceNoFile());
    Status status;
    ASSERT_TRUE(waitFor([&] { return window->getStatus(status) && !status.capturingNow; }));
    EXPECT_EQ(frames, 3);
}

TEST_F(SyntheticWindow, ReplacedCallbackIsNeverCalledAgain)
{
    ASSERT_TRUE(connect());
    std::atomic<int> calls{0};
    std::atomic<bool> replaced{false};
    std::atomic<bool> lateCall{false};
    window->setVideoStreamCallback([&](const FrameHeader &) {
        if (replaced)
            lateCall = true;
        std::this_thread::sleep_for(2ms);  // a slow consumer
        ++calls;
    });
    ASSERT_TRUE(window->sequenceNoFile());
    ASSERT_TRUE(waitFor([&] { return calls > 2; }));
    window->setVideoStreamCallback(nullptr);
    replaced = true;
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(lateCall);
    EXPECT_TRUE(window->stop());
}

TEST_F(SyntheticWindow, FaultsReachTheErrorCallback)
{
    ASSERT_TRUE(connect());
    std::mutex m;
    std::vector<std::pair<int, std::string>> errors;
    window->setErrorCallback([&](int id, const std::string &text) {
        std::lock_guard lock(m);
        errors.emplace_back(id, text);
    });
    window->setFrameCallback([](const FrameHeader &) {});
    camera->injectError(5, "a<b>");
    EXPECT_TRUE(window->grabFrameNoStop());
    camera->grabFails = true;
    EXPECT_FALSE(window->grabFrameNoStop());
    camera->grabFails = false;

    // Device lost in the middle of a sequence: one error, the sequence ends, grabs fail.
    camera->loseAfterFrames = 10;
    std::atomic<int> streamed{0};
    window->setVideoStreamCallback([&](const FrameHeader &) { ++streamed; });
    ASSERT_TRUE(window->sequenceNoFile());
    Status status;
    ASSERT_TRUE(waitFor([&] { return window->getStatus(status) && !status.capturingNow; }));
    EXPECT_FALSE(window->grabFrameNoStop());
    EXPECT_FALSE(window->sequenceNoFile());
    EXPECT_TRUE(window->getStatus(status)) << "status still answers after the loss";
    std::lock_guard lock(m);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], std::make_pair(5, std::string("a<b>")));
    EXPECT_EQ(errors[1].first, kErrorDeviceLost);
    EXPECT_EQ(errors[1].second, "Video device lost");
}

// A recorder that keeps the slots it was given.
class SlotRecorder final : public SequenceRecorder {
public:
    explicit SlotRecorder(std::vector<std::int64_t> &slots, bool &finished) : slots_(slots), finished_(finished) {}
    bool open(const std::string &, const Format &, const SequenceSetup &, const CompressionSettings &, int) override
    {
        return true;
    }
    bool writeAudio(const std::vector<std::int16_t> &) override { return true; }
    RecordResult write(const FrameHeader &, std::int64_t slot) override
    {
        slots_.push_back(slot);
        return RecordResult::Written;
    }
    bool finish() override
    {
        finished_ = true;
        return true;
    }

private:
    std::vector<std::int64_t> &slots_;
    bool &finished_;
};

TEST_F(SyntheticWindow, SequenceToFilePacesByTimestampsAndEndsAtTheTimeLimit)
{
    SyntheticConfig fast;
    fast.usPerFrame = 50000;  // the camera runs at 20 frames a second
    build(fast);
    std::vector<std::int64_t> slots;
    bool finished = false;
    system->setRecorderFactory([&] { return std::make_unique<SlotRecorder>(slots, finished); });
    ASSERT_TRUE(connect());
    SequenceSetup setup;
    ASSERT_TRUE(window->getSequenceSetup(setup));
    setup.usPerFrame = 100000;  // recorded at 10
    setup.limitEnabled = true;
    setup.timeLimitSec = 0;
    ASSERT_TRUE(window->setSequenceSetup(setup));
    ASSERT_TRUE(window->setCaptureFile("/tmp/unused.avi"));
    EXPECT_FALSE(window->sequence()) << "a 0 s recording is refused";
    setup.timeLimitSec = 2;
    ASSERT_TRUE(window->setSequenceSetup(setup));
    ASSERT_TRUE(window->sequence());
    Status status;
    ASSERT_TRUE(waitFor([&] { return window->getStatus(status) && !status.capturingNow; }));
    EXPECT_TRUE(finished);
    ASSERT_EQ(slots.size(), 20u);
    for (std::size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(slots[i], static_cast<std::int64_t>(i));
    EXPECT_EQ(status.captured, 20u);
    EXPECT_EQ(status.dropped, 0u);
}

TEST_F(SyntheticWindow, SequenceWithoutRecorderOrFileIsRefused)
{
    ASSERT_TRUE(connect());
    EXPECT_FALSE(window->sequence());
    ASSERT_TRUE(window->setCaptureFile("/tmp/unused.avi"));
    EXPECT_FALSE(window->sequence()) << "no recorder factory";
}

TEST_F(SyntheticWindow, DroppedFramesOverTheLimitRaiseOneError)
{
    SyntheticConfig slow;
    slow.usPerFrame = 200000;  // 5 frames a second recorded at 10: every other slot empty
    build(slow);
    ASSERT_TRUE(connect());
    SequenceSetup setup;
    setup.usPerFrame = 100000;
    setup.percentDropForError = 30;
    setup.limitEnabled = true;
    setup.timeLimitSec = 1;
    ASSERT_TRUE(window->setSequenceSetup(setup));
    std::vector<int> ids;
    std::mutex m;
    window->setErrorCallback([&](int id, const std::string &) {
        std::lock_guard lock(m);
        ids.push_back(id);
    });
    ASSERT_TRUE(window->sequenceNoFile());
    Status status;
    ASSERT_TRUE(waitFor([&] { return window->getStatus(status) && !status.capturingNow; }));
    EXPECT_EQ(status.captured, 5u);
    EXPECT_EQ(status.dropped, 4u);
    std::lock_guard lock(m);
    EXPECT_EQ(ids, std::vector<int>{kErrorFramesDropped});
}

TEST(SyntheticFrames, DhtLessMjpegKeepsEverythingElse)
{
    SyntheticConfig config;
    const Format format = syntheticFormat(config, kFourccMjpg, 64, 48);
    const std::vector<std::uint8_t> full = syntheticFrame(config, format, 3);
    config.mjpegWithoutDht = true;
    const std::vector<std::uint8_t> bare = syntheticFrame(config, format, 3);
    ASSERT_GT(full.size(), bare.size());
    const auto hasDht = [](const std::vector<std::uint8_t> &j) {
        for (std::size_t i = 0; i + 1 < j.size(); ++i)
            if (j[i] == 0xFF && j[i + 1] == 0xDA)
                return false;
            else if (j[i] == 0xFF && j[i + 1] == 0xC4)
                return true;
        return false;
    };
    EXPECT_TRUE(hasDht(full));
    EXPECT_FALSE(hasDht(bare));
}

TEST(SyntheticFrames, ExactMotionModes)
{
    SyntheticConfig config;
    const auto changed = [&](std::uint64_t n) {
        const auto a = renderSyntheticBgr(config, 40, 30, n), b = renderSyntheticBgr(config, 40, 30, n + 1);
        std::size_t count = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            count += a[i] != b[i];
        return count;
    };
    config.motion = SyntheticMotion::Identical;
    EXPECT_EQ(changed(7), 0u);
    config.motion = SyntheticMotion::AllChanged;
    EXPECT_EQ(changed(7), 40u * 30 * 3);
    config.motion = SyntheticMotion::Fraction;
    config.changedFraction = 0.25;
    EXPECT_EQ(changed(7), 40u * 30 * 3 / 4);
}

} // namespace
} // namespace vq::capture

namespace vq::capture {
namespace {

class SyntheticHost final : public DialogHost {
public:
    bool videoFormat(const std::vector<FormatChoice> &choices, const Format &, FormatChoice &chosen) override
    {
        offered = choices.size();
        chosen = wanted;
        return accept;
    }
    bool videoSource(const std::vector<Control> &controls,
                     const std::function<bool(std::uint32_t, int)> &apply) override
    {
        for (const Control &c : controls)
            if (c.name == "Pattern")
                patternSet = apply(c.id, static_cast<int>(SyntheticPattern::Checkerboard));
        return true;
    }
    bool videoDisplay() override
    {
        ++displays;
        return true;
    }
    bool videoCompression(CompressionSettings &settings) override
    {
        settings = {RecordingCodec::Uncompressed24, 250};
        return true;
    }

    FormatChoice wanted;
    bool accept = true;
    std::size_t offered = 0;
    bool patternSet = false;
    int displays = 0;
};

TEST_F(SyntheticWindow, DriverDialogsChangeFormatControlsAndCompression)
{
    auto host = std::make_shared<SyntheticHost>();
    EXPECT_FALSE(connect() && window->dlgVideoFormat()) << "no dialog host";
    system->setDialogHost(host);
    Format format;

    host->wanted = {kFourccYuy2, 640, 480, 33333};
    host->accept = false;
    ASSERT_TRUE(window->dlgVideoFormat());
    ASSERT_TRUE(window->getVideoFormat(format));
    EXPECT_EQ(format.width, 320) << "a cancelled dialog changes nothing";

    host->accept = true;
    ASSERT_TRUE(window->dlgVideoFormat());
    EXPECT_EQ(host->offered, 6u * 7u);
    ASSERT_TRUE(window->getVideoFormat(format));
    EXPECT_EQ(format.fourcc, kFourccYuy2);
    EXPECT_EQ(format.width, 640);

    host->wanted = {kFourccH264, 320, 240, 33333};
    ASSERT_TRUE(window->dlgVideoFormat());
    ASSERT_TRUE(window->getVideoFormat(format));
    EXPECT_EQ(format.fourcc, kFourccYuy2) << "a choice that was not offered is ignored";

    ASSERT_TRUE(window->dlgVideoSource());
    EXPECT_TRUE(host->patternSet);
    EXPECT_EQ(camera->config().pattern, SyntheticPattern::Checkerboard);

    EXPECT_TRUE(window->dlgVideoDisplay());
    EXPECT_EQ(host->displays, 1);

    ASSERT_TRUE(window->dlgVideoCompression());
    EXPECT_EQ(system->compression.codec, RecordingCodec::Uncompressed24);
    EXPECT_EQ(system->compression.jpegQuality, 100) << "quality kept within 1..100";
}

} // namespace
} // namespace vq::capture
