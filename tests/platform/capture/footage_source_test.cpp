// The test camera playing a video file: the file's size and rate, frames in order and in a loop,
// files that cannot be played, and the camera chosen by VQ_SYNTHETIC_CAMERA.
#include "platform/capture/capture_window.h"
#include "platform/capture/footage_source.h"
#include "platform/capture/synthetic_camera.h"
#include "support/ffmpeg_clip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vq::capture {
namespace {

class Footage : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vq-footage-src-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // A noiseless 2 s clip at 5 frames a second whose object changes place on every frame.
    std::string alternatingClip(const std::string &name, const std::string &codec)
    {
        if (!vq::test::haveFfmpeg())
            return {};
        vq::test::ClipSpec clipSpec;
        clipSpec.width = 160;
        clipSpec.height = 120;
        clipSpec.fps = 5;
        clipSpec.seconds = 2;
        clipSpec.noise = 0;
        clipSpec.movingObject = true;
        clipSpec.moveFrom = 0;
        clipSpec.moveTo = 2;
        clipSpec.codec = codec;
        const std::string path = folder + "/" + name;
        return vq::test::makeClip(path, clipSpec) ? path : std::string();
    }
    void skipWithoutFfmpeg()
    {
        if (vq::test::clipTestsRequired())
            FAIL() << "ffmpeg is required (CI=true)";
        GTEST_SKIP() << "ffmpeg is not installed";
    }

    std::string folder;
};

// Catches: a rate taken from a container's time base (1/1000 in Matroska), frames out of order,
// or a clip that stops at its end instead of starting over.
TEST_F(Footage, PlaysTheFileInALoopAtItsRate)
{
    const struct {
        const char *name, *codec;
    } clips[] = {{"clip.avi", "mjpeg"}, {"clip.mkv", "ffv1"}, {"raw.avi", "rawvideo"}};
    for (const auto &c : clips) {
        const std::string path = alternatingClip(c.name, c.codec);
        if (path.empty())
            return skipWithoutFfmpeg();
        std::string error;
        auto footage = FootageSource::open(path, &error);
        ASSERT_TRUE(footage) << c.name << ": " << error;
        EXPECT_EQ(footage->width(), 160);
        EXPECT_EQ(footage->height(), 120);
        EXPECT_EQ(footage->usPerFrame(), 200000u) << c.name;
        std::vector<std::vector<std::uint8_t>> frames;
        for (std::uint64_t n = 0; n < 12; ++n)
            frames.push_back(footage->frame(n));
        ASSERT_EQ(frames[0].size(), 160u * 120u * 3u);
        EXPECT_NE(frames[0], frames[1]) << c.name << ": the object moved";
        EXPECT_EQ(frames[0], frames[2]) << c.name;
        EXPECT_EQ(frames[10], frames[0]) << c.name << ": the tenth frame starts the clip again";
        EXPECT_EQ(frames[11], frames[1]) << c.name;
        EXPECT_EQ(footage->frame(11), frames[11]) << "the same number gives the same frame";
    }
}

TEST_F(Footage, FilesThatCannotBePlayedAreRefusedWithAReason)
{
    const std::string text = folder + "/notes.avi";
    std::ofstream(text) << "not a video at all";
    const std::string empty = folder + "/empty.mkv";
    std::ofstream{empty};
    for (const std::string &path : {text, empty, folder + "/missing.avi", folder}) {
        std::string error;
        EXPECT_EQ(FootageSource::open(path, &error), nullptr) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

// Catches: VQ_SYNTHETIC_CAMERA=1 taken for a file name, or a bad file that leaves no camera.
TEST_F(Footage, TheSettingChoosesFootageOrThePattern)
{
    EXPECT_EQ(testCameraConfig("1").footage, nullptr);
    EXPECT_EQ(testCameraConfig("1").name, "Test Pattern Camera");
    EXPECT_EQ(testCameraConfig(folder + "/missing.avi").footage, nullptr);
    const std::string path = alternatingClip("clip.avi", "mjpeg");
    if (path.empty())
        return skipWithoutFfmpeg();
    const SyntheticConfig config = testCameraConfig(path);
    ASSERT_NE(config.footage, nullptr);
    EXPECT_EQ(config.name, "Test Footage Camera");
    EXPECT_EQ(config.version, "synthetic:0");
    EXPECT_EQ(config.usPerFrame, 200000u);
    ASSERT_TRUE(config.stickySize);
    EXPECT_EQ(*config.stickySize, (SyntheticSize{160, 120}));

    // Every format the camera offers carries the footage: the YUY2 frame is the footage's.
    const Format yuy2 = syntheticFormat(config, kFourccYuy2, 160, 120);
    SyntheticConfig pattern;
    EXPECT_NE(syntheticFrame(config, yuy2, 1), syntheticFrame(pattern, yuy2, 1));
    EXPECT_EQ(renderSyntheticBgr(config, 80, 60, 0).size(), 80u * 60u * 3u) << "another size is resampled";
}

} // namespace
} // namespace vq::capture
