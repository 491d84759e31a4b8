// Motion sensing on footage: clips made by ffmpeg play through the test camera, the capture
// window and the frame path, and every third frame is compared as the composition does. A still
// scene with sensor noise is no motion; a moving object is.
#include "capture/frame_path.h"
#include "capture/video_recorder.h"
#include "platform/video/avi_reader.h"
#include "capture/motion_sensing.h"
#include "preview_rig.h"
#include "support/ffmpeg_clip.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vq::capture {
namespace {

using testing::FakeHost;
using testing::SyntheticRig;

struct Sample {
    double second;  // of the frame sampled
    double previousSecond;
    float percent;
    float exactPercent;  // counting equal bytes only
};

class FootageMotion : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vq::test::haveFfmpeg()) {
            if (vq::test::clipTestsRequired())
                FAIL() << "ffmpeg is required (CI=true)";
            GTEST_SKIP() << "ffmpeg is not installed";
        }
        char pattern[] = "/tmp/vq-footage-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    // Plays the clip once through the test camera; one motion sample every third frame.
    std::vector<Sample> play(const vq::test::ClipSpec &clipSpec, const std::string &name)
    {
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(vq::test::makeClip(path, clipSpec)) << path;
        std::string error;
        auto footage = FootageSource::open(path, &error);
        EXPECT_TRUE(footage) << error;
        if (!footage)
            return {};
        EXPECT_EQ(footage->usPerFrame(), static_cast<std::uint32_t>(1000000 / clipSpec.fps));
        SyntheticRig rig(footageCameraConfig(footage));
        EXPECT_TRUE(rig.connect());
        Format format;
        EXPECT_TRUE(rig.window->getVideoFormat(format));
        EXPECT_EQ(format.width, clipSpec.width);
        FramePath framePath;
        EXPECT_TRUE(framePath.setup(format).ready);
        rig.window->setFrameCallback([&](const FrameHeader &header) { framePath.loadFrame(header); });

        std::vector<Sample> samples;
        std::vector<std::uint8_t> previous;
        const int frames = clipSpec.fps * clipSpec.seconds;
        for (int k = 0; k < frames; ++k) {
            EXPECT_TRUE(rig.window->grabFrameNoStop()) << k;
            if (k % 3 != 0)
                continue;
            const std::vector<std::uint8_t> &sample = framePath.frameBitmap().pixels;
            if (!previous.empty())
                samples.push_back({double(k) / clipSpec.fps, double(k - 3) / clipSpec.fps,
                                   motionPercent(countUnchangedBytes(sample, previous), sample.size()),
                                   motionPercent(countUnchangedBytes(sample, previous, 0), sample.size())});
            previous = sample;
        }
        return samples;
    }
    static bool motionAt(const Sample &s, int sensibility) { return float(sensibility) > s.percent; }
    static bool inside(double t, double from, double to) { return t >= from && t < to; }

    std::string folder;
};

// Catches: sensor noise counted as motion (with equal bytes only, every sample of a noisy still
// scene was motion at the default sensibility).
TEST_F(FootageMotion, StillSceneWithNoiseIsNoMotion)
{
    for (const char *codec : {"ffv1", "mjpeg"}) {
        vq::test::ClipSpec clipSpec;
        clipSpec.codec = codec;
        const auto samples = play(clipSpec, std::string("still-") + codec + (clipSpec.codec == "ffv1" ? ".mkv" : ".avi"));
        ASSERT_EQ(samples.size(), 26u) << codec;
        for (const Sample &s : samples) {
            EXPECT_FALSE(motionAt(s, 20)) << codec << " at " << s.second << " s: " << s.percent;
            EXPECT_FALSE(motionAt(s, 45)) << codec << " at " << s.second << " s: " << s.percent;
            EXPECT_LT(s.exactPercent, 20.0f) << "the clip has the noise that equal bytes took for motion";
        }
    }
}

TEST_F(FootageMotion, MovingObjectIsMotionOnlyInItsSeconds)
{
    vq::test::ClipSpec clipSpec;
    clipSpec.movingObject = true;
    const auto samples = play(clipSpec, "moving.mkv");
    ASSERT_EQ(samples.size(), 26u);
    int moving = 0;
    for (const Sample &s : samples) {
        const bool bothStill = !inside(s.second, 3, 5) && !inside(s.previousSecond, 3, 5);
        const bool bothMoving = inside(s.second, 3, 5) && inside(s.previousSecond, 3, 5);
        if (bothStill) {
            EXPECT_FALSE(motionAt(s, 20)) << s.second << " s: " << s.percent;
            EXPECT_FALSE(motionAt(s, 45)) << s.second << " s: " << s.percent;
        } else if (bothMoving) {
            ++moving;
            EXPECT_TRUE(motionAt(s, 45)) << s.second << " s: " << s.percent;
        }
    }
    EXPECT_GE(moving, 5);
}

// Catches: footage that reaches the live picture but not the recorder.
TEST_F(FootageMotion, FootageIsRecordedLikeACamerasFrames)
{
    vq::test::ClipSpec clipSpec;
    clipSpec.movingObject = true;
    clipSpec.seconds = 3;
    const std::string clip = folder + "/clip.avi";
    clipSpec.codec = "mjpeg";
    ASSERT_TRUE(vq::test::makeClip(clip, clipSpec));
    auto footage = FootageSource::open(clip);
    ASSERT_TRUE(footage);
    SyntheticRig rig(footageCameraConfig(footage));
    ASSERT_TRUE(rig.connect());
    FakeHost host(rig.window.get());
    CaptureVideoRecorder recorder(host);
    const std::string video = folder + "/video01.avi";
    ASSERT_TRUE(testing::recordToTheEnd(recorder, video, 2, 10).ok);
    std::string error;
    auto reader = video::AviReader::open(video, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->info().frameCount, 20);
    EXPECT_EQ(reader->info().width, 320);
}

} // namespace
} // namespace vq::capture
