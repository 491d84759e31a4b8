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
using testing::FakeControl;
using testing::FakeV4l2Kernel;
using testing::uvcCamera;

class V4l2Window : public ::testing::Test {
protected:
    void SetUp() override { kernel = std::make_shared<FakeV4l2Kernel>(); }

    // A grab waits a frame time or so for a frame; on a loaded machine (sanitizers) the first one
    // after a start or a format change can take longer, so a few tries are allowed.
    bool grab()
    {
        for (int i = 0; i < 10; ++i)
            if (window->grabFrameNoStop())
                return true;
        return false;
    }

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

    void offersUncompressedAndTheUsualSizes();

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
    ASSERT_TRUE(grab());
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
    } else if (std::string(c.name) == "UncompressedWhenOffered") {
        camera.formats.push_back({V4L2_PIX_FMT_BGR24, {{320, 240, {30}}}, {}});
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
                      FormatCase{"Stepwise", 330, 250, V4L2_PIX_FMT_YUYV, 336, 248},
                      FormatCase{"UncompressedWhenOffered", 320, 240, V4L2_PIX_FMT_BGR24, 320, 240}),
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
    ASSERT_TRUE(grab());
    // Newer frames arrive before the change; their buffers are released by it.
    std::this_thread::sleep_for(50ms);
    const std::uint64_t serial = format().serial;
    ASSERT_TRUE(window->setVideoFormat(320, 240));
    EXPECT_EQ(kernel->busyRefusals(), 0) << "S_FMT only after STREAMOFF and REQBUFS 0";
    EXPECT_GT(format().serial, serial);
    ASSERT_TRUE(grab());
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
        ASSERT_TRUE(grab());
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
    EXPECT_TRUE(grab()) << "grabs work again after the sequence";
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

// A format dialog that streams while it is open, as the program does from 500 ms on.
class StreamingFormatHost final : public DialogHost {
public:
    bool videoFormat(const std::vector<FormatChoice> &, const Format &, FormatChoice &chosen) override
    {
        if (!window->sequenceNoFile())
            return false;
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (framesBefore() < 3 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        streamedBeforeChoice = framesBefore();
        chosen = wanted;
        return true;
    }
    bool videoSource(const std::vector<Control> &, const std::function<bool(std::uint32_t, int)> &) override
    {
        return false;
    }
    bool videoDisplay() override { return false; }
    bool videoCompression(CompressionSettings &) override { return false; }

    int framesBefore()
    {
        std::lock_guard lock(m);
        return static_cast<int>(sizes.size());
    }

    CaptureWindow *window = nullptr;
    FormatChoice wanted;
    int streamedBeforeChoice = 0;
    std::mutex m;
    std::vector<std::size_t> sizes;
};

// Catches: a choice made while the dialog's stream runs refused by the camera (it answers a new
// format with EBUSY while streaming) and the refusal ignored, so the dialog had no effect.
TEST_F(V4l2Window, FormatChosenWhileStreamingIsAppliedAndStreamingGoesOn)
{
    kernel->addNode(0, uvcCamera("Cam", "usb-1"));
    ASSERT_TRUE(connectFirst());
    auto host = std::make_shared<StreamingFormatHost>();
    host->window = window.get();
    system->setDialogHost(host);
    std::vector<int> errors;
    window->setErrorCallback([&](int id, const std::string &) { errors.push_back(id); });
    window->setVideoStreamCallback([&](const FrameHeader &h) {
        std::lock_guard lock(host->m);
        host->sizes.push_back(h.bytesUsed);
    });
    // On a loaded machine (sanitizers) frames miss their slots; only the format is looked at here.
    SequenceSetup setup;
    setup.percentDropForError = 100;
    ASSERT_TRUE(window->setSequenceSetup(setup));
    host->wanted = {kFourccYuy2, 352, 288, 33333};
    ASSERT_TRUE(window->dlgVideoFormat());
    EXPECT_GE(host->streamedBeforeChoice, 3);
    EXPECT_EQ(kernel->currentFormat(0).width, 352u);
    EXPECT_EQ(kernel->currentFormat(0).height, 288u);
    EXPECT_EQ(format().width, 352);
    Status status;
    ASSERT_TRUE(window->getStatus(status));
    EXPECT_TRUE(status.capturingNow) << "the dialog's stream goes on in the new format";
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (std::chrono::steady_clock::now() < end) {
        {
            std::lock_guard lock(host->m);
            if (!host->sizes.empty() && host->sizes.back() == 352u * 288 * 2)
                break;
        }
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(window->stop());
    {
        std::lock_guard lock(host->m);
        ASSERT_FALSE(host->sizes.empty());
        EXPECT_EQ(host->sizes.front(), 640u * 480 * 2);
        EXPECT_EQ(host->sizes.back(), 352u * 288 * 2);
    }
    EXPECT_TRUE(errors.empty());

    // A choice the camera does not list is refused, reported, and the stream still runs.
    host->wanted = {kFourccYuy2, 999, 999, 33333};
    ASSERT_TRUE(window->dlgVideoFormat());
    EXPECT_EQ(errors, std::vector<int>{kErrorFormatRefused});
    EXPECT_EQ(kernel->currentFormat(0).width, 352u);
    ASSERT_TRUE(window->getStatus(status));
    EXPECT_TRUE(status.capturingNow);
    EXPECT_TRUE(window->stop());
}

std::vector<std::pair<int, int>> sizesOf(const std::vector<FormatChoice> &choices, std::uint32_t code)
{
    std::vector<std::pair<int, int>> sizes;
    for (const FormatChoice &c : choices)
        if (c.fourcc == code)
            sizes.emplace_back(c.width, c.height);
    return sizes;
}

// Catches: a camera with a size range offering only its smallest and largest size, and an
// uncompressed camera format left out of the dialog.
TEST_F(V4l2Window, FormatDialogOffersUncompressedAndTheUsualSizesOfARange)
{
    for (const bool continuous : {false, true}) {
        SCOPED_TRACE(continuous ? "continuous range" : "stepwise range");
        kernel = std::make_shared<FakeV4l2Kernel>();
        FakeCamera camera = uvcCamera("Cam", "usb-1");
        const v4l2_frmsize_stepwise range = continuous ? v4l2_frmsize_stepwise{160, 1280, 1, 120, 720, 1}
                                                       : v4l2_frmsize_stepwise{160, 1280, 16, 120, 720, 8};
        camera.formats = {{V4L2_PIX_FMT_YUYV, {{0, 0, {}}}, range, continuous},
                          {V4L2_PIX_FMT_BGR24, {{640, 480, {30}}}, {}}};
        kernel->addNode(0, camera);
        offersUncompressedAndTheUsualSizes();
    }
}

void V4l2Window::offersUncompressedAndTheUsualSizes()
{
    ASSERT_TRUE(connectFirst());
    auto host = std::make_shared<ScriptedHost>();
    system->setDialogHost(host);
    host->wanted = {kFourccBgr24, 640, 480, 33333};
    ASSERT_TRUE(window->dlgVideoFormat());
    using Sizes = std::vector<std::pair<int, int>>;
    EXPECT_EQ(sizesOf(host->offered, kFourccYuy2),
              (Sizes{{160, 120}, {176, 144}, {320, 240}, {352, 288}, {640, 480}, {800, 600}, {1280, 720}}));
    EXPECT_EQ(sizesOf(host->offered, kFourccBgr24), (Sizes{{640, 480}}));
    EXPECT_EQ(kernel->currentFormat(0).pixelformat, static_cast<std::uint32_t>(V4L2_PIX_FMT_BGR24));
    std::size_t delivered = 0;
    window->setFrameCallback([&](const FrameHeader &h) { delivered = h.bytesUsed; });
    ASSERT_TRUE(grab());
    EXPECT_EQ(delivered, 640u * 480 * 3);
    EXPECT_EQ(format().fourcc, kFourccBgr24);
    window.reset();
}

// Catches: menu controls shown as bare numbers, and controls the camera ignores or refuses
// (inactive, read-only) offered as if they worked.
TEST_F(V4l2Window, SourceDialogNamesMenuValuesAndLeavesOutControlsThatCannotBeSet)
{
    FakeCamera camera = uvcCamera("Cam", "usb-1");
    FakeControl powerLine{V4L2_CID_POWER_LINE_FREQUENCY, "Power Line Frequency", 0, 3, 1, 2};
    powerLine.type = V4L2_CTRL_TYPE_MENU;
    powerLine.menu = {"Disabled", "50 Hz", "60 Hz", ""};
    FakeControl exposure{V4L2_CID_EXPOSURE_ABSOLUTE, "Exposure Time, Absolute", 3, 2047, 250, 250};
    exposure.flags = V4L2_CTRL_FLAG_INACTIVE;
    FakeControl status{V4L2_CID_AUTO_FOCUS_STATUS, "Auto Focus, Status", 0, 7, 0, 0};
    status.flags = V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_VOLATILE;
    camera.controls.insert(camera.controls.end(), {powerLine, exposure, status});
    kernel->addNode(0, camera);
    ASSERT_TRUE(connectFirst());
    auto host = std::make_shared<ScriptedHost>();
    system->setDialogHost(host);
    ASSERT_TRUE(window->dlgVideoSource());
    std::vector<std::string> names;
    for (const Control &c : host->shown)
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Brightness", "Contrast", "Power Line Frequency"}));
    ASSERT_EQ(host->shown.size(), 3u);
    using Menu = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(host->shown[2].menu, (Menu{{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}})) << "the skipped value is left out";
    EXPECT_EQ(host->shown[2].value, 2);
    EXPECT_TRUE(host->shown[0].menu.empty());
}

// Catches: a camera that cannot take its buffers back after a format change going silent for
// good, while the program still believes in it.
TEST_F(V4l2Window, FailedBufferRestartIsReported)
{
    kernel->addNode(0, uvcCamera("Cam", "usb-1"));
    ASSERT_TRUE(connectFirst());
    std::vector<int> errors;
    window->setErrorCallback([&](int id, const std::string &) { errors.push_back(id); });
    kernel->failIoctl(VIDIOC_REQBUFS, ENOMEM);
    EXPECT_FALSE(window->setVideoFormat(320, 240));
    EXPECT_EQ(errors, std::vector<int>{kErrorDeviceLost});
    window->setFrameCallback([](const FrameHeader &) {});
    EXPECT_FALSE(window->grabFrameNoStop());
    EXPECT_EQ(kernel->mappedBuffers(), 0);
    EXPECT_TRUE(window->driverDisconnect());
    EXPECT_EQ(kernel->openDescriptors(), 0);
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
