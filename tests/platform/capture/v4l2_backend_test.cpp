// The real V4L2 backend against the fake kernel, through the capture window.
#include "platform/capture/capture_window.h"
#include "platform/capture/fake_v4l2_kernel.h"
#include "platform/capture/v4l2_backend.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace vq::capture {
namespace {

using namespace std::chrono_literals;
using testing::FakeCamera;
using testing::FakeV4l2Kernel;
using testing::uvcCamera;

class V4l2Window : public ::testing::Test {
protected:
    void SetUp() override { kernel = std::make_shared<FakeV4l2Kernel>(); }

    std::vector<DriverInfo> list()
    {
        system = std::make_unique<CaptureSystem>();
        system->addBackend(std::make_shared<V4l2Backend>(kernel));
        drivers = system->drivers();
        window = system->createWindow(320, 240);
        return drivers;
    }

    bool connectFirst()
    {
        list();
        return !drivers.empty() && window->driverConnect(drivers.front());
    }

    Format format()
    {
        Format f;
        EXPECT_TRUE(window->getVideoFormat(f));
        return f;
    }

    std::shared_ptr<FakeV4l2Kernel> kernel;
    std::unique_ptr<CaptureSystem> system;
    std::vector<DriverInfo> drivers;
    std::unique_ptr<CaptureWindow> window;
};

TEST_F(V4l2Window, ListsCaptureNodesAndConnectsTheChosenOne)
{
    kernel->addNode(0, uvcCamera("Cam A", "usb-1"));
    FakeCamera meta = uvcCamera("Cam A", "usb-1");
    meta.captureNode = false;
    kernel->addNode(1, meta);
    kernel->addNode(2, uvcCamera("Cam B", "usb-2"));
    FakeCamera notDevice = uvcCamera("Cam C", "usb-3");
    notDevice.charDevice = false;
    kernel->addNode(3, notDevice);

    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(drivers[0].entryText(), "Cam A usb-1");
    EXPECT_EQ(drivers[1].entryText(), "Cam B usb-2");
    EXPECT_EQ(drivers[1].id, "/dev/video2");
    EXPECT_EQ(kernel->openDescriptors(), 0) << "listing closes every node";

    ASSERT_TRUE(window->driverConnect(drivers[1]));
    window->setFrameCallback([](const FrameHeader &) {});
    ASSERT_TRUE(window->grabFrameNoStop());
    EXPECT_GT(kernel->framesDequeued(2), 0);
    EXPECT_EQ(kernel->framesDequeued(0), 0);
}

TEST_F(V4l2Window, NodesInNumberOrderAndAtMostTen)
{
    for (int n : {10, 2, 9})
        kernel->addNode(n, uvcCamera("Cam " + std::to_string(n), "usb-" + std::to_string(n)));
    list();
    ASSERT_EQ(drivers.size(), 3u);
    EXPECT_EQ(drivers[0].id, "/dev/video2");
    EXPECT_EQ(drivers[1].id, "/dev/video9");
    EXPECT_EQ(drivers[2].id, "/dev/video10");

    for (int n = 11; n < 20; ++n)
        kernel->addNode(n, uvcCamera("Cam " + std::to_string(n), "usb-" + std::to_string(n)));
    list();
    ASSERT_EQ(drivers.size(), 10u);
    EXPECT_EQ(drivers.back().id, "/dev/video17") << "2, 9, then 10 to 17";
}

TEST_F(V4l2Window, CardFillingAllBytesKeepsThirtyTwoCharacters)
{
    const std::string card(32, 'K');
    kernel->addNode(0, uvcCamera(card + "overflow", "usb-1"));
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(drivers[0].name, card);
}

TEST_F(V4l2Window, CardChangedSinceListingIsNotOpened)
{
    kernel->addNode(0, uvcCamera("Cam A", "usb-1"));
    list();
    kernel->setCard(0, "Another Camera");
    EXPECT_FALSE(window->driverConnect(drivers[0]));
    EXPECT_EQ(kernel->openDescriptors(), 0);
}

struct FormatCase {
    const char *name;
    int wantW, wantH;
    std::uint32_t pixfmt;
    int gotW, gotH;
};

class V4l2FormatChoice : public V4l2Window, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(V4l2FormatChoice, NearestSizeInTheBestFormat)
{
    const FormatCase &c = GetParam();
    FakeCamera camera = uvcCamera("Cam", "usb-1");
    if (std::string(c.name) == "OnlyLargerSizes") {
        for (auto &f : camera.formats)
            f.sizes = {{352, 288, {30}}, {640, 480, {30}}};
    } else if (std::string(c.name) == "Stepwise") {
        camera.formats = {{V4L2_PIX_FMT_YUYV, {{0, 0, {}}}, v4l2_frmsize_stepwise{160, 1280, 16, 120, 720, 8}}};
    }
    kernel->addNode(0, camera);
    ASSERT_TRUE(connectFirst());
    ASSERT_TRUE(window->setVideoFormat(c.wantW, c.wantH));
    const v4l2_pix_format pix = kernel->currentFormat(0);
    EXPECT_EQ(pix.pixelformat, c.pixfmt);
    EXPECT_EQ(static_cast<int>(pix.width), c.gotW);
    EXPECT_EQ(static_cast<int>(pix.height), c.gotH);
    Status status;
    ASSERT_TRUE(window->getStatus(status));
    EXPECT_EQ(status.imageWidth, c.gotW) << "read back from the driver";
    EXPECT_EQ(status.imageHeight, c.gotH);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, V4l2FormatChoice,
    ::testing::Values(FormatCase{"YuyvAt30", 640, 480, V4L2_PIX_FMT_YUYV, 640, 480},
                      FormatCase{"MjpegWhenYuyvIsSlow", 1280, 720, V4L2_PIX_FMT_MJPEG, 1280, 720},
                      FormatCase{"OnlyLargerSizes", 320, 240, V4L2_PIX_FMT_YUYV, 352, 288},
                      FormatCase{"Stepwise", 330, 250, V4L2_PIX_FMT_YUYV, 336, 248}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(V4l2Window, CameraWithoutADecodableFormatConnectsButKeepsItsFormat)
{
    FakeCamera camera = uvcCamera("H264 Cam", "usb-1");
    camera.formats = {{V4L2_PIX_FMT_H264, {{640, 480, {30}}}, {}}};
    kernel->addNode(0, camera);
    ASSERT_TRUE(connectFirst());
    EXPECT_FALSE(window->setVideoFormat(320, 240));
    EXPECT_EQ(format().fourcc, kFourccH264) << "the frame path then reports that no decoder exists";
    Caps caps;
    ASSERT_TRUE(window->getCaps(caps));
    EXPECT_FALSE(caps.hasDlgFormat);
}

TEST_F(V4l2Window, FormatChangeAfterStreamingCyclesTheBuffers)
{
    kernel->addNode(0, uvcCamera("Cam", "usb-1"));
    ASSERT_TRUE(connectFirst());
    std::vector<std::size_t> sizes;
    window->setFrameCallback([&](const FrameHeader &h) { sizes.push_back(h.bytesUsed); });
    ASSERT_TRUE(window->grabFrameNoStop());
    // Newer frames arrive before the change; their buffers are released by it.
    std::this_thread::sleep_for(50ms);
    const std::uint64_t serial = format().serial;
    ASSERT_TRUE(window->setVideoFormat(320, 240));
    EXPECT_EQ(kernel->busyRefusals(), 0) << "S_FMT only after STREAMOFF and REQBUFS 0";
    EXPECT_GT(format().serial, serial);
    ASSERT_TRUE(window->grabFrameNoStop());
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], 640u * 480 * 2);
    EXPECT_EQ(sizes[1], 320u * 240 * 2);
    EXPECT_EQ(kernel->currentInterval(0).denominator, 30u) << "fastest interval set";
}

TEST_F(V4l2Window, InterruptedAndFaultyBuffersAreNotDelivered)
{
    kernel->addNode(0, uvcCamera("Cam", "usb-1"));
    ASSERT_TRUE(connectFirst());
    const std::size_t full = 640u * 480 * 2;
    std::vector<std::size_t> delivered;
    window->setFrameCallback([&](const FrameHeader &h) { delivered.push_back(h.bytesUsed); });
    kernel->failDequeue(EINTR, 3);
    kernel->faultNextFrame({V4L2_BUF_FLAG_ERROR, std::nullopt});
    kernel->faultNextFrame({0, 0u});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(window->grabFrameNoStop());
    for (std::size_t size : delivered)
        EXPECT_EQ(size, full);
}

TEST_F(V4l2Window, DeviceLostWhileStreamingEndsCleanly)
{
    kernel->addNode(0, uvcCamera("Cam", "usb-1"));
    ASSERT_TRUE(connectFirst());
    std::mutex m;
    std::vector<int> errors;
    window->setErrorCallback([&](int id, const std::string &) {
        std::lock_guard lock(m);
        errors.push_back(id);
    });
    std::atomic<int> frames{0};
    window->setVideoStreamCallback([&](const FrameHeader &) { ++frames; });
    // On a loaded machine (sanitizers) frames miss their slots; only the loss is looked at here.
    SequenceSetup setup;
    setup.percentDropForError = 100;
    ASSERT_TRUE(window->setSequenceSetup(setup));
    ASSERT_TRUE(window->sequenceNoFile());
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (frames < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    ASSERT_GE(frames, 3);
    kernel->unplug(0);
    Status status;
    while (window->getStatus(status) && status.capturingNow && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(status.capturingNow);
    EXPECT_FALSE(window->grabFrameNoStop());
    EXPECT_TRUE(window->getStatus(status));
    EXPECT_TRUE(window->driverDisconnect());
    EXPECT_EQ(kernel->openDescriptors(), 0);
    EXPECT_EQ(kernel->mappedBuffers(), 0);
    std::lock_guard lock(m);
    EXPECT_EQ(errors, std::vector<int>{kErrorDeviceLost});
}

TEST_F(V4l2Window, StopFromInsideTheStreamCallbackEndsTheSequence)
{
    kernel->addNode(0, uvcCamera("Cam", "usb-1"));
    ASSERT_TRUE(connectFirst());
    SequenceSetup setup;
    setup.usPerFrame = 10000;
    ASSERT_TRUE(window->setSequenceSetup(setup));
    std::atomic<int> frames{0};
    window->setVideoStreamCallback([&](const FrameHeader &) {
        if (++frames == 3)
            window->stop();
    });
    ASSERT_TRUE(window->sequenceNoFile());
    Status status;
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (window->getStatus(status) && status.capturingNow && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(status.capturingNow);
    EXPECT_EQ(frames, 3);
    window->setFrameCallback([](const FrameHeader &) {});
    EXPECT_TRUE(window->grabFrameNoStop()) << "grabs work again after the sequence";
}

TEST_F(V4l2Window, NoStreamCallbackAfterDisconnectReturns)
{
    kernel->addNode(0, uvcCamera("Cam", "usb-1"));
    ASSERT_TRUE(connectFirst());
    std::atomic<bool> disconnected{false};
    std::atomic<bool> late{false};
    std::atomic<int> frames{0};
    window->setVideoStreamCallback([&](const FrameHeader &) {
        if (disconnected)
            late = true;
        std::this_thread::sleep_for(15ms);
        ++frames;
    });
    ASSERT_TRUE(window->sequenceNoFile());
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (frames < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(window->driverDisconnect());
    disconnected = true;
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(late);
    EXPECT_EQ(kernel->openDescriptors(), 0);
}

TEST_F(V4l2Window, ReconnectReleasesTheDevice)
{
    kernel->addNode(0, uvcCamera("Cam", "usb-1"));
    ASSERT_TRUE(connectFirst());
    EXPECT_TRUE(window->driverDisconnect());
    ASSERT_TRUE(window->driverConnect(drivers.front()));
    EXPECT_EQ(kernel->openDescriptors(), 2) << "the node and the waker of one connection";
    window.reset();
    EXPECT_EQ(kernel->openDescriptors(), 0);
    EXPECT_EQ(kernel->mappedBuffers(), 0);
}

class ScriptedHost final : public DialogHost {
public:
    bool videoFormat(const std::vector<FormatChoice> &choices, const Format &, FormatChoice &chosen) override
    {
        offered = choices;
        chosen = wanted;
        return true;
    }
    bool videoSource(const std::vector<Control> &controls,
                     const std::function<bool(std::uint32_t, int)> &apply) override
    {
        shown = controls;
        applied = apply(V4L2_CID_BRIGHTNESS, 200);
        refused = !apply(V4L2_CID_BRIGHTNESS, 999);
        return true;
    }
    bool videoDisplay() override { return true; }
    bool videoCompression(CompressionSettings &) override { return false; }

    FormatChoice wanted;
    std::vector<FormatChoice> offered;
    std::vector<Control> shown;
    bool applied = false;
    bool refused = false;
};

TEST_F(V4l2Window, DialogsListChoicesAndSetControls)
{
    kernel->addNode(0, uvcCamera("Cam", "usb-1"));
    ASSERT_TRUE(connectFirst());
    auto host = std::make_shared<ScriptedHost>();
    system->setDialogHost(host);
    Caps caps;
    ASSERT_TRUE(window->getCaps(caps));
    EXPECT_TRUE(caps.hasDlgFormat);
    EXPECT_TRUE(caps.hasDlgSource);
    EXPECT_FALSE(caps.hasDlgDisplay);
    EXPECT_FALSE(caps.hasOverlay);
    EXPECT_FALSE(window->dlgVideoDisplay());

    host->wanted = {kFourccMjpg, 352, 288, 33333};
    ASSERT_TRUE(window->dlgVideoFormat());
    EXPECT_EQ(host->offered.size(), 8u);
    EXPECT_EQ(kernel->currentFormat(0).pixelformat, static_cast<std::uint32_t>(V4L2_PIX_FMT_MJPEG));
    EXPECT_EQ(kernel->currentFormat(0).width, 352u);

    ASSERT_TRUE(window->dlgVideoSource());
    ASSERT_EQ(host->shown.size(), 2u);
    EXPECT_EQ(host->shown[0].name, "Brightness");
    EXPECT_TRUE(host->applied);
    EXPECT_TRUE(host->refused);
    EXPECT_EQ(kernel->controlValue(0, V4L2_CID_BRIGHTNESS), 200);
}

TEST(V4l2RealCamera, ListsConnectsAndGrabs)
{
    struct stat st {};
    if (::stat("/dev/video0", &st) != 0)
        GTEST_SKIP() << "no camera on this machine";
    CaptureSystem system;
    system.addBackend(std::make_shared<V4l2Backend>(makeLinuxV4l2Io()));
    const std::vector<DriverInfo> drivers = system.drivers();
    if (drivers.empty())
        GTEST_SKIP() << "no capture node that can stream";
    auto window = system.createWindow(320, 240);
    ASSERT_TRUE(window->driverConnect(drivers.front()));
    window->setVideoFormat(320, 240);
    int frames = 0;
    window->setFrameCallback([&](const FrameHeader &h) { frames += h.bytesUsed > 0; });
    for (int i = 0; i < 5; ++i)
        window->grabFrameNoStop();
    EXPECT_GT(frames, 0);
}

} // namespace
} // namespace vq::capture
