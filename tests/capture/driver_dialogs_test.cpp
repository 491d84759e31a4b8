// The driver dialogs over a scripted runner: the dialog sequence with its streaming capture
// while open, the format and source answers reaching the synthetic camera, the compression
// choice kept for recordings.
#include "capture/driver_dialogs.h"
#include "capture/preview.h"
#include "preview_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vq::capture {
namespace {

using testing::eventually;
using testing::FakeHost;
using testing::SyntheticRig;

class ScriptedRunner final : public DialogRunner {
public:
    std::function<int(const std::vector<std::string> &, int)> onEntry;
    std::function<bool(const std::vector<Control> &, const std::function<bool(std::size_t, int)> &)> onControls;
    std::function<bool(int &, int &)> onCompression;
    std::vector<std::string> titles;

    int chooseEntry(const std::string &title, const std::vector<std::string> &entries, int current) override
    {
        titles.push_back(title);
        return onEntry ? onEntry(entries, current) : -1;
    }
    bool editControls(const std::string &title, const std::vector<Control> &controls,
                      const std::function<bool(std::size_t, int)> &apply) override
    {
        titles.push_back(title);
        return onControls ? onControls(controls, apply) : false;
    }
    bool chooseCompression(const std::string &title, const std::vector<std::string> &codecs, int &codec,
                           int &quality) override
    {
        titles.push_back(title);
        EXPECT_EQ(codecs, (std::vector<std::string>{"Motion JPEG", "Uncompressed 24-bit"}));
        return onCompression ? onCompression(codec, quality) : false;
    }
};

int indexOf(const std::vector<std::string> &entries, const std::string &text)
{
    const auto found = std::find(entries.begin(), entries.end(), text);
    return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

std::size_t controlIndex(const std::vector<Control> &controls, const std::string &name)
{
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].name == name)
            return i;
    return controls.size();
}

class DriverDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner = std::make_shared<ScriptedRunner>();
        rig.system.setDialogHost(std::make_shared<DriverDialogHost>(runner));
        ASSERT_TRUE(rig.connect());
        rig.window->setVideoStreamCallback([this](const FrameHeader &) { ++streamed; });
    }
    bool capturing()
    {
        Status status;
        return rig.window->getStatus(status) && status.capturingNow;
    }

    SyntheticRig rig;
    FakeHost host{rig.window.get()};
    std::shared_ptr<ScriptedRunner> runner;
    std::atomic<int> streamed{0};
};

TEST_F(DriverDialogs, FormatDialogStreamsWhileOpenAndSwitchesTheFormat)
{
    runner->onEntry = [&](const std::vector<std::string> &entries, int current) {
        EXPECT_EQ(current, indexOf(entries, "BGR 320 x 240, 30 fps"));
        EXPECT_TRUE(host.delayTimer);
        // 500 ms into the dialog the delay timer fires.
        delayedStreamingTick(host, {10, false, 5});
        EXPECT_TRUE(eventually([&] { return streamed >= 3; })) << "frames keep coming while the dialog is open";
        return indexOf(entries, "YUY2 640 x 480, 30 fps");
    };
    EXPECT_TRUE(showDriverDialog(host, DriverDialog::Format));
    EXPECT_EQ(runner->titles, std::vector<std::string>{"Video Format"});
    Format format;
    ASSERT_TRUE(rig.window->getVideoFormat(format));
    EXPECT_EQ(format.fourcc, kFourccYuy2);
    EXPECT_EQ(format.width, 640);
    EXPECT_EQ(format.height, 480);
    EXPECT_FALSE(capturing()) << "the streaming capture ends with the dialog";
    EXPECT_EQ(host.calls, (std::vector<std::string>{"preview off", "delay on", "delay off", "compose busy cleared",
                                                    "delay off", "setup frame format", "update capture size",
                                                    "preview on"}));
}

TEST_F(DriverDialogs, CancelledFormatDialogKeepsTheFormat)
{
    runner->onEntry = [](const std::vector<std::string> &, int) { return -1; };
    EXPECT_TRUE(showDriverDialog(host, DriverDialog::Format));
    Format format;
    ASSERT_TRUE(rig.window->getVideoFormat(format));
    EXPECT_EQ(format.fourcc, kFourccBgr24);
    EXPECT_EQ(format.width, 320);
    EXPECT_TRUE(host.previewTimer);
}

// Catches: a dialog closed before the delay timer fired, which then starts a streaming capture
// nobody stops.
TEST_F(DriverDialogs, DialogClosedQuicklyDisarmsTheDelayedStreaming)
{
    showDriverDialog(host, DriverDialog::Compression);
    EXPECT_FALSE(host.delayTimer);
    EXPECT_FALSE(capturing());
}

TEST_F(DriverDialogs, SourceDialogHoldsThePreviewAndSetsControlsLive)
{
    runner->onControls = [&](const std::vector<Control> &controls, const std::function<bool(std::size_t, int)> &apply) {
        EXPECT_TRUE(host.busy) << "no preview grab while the source dialog is open";
        const std::size_t pattern = controlIndex(controls, "Pattern");
        EXPECT_LT(pattern, controls.size());
        EXPECT_TRUE(apply(pattern, static_cast<int>(SyntheticPattern::Checkerboard)));
        EXPECT_EQ(rig.camera->config().pattern, SyntheticPattern::Checkerboard) << "applied at once";
        return true;
    };
    EXPECT_TRUE(showDriverDialog(host, DriverDialog::Source));
    EXPECT_FALSE(host.busy);
    EXPECT_TRUE(host.previewTimer);
    EXPECT_EQ(rig.camera->config().pattern, SyntheticPattern::Checkerboard);
}

TEST_F(DriverDialogs, CancelledSourceDialogPutsTheControlsBack)
{
    runner->onControls = [&](const std::vector<Control> &controls, const std::function<bool(std::size_t, int)> &apply) {
        EXPECT_TRUE(apply(controlIndex(controls, "Pattern"), static_cast<int>(SyntheticPattern::Solid)));
        EXPECT_TRUE(apply(controlIndex(controls, "Brightness"), 1000)) << "out of range is clamped to the maximum";
        EXPECT_FALSE(apply(controls.size(), 1)) << "no such control";
        return false;
    };
    const SyntheticConfig before = rig.camera->config();
    showDriverDialog(host, DriverDialog::Source);
    EXPECT_EQ(rig.camera->config().pattern, before.pattern);
}

TEST_F(DriverDialogs, CompressionChoiceIsKeptForRecordings)
{
    runner->onCompression = [](int &codec, int &quality) {
        EXPECT_EQ(codec, 0) << "Motion JPEG is the default";
        EXPECT_EQ(quality, 90);
        codec = 1;
        quality = 500;
        return true;
    };
    showDriverDialog(host, DriverDialog::Compression);
    EXPECT_EQ(rig.system.compression.codec, RecordingCodec::Uncompressed24);
    EXPECT_EQ(rig.system.compression.jpegQuality, 100);

    runner->onCompression = [](int &codec, int &quality) {
        EXPECT_EQ(codec, 1);
        codec = 0;
        quality = 40;
        return false;
    };
    showDriverDialog(host, DriverDialog::Compression);
    EXPECT_EQ(rig.system.compression.codec, RecordingCodec::Uncompressed24) << "cancel keeps the choice";
}

TEST_F(DriverDialogs, DisplayDialogIsNotOfferedAndNoWindowShowsNothing)
{
    EXPECT_TRUE(runner->titles.empty());
    showDriverDialog(host, DriverDialog::Display);
    EXPECT_TRUE(runner->titles.empty());
    host.forget();
    EXPECT_FALSE(showDriverDialog(host, DriverDialog::Format));
    EXPECT_TRUE(runner->titles.empty());
    EXPECT_TRUE(host.previewTimer);
}

TEST(DriverDialogTag, ZeroToThreeOpenADialog)
{
    const struct {
        int tag;
        bool opens;
        DriverDialog dialog;
    } cases[] = {{0, true, DriverDialog::Format},  {1, true, DriverDialog::Source},
                 {2, true, DriverDialog::Display}, {3, true, DriverDialog::Compression},
                 {4, false, {}},                   {-1, false, {}}};
    for (const auto &c : cases) {
        DriverDialog dialog{};
        EXPECT_EQ(driverDialogForTag(c.tag, dialog), c.opens) << c.tag;
        if (c.opens) {
            EXPECT_EQ(dialog, c.dialog) << c.tag;
        }
    }
}

TEST(FormatChoiceText, NamesFormatSizeAndRate)
{
    EXPECT_EQ(formatChoiceText({kFourccMjpg, 1280, 720, 33333}), "MJPG 1280 x 720, 30 fps");
    EXPECT_EQ(formatChoiceText({kFourccBgr24, 320, 240, 100000}), "BGR 320 x 240, 10 fps");
    EXPECT_EQ(formatChoiceText({kFourccYuy2, 640, 480, 133333}), "YUY2 640 x 480, 7.5 fps");
    EXPECT_EQ(formatChoiceText({kFourccY800, 160, 120, 0}), "Y800 160 x 120");
}

} // namespace
} // namespace vq::capture
