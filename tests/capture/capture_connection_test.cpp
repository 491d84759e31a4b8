// Driver list, connect and disconnect over synthetic camera instances.
#include "capture/capture_connection.h"
#include "capture/capture_size.h"
#include "capture/frame_path.h"
#include "platform/capture/synthetic_camera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vq::capture {
namespace {

using Result = ConnectOutcome::Result;

class Connection : public ::testing::Test {
protected:
    void SetUp() override { clock = std::make_shared<ManualClock>(0); }

    std::shared_ptr<SyntheticCamera> addCamera(SyntheticConfig config)
    {
        if (!backend) {
            backend = std::make_shared<SyntheticBackend>(clock);
            system.setClock(clock);
            system.addBackend(backend);
        }
        auto camera = std::make_shared<SyntheticCamera>(std::move(config));
        backend->addCamera(camera);
        return camera;
    }

    static SyntheticConfig named(std::string name, std::string version)
    {
        SyntheticConfig c;
        c.name = std::move(name);
        c.version = std::move(version);
        return c;
    }

    CaptureConnection &connection()
    {
        if (!connection_) {
            list.fill(system);
            connection_ = std::make_unique<CaptureConnection>(system, list, [this](int ms) { sleeps.push_back(ms); });
        }
        return *connection_;
    }

    ConnectHooks recordingHooks()
    {
        ConnectHooks h;
        h.openVideoDeviceGroup = [this] { steps.push_back("open group"); };
        h.setupFrameFormat = [this] { steps.push_back("setup"); };
        h.updateCaptureSize = [this] { steps.push_back("size"); };
        h.installCallbacks = [this](CaptureWindow *w) {
            steps.push_back(w->userData() == &userData ? "callbacks after user data" : "callbacks");
        };
        return h;
    }

    ConnectRequest request(int entry, std::string stored)
    {
        ConnectRequest r;
        r.comboIndex = entry;
        r.storedText = std::move(stored);
        r.userData = &userData;
        return r;
    }

    std::shared_ptr<ManualClock> clock;
    CaptureSystem system;
    std::shared_ptr<SyntheticBackend> backend;
    DriverList list;
    std::unique_ptr<CaptureConnection> connection_;
    std::vector<int> sleeps;
    std::vector<std::string> steps;
    int userData = 0;
};

TEST_F(Connection, EntriesKeepTheirDrivers)
{
    addCamera(named("Cam A", "a:1"));
    addCamera(named("Cam B", "b:2"));
    const std::vector<std::string> texts = list.fill(system);
    EXPECT_EQ(texts, (std::vector<std::string>{"Cam A a:1", "Cam B b:2"}));
    EXPECT_EQ(list.entryCount(), 3);
    EXPECT_EQ(list.entryText(0), "no driver");
    EXPECT_EQ(list.driver(2)->id, "synthetic:1");
    EXPECT_EQ(list.driver(0), nullptr);
    EXPECT_EQ(list.driver(3), nullptr);
    EXPECT_EQ(list.findEntry("cam b B:2"), 2) << "stored texts match ignoring case";
    EXPECT_EQ(list.findEntry("Cam C c:3"), -1);
}

TEST_F(Connection, ChosenEntryConnectsItsOwnDriver)
{
    addCamera(named("Cam A", "a:1"));
    addCamera(named("Cam B", "b:2"));
    const ConnectOutcome out = connection().connect(request(2, "Cam B b:2"), recordingHooks());
    ASSERT_EQ(out.result, Result::Connected);
    EXPECT_EQ(connection().window()->driver().name, "Cam B");
    EXPECT_FALSE(out.searched);
    EXPECT_EQ(steps, (std::vector<std::string>{"setup", "size", "callbacks after user data"}));
}

TEST_F(Connection, FirstRunSearchTakesTheFirstDriverThatAnswers)
{
    SyntheticConfig broken = named("Broken", "x:0");
    broken.failConnect = true;
    addCamera(broken);
    addCamera(named("Cam B", "b:2"));
    const ConnectOutcome out = connection().connect(request(-1, ""), recordingHooks());
    ASSERT_EQ(out.result, Result::Connected);
    EXPECT_TRUE(out.searched);
    EXPECT_EQ(out.selectedEntry, 2);
    EXPECT_EQ(out.storedText, "Cam B b:2");
    EXPECT_EQ(steps.front(), "open group");
    // The next start connects the stored entry directly.
    steps.clear();
    const ConnectOutcome next = connection().connect(request(list.findEntry(out.storedText), out.storedText), recordingHooks());
    EXPECT_EQ(next.result, Result::Connected);
    EXPECT_FALSE(next.searched);
}

TEST_F(Connection, FirstRunWithoutAnyCameraFindsNothing)
{
    const ConnectOutcome out = connection().connect(request(-1, ""), recordingHooks());
    EXPECT_EQ(out.result, Result::Failed);
    EXPECT_EQ(out.selectedEntry, -1);
    EXPECT_EQ(connection().window(), nullptr);
}

TEST_F(Connection, NoDriverAndUnmatchedStoredTextStayDisconnected)
{
    addCamera(named("Cam A", "a:1"));
    const ConnectOutcome none = connection().connect(request(0, "no driver"), recordingHooks());
    EXPECT_EQ(none.result, Result::NoDriver);
    EXPECT_FALSE(none.showCompression);
    EXPECT_EQ(connection().window(), nullptr) << "no capture window for \"no driver\"";

    const ConnectOutcome missing = connection().connect(request(-1, "Removed Camera usb-9"), recordingHooks());
    EXPECT_EQ(missing.result, Result::Failed);
    EXPECT_FALSE(missing.searched);
    EXPECT_FALSE(connection().connected());
    EXPECT_EQ(connection().window(), nullptr);
    EXPECT_TRUE(steps.empty());
}

TEST_F(Connection, UnreadableCapabilitiesAreAFailedConnect)
{
    SyntheticConfig c = named("Cam A", "a:1");
    c.failCaps = true;
    addCamera(c);
    const ConnectOutcome out = connection().connect(request(1, "Cam A a:1"), recordingHooks());
    EXPECT_EQ(out.result, Result::Failed);
    EXPECT_FALSE(connection().connected());
    EXPECT_EQ(connection().window(), nullptr);
    EXPECT_TRUE(steps.empty()) << "no format, no callbacks";
    EXPECT_EQ(out.log, "Video driver capabilities could not be read");
}

TEST_F(Connection, OnlyAChosenDriverThatFailsIsLogged)
{
    SyntheticConfig c = named("Cam A", "a:1");
    c.failConnect = true;
    addCamera(c);
    EXPECT_EQ(connection().connect(request(1, "Cam A a:1"), {}).log, "Video driver connect failed");
    EXPECT_EQ(connection().connect(request(-1, ""), {}).log, "") << "a search that finds nothing";
    EXPECT_EQ(connection().connect(request(-1, "Gone usb-1"), {}).log, "") << "a stored camera that is gone";
    EXPECT_EQ(connection().connect(request(0, "no driver"), {}).log, "");
}

struct CapsCase {
    Caps caps;
    int previewRate;
};

class ConnectionCaps : public Connection, public ::testing::WithParamInterface<CapsCase> {};

TEST_P(ConnectionCaps, OutcomeFollowsTheCapabilities)
{
    SyntheticConfig c = named("Cam A", "a:1");
    c.caps = GetParam().caps;
    addCamera(c);
    const ConnectOutcome out = connection().connect(request(1, "Cam A a:1"), recordingHooks());
    ASSERT_EQ(out.result, Result::Connected);
    EXPECT_EQ(out.caps.hasOverlay, GetParam().caps.hasOverlay);
    EXPECT_EQ(out.caps.hasDlgSource, GetParam().caps.hasDlgSource);
    EXPECT_EQ(out.caps.hasDlgFormat, GetParam().caps.hasDlgFormat);
    EXPECT_EQ(out.caps.hasDlgDisplay, GetParam().caps.hasDlgDisplay);
    EXPECT_TRUE(out.showCompression);
    EXPECT_EQ(out.previewRateMs, GetParam().previewRate);
    EXPECT_EQ(connection().window()->previewRate(), GetParam().previewRate);
}

INSTANTIATE_TEST_SUITE_P(Bits, ConnectionCaps,
                         ::testing::Values(CapsCase{{false, false, false, false, false}, 66},
                                           CapsCase{{true, false, false, false, false}, 0},
                                           CapsCase{{false, true, false, false, false}, 66},
                                           CapsCase{{false, false, true, false, false}, 66},
                                           CapsCase{{false, false, false, true, false}, 66},
                                           CapsCase{{false, false, false, false, true}, 66}));

TEST_F(Connection, DisconnectStepsAndPause)
{
    addCamera(named("Cam A", "a:1"));
    EXPECT_FALSE(connection().disconnect([this] { steps.push_back("interface"); }));
    EXPECT_TRUE(sleeps.empty()) << "no pause while not connected";
    EXPECT_TRUE(steps.empty());

    ASSERT_EQ(connection().connect(request(1, "Cam A a:1"), {}).result, Result::Connected);
    CaptureWindow *window = connection().window();
    int frames = 0;
    installCaptureCallbacks(window, {[&](CaptureWindow *, const FrameHeader &) { ++frames; }, {}, {}, {}});
    ASSERT_TRUE(window->grabFrameNoStop());
    EXPECT_EQ(frames, 1);
    EXPECT_TRUE(connection().disconnect([this] { steps.push_back("interface"); }));
    EXPECT_EQ(steps, std::vector<std::string>{"interface"});
    EXPECT_EQ(sleeps, std::vector<int>{400});
    EXPECT_EQ(connection().window(), nullptr);
    EXPECT_FALSE(connection().connected());
    // Every connect disconnects first.
    ASSERT_EQ(connection().connect(request(1, "Cam A a:1"), {}).result, Result::Connected);
    ASSERT_EQ(connection().connect(request(1, "Cam A a:1"), {}).result, Result::Connected);
    EXPECT_EQ(sleeps.size(), 2u);
}

TEST_F(Connection, ConnectFromInsideAConnectIsTurnedAway)
{
    addCamera(named("Cam A", "a:1"));
    ConnectHooks hooks;
    ConnectOutcome nested;
    hooks.pump = [&] { nested = connection().connect(request(1, "Cam A a:1"), {}); };
    EXPECT_EQ(connection().connect(request(1, "Cam A a:1"), hooks).result, Result::Connected);
    EXPECT_EQ(nested.result, Result::Busy);
    EXPECT_FALSE(connection().busy());
}

TEST_F(Connection, CallbacksActOnlyWhileUserDataIsSet)
{
    addCamera(named("Cam A", "a:1"));
    ASSERT_EQ(connection().connect(request(1, "Cam A a:1"), {}).result, Result::Connected);
    CaptureWindow *window = connection().window();
    int frames = 0;
    installCaptureCallbacks(window, {[&](CaptureWindow *w, const FrameHeader &) { frames += w == window; }, {}, {}, {}});
    window->setUserData(nullptr);
    ASSERT_TRUE(window->grabFrameNoStop());
    EXPECT_EQ(frames, 0);
    window->setUserData(&userData);
    ASSERT_TRUE(window->grabFrameNoStop());
    EXPECT_EQ(frames, 1);
    removeCaptureCallbacks(window);
    ASSERT_TRUE(window->grabFrameNoStop());
    EXPECT_EQ(frames, 1);
    installCaptureCallbacks(nullptr, {});  // a missing window: nothing happens
    removeCaptureCallbacks(nullptr);
}

TEST_F(Connection, StickyDriverSizeIsReadBack)
{
    SyntheticConfig c = named("Cam A", "a:1");
    c.stickySize = SyntheticSize{400, 300};
    addCamera(c);
    CaptureSize size;
    ConnectHooks hooks;
    hooks.updateCaptureSize = [&] { size = readCaptureSize(connection().window()); };
    ConnectRequest r = request(1, "Cam A a:1");
    r.videoWidth = 320;
    r.videoHeight = 240;
    ASSERT_EQ(connection().connect(r, hooks).result, Result::Connected);
    ASSERT_TRUE(size.statusRead);
    EXPECT_EQ(videoSizeText(size.width, size.height), "400 x 300") << "the driver kept its own size";
    EXPECT_FALSE(connection().window()->overlayOn());
    EXPECT_FALSE(connection().window()->previewOn());
    EXPECT_FALSE(readCaptureSize(nullptr).statusRead);
}

TEST_F(Connection, GrabbedFramesReachTheFrameBitmap)
{
    SyntheticConfig c = named("Cam A", "a:1");
    c.fourccs = {kFourccYuy2};
    addCamera(c);
    FramePath path;
    ConnectHooks hooks;
    hooks.setupFrameFormat = [&] {
        Format f;
        ASSERT_TRUE(connection().window()->getVideoFormat(f));
        ASSERT_TRUE(path.setup(f).ready);
    };
    int loaded = 0;
    hooks.installCallbacks = [&](CaptureWindow *w) {
        installCaptureCallbacks(w, {[&](CaptureWindow *, const FrameHeader &h) {
                                        loaded += path.loadFrame(h).outcome == FrameOutcome::Loaded;
                                    },
                                    {}, {}, {}});
    };
    ASSERT_EQ(connection().connect(request(1, "Cam A a:1"), hooks).result, Result::Connected);
    ASSERT_TRUE(connection().window()->grabFrameNoStop());
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(path.frameBitmap().width, 320);
    EXPECT_EQ(path.frameBitmap().height, 240);
    EXPECT_EQ(path.videoFormat().biBitCount, 24);
}

TEST(CaptureErrors, IdZeroShowsNothing)
{
    EXPECT_EQ(captureErrorMessage(0, "cleared"), std::nullopt);
    EXPECT_EQ(captureErrorMessage(5, "a<b>"), "5 a<b>");
    EXPECT_EQ(captureErrorMessage(kErrorDeviceLost, "Video device lost"), "1001 Video device lost");
}

// The program's own system: the test pattern camera only with VQ_SYNTHETIC_CAMERA set.
TEST(ProgramCaptureSystem, FirstStartConnectsTheTestPatternCameraOnlyWhenAsked)
{
    const char *saved = std::getenv("VQ_SYNTHETIC_CAMERA");
    const std::string keep = saved ? saved : "";
    const auto firstStart = [] {
        auto system = CaptureSystem::createDefault();
        DriverList list;
        list.fill(*system);
        CaptureConnection connection(*system, list, [](int) {});
        ConnectRequest request;
        request.comboIndex = -1;
        request.userData = &request;
        return std::make_pair(list.entryCount(), connection.connect(request, {}));
    };
    ::unsetenv("VQ_SYNTHETIC_CAMERA");
    const auto [plainEntries, plain] = firstStart();
    if (plainEntries > 1)
        GTEST_SKIP() << "a camera is attached to this machine";
    EXPECT_EQ(plain.result, ConnectOutcome::Result::Failed) << "no camera: the idle picture";

    ::setenv("VQ_SYNTHETIC_CAMERA", "1", 1);
    const auto [entries, outcome] = firstStart();
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(outcome.result, ConnectOutcome::Result::Connected);
    EXPECT_EQ(outcome.storedText, "Test Pattern Camera synthetic:0");
    EXPECT_EQ(outcome.selectedEntry, 1);
    if (saved)
        ::setenv("VQ_SYNTHETIC_CAMERA", keep.c_str(), 1);
    else
        ::unsetenv("VQ_SYNTHETIC_CAMERA");
}

} // namespace
} // namespace vq::capture
