// The motion compare: unchanged bytes within the noise tolerance, the percentage scale, the strict
// threshold and the cadence.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "capture/motion_sensing.h"

namespace vq::capture {
namespace {

// Two samples of `size` bytes of which exactly `equal` positions hold the same byte.
struct SamplePair {
    std::vector<std::uint8_t> current;
    std::vector<std::uint8_t> previous;
};

SamplePair samplesWithEqual(std::size_t size, std::size_t equal)
{
    SamplePair pair{std::vector<std::uint8_t>(size), std::vector<std::uint8_t>(size)};
    for (std::size_t i = 0; i < size; ++i) {
        const auto value = static_cast<std::uint8_t>(i * 31 + 7);
        pair.current[i] = value;
        // Spread the equal positions over the buffer, not only at its start.
        const bool same = (i * equal) / size != ((i + 1) * equal) / size;
        pair.previous[i] = same ? value : static_cast<std::uint8_t>(value ^ 0x80);
    }
    return pair;
}

struct ThresholdCase {
    const char *name;
    std::size_t size;
    std::size_t equal;
    int sensibility;
    bool motion;
};

class MotionThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(MotionThreshold, FollowsTheSensibility)
{
    const ThresholdCase &c = GetParam();
    const SamplePair pair = samplesWithEqual(c.size, c.equal);
    ASSERT_EQ(countUnchangedBytes(pair.current, pair.previous), c.equal);
    EXPECT_EQ(detectMotion(pair.current, pair.previous, c.sensibility), c.motion)
        << "pct " << motionPercent(c.equal, c.size);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, MotionThreshold,
    ::testing::Values(ThresholdCase{"IdenticalAt50", 230400, 230400, 50, false},
                      ThresholdCase{"IdenticalAt51", 230400, 230400, 51, true},
                      ThresholdCase{"IdenticalAt100", 230400, 230400, 100, true},
                      ThresholdCase{"NothingEqualAt1", 230400, 0, 1, true},
                      ThresholdCase{"QuarterEqualAt20", 230400, 57600, 20, false},
                      ThresholdCase{"QuarterEqualAt21", 230400, 57600, 21, true},
                      ThresholdCase{"AlmostQuarterAt20", 230400, 57599, 20, true},
                      // 29 of 100 in double is 28.999999999999996: a motion at 29 that is not one.
                      ThresholdCase{"TwentyNineOf71At29", 71, 29, 29, false},
                      ThresholdCase{"TwentyNineOf71At30", 71, 29, 30, true},
                      ThresholdCase{"OddLengthTail", 1001, 1001, 50, false}),
    [](const ::testing::TestParamInfo<ThresholdCase> &info) { return std::string(info.param.name); });

// Catches: equal bytes counted in a float, which stops at 2^24; identical 4K samples then gave
// 40.3 % and a motion event on every compare.
TEST(MotionCompare, LargeIdenticalSamplesAreNoMotion)
{
    const std::size_t size = motionSampleSize(3840, 2160);
    ASSERT_GT(size, std::size_t{1} << 24);
    const std::vector<std::uint8_t> a(size, 0x33);
    const std::vector<std::uint8_t> b(size, 0x33);
    EXPECT_EQ(countUnchangedBytes(a, b), size);
    EXPECT_FLOAT_EQ(motionPercent(size, size), 50.0f);
    EXPECT_FALSE(detectMotion(a, b, 50));
}

TEST(MotionCompare, PercentScaleAndSampleSize)
{
    EXPECT_FLOAT_EQ(motionPercent(0, 100), 0.0f);
    EXPECT_FLOAT_EQ(motionPercent(100, 100), 50.0f);
    EXPECT_FLOAT_EQ(motionPercent(25, 100), 20.0f);
    EXPECT_EQ(motionPercent(29, 71), 29.0f);
    EXPECT_FLOAT_EQ(motionPercent(0, 0), 0.0f);
    EXPECT_EQ(motionSampleSize(320, 240), 230400u);
    EXPECT_EQ(motionSampleSize(321, 2), 1928u); // rows of 963 bytes padded to 964
    EXPECT_EQ(motionSampleSize(0, 240), 0u);
    const std::vector<std::uint8_t> small(10, 1);
    const std::vector<std::uint8_t> large(11, 1);
    EXPECT_FALSE(detectMotion(small, large, 100));
}

// Catches: a lane counter that wraps at 256 inside a block, or a tail that is not counted.
TEST(MotionCompare, CountIsExactForEveryLengthAndAlignment)
{
    const std::vector<std::uint8_t> a(20010, 9);
    for (std::size_t size : {0u, 1u, 31u, 32u, 33u, 8160u, 8161u, 16320u, 19999u})
        for (std::size_t offset : {0u, 1u, 3u}) {
            const std::span<const std::uint8_t> x(a.data() + offset, size);
            std::vector<std::uint8_t> y(x.begin(), x.end());
            std::size_t expected = size;
            for (std::size_t i = 0; i < size; i += 7) {
                y[i] = 200;
                --expected;
            }
            EXPECT_EQ(countUnchangedBytes(x, y), expected) << size << " at " << offset;
        }
}

// Catches: exact equality, which counts sensor noise as change; and a difference taken without
// its sign or wrapped in 8 bits (250 against 5 is a change of 245, not 11).
TEST(MotionCompare, BytesWithinTheToleranceCountAsUnchanged)
{
    const struct {
        std::uint8_t a, b;
        bool unchanged;
    } cases[] = {{100, 100, true}, {100, 116, true}, {116, 100, true}, {100, 117, false},
                 {117, 100, false}, {0, 16, true},   {255, 239, true}, {250, 5, false},
                 {5, 250, false},   {0, 255, false}, {128, 145, false}};
    for (const auto &c : cases) {
        // Long enough to run through the lane loop and the tail.
        const std::vector<std::uint8_t> a(8193, c.a);
        const std::vector<std::uint8_t> b(8193, c.b);
        EXPECT_EQ(countUnchangedBytes(a, b), c.unchanged ? 8193u : 0u) << int(c.a) << " vs " << int(c.b);
    }
    const std::vector<std::uint8_t> a(100, 10);
    const std::vector<std::uint8_t> b(100, 11);
    EXPECT_EQ(countUnchangedBytes(a, b, 0), 0u);
    EXPECT_EQ(countUnchangedBytes(a, b, 1), 100u);
    EXPECT_EQ(countUnchangedBytes(a, b, 255), 100u);
}

// Light noise on a still scene is no motion, the same scene changed in every byte is.
TEST(MotionCompare, NoisyStillSceneIsNoMotionAtEverySensibilityUpTo50)
{
    std::vector<std::uint8_t> scene(230400);
    std::vector<std::uint8_t> noisy(scene.size());
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < scene.size(); ++i) {
        scene[i] = static_cast<std::uint8_t>(40 + (i % 160));
        seed = seed * 1664525u + 1013904223u;
        noisy[i] = static_cast<std::uint8_t>(scene[i] + static_cast<int>(seed >> 28) - 8);  // -8..+7
    }
    EXPECT_FLOAT_EQ(motionPercent(countUnchangedBytes(scene, noisy), scene.size()), 50.0f);
    EXPECT_FALSE(detectMotion(noisy, scene, 50));
    std::vector<std::uint8_t> moved(scene.size());
    for (std::size_t i = 0; i < scene.size(); ++i)
        moved[i] = static_cast<std::uint8_t>(noisy[i] + 128);
    EXPECT_TRUE(detectMotion(moved, scene, 1));
}

class Sampler : public ::testing::Test {
protected:
    std::vector<std::uint8_t> frame(std::size_t size, std::uint8_t value) { return std::vector<std::uint8_t>(size, value); }
    MotionSampler sampler_;
};

TEST_F(Sampler, SamplesEveryThirdCompositionStartingWithTheFirst)
{
    const auto still = frame(120, 5);
    std::vector<int> sampledAt;
    for (int composition = 1; composition <= 10; ++composition)
        if (sampler_.step(still, 20).sampled)
            sampledAt.push_back(composition);
    EXPECT_EQ(sampledAt, (std::vector<int>{1, 4, 7, 10}));
}

TEST_F(Sampler, FirstSampleAndSizeChangeAreNotCompared)
{
    const auto a = frame(120, 1);
    const auto b = frame(120, 101);
    const auto bigger = frame(240, 3);
    const auto biggerMoved = frame(240, 203);
    struct Expect {
        const std::vector<std::uint8_t> *frame;
        bool compared;
        bool motion;
    };
    const Expect sequence[] = {{&a, false, false},          // first sample
                               {&b, true, true},            // every byte changed
                               {&b, true, false},           // still
                               {&bigger, false, false},     // the camera's size changed
                               {&biggerMoved, true, true},  // compared at the new size
                               {&a, false, false}};         // and back
    for (const Expect &e : sequence) {
        const MotionSampler::Step s = sampler_.step(*e.frame, 20);
        EXPECT_FALSE(sampler_.step(*e.frame, 20).sampled);
        EXPECT_FALSE(sampler_.step(*e.frame, 20).sampled);
        ASSERT_TRUE(s.sampled);
        EXPECT_EQ(s.compared, e.compared);
        EXPECT_EQ(s.motion, e.motion);
        EXPECT_EQ(sampler_.previousSize(), e.frame->size());
    }
}

TEST_F(Sampler, FramesBetweenSamplesAreNotRead)
{
    const auto a = frame(64, 1);
    EXPECT_TRUE(sampler_.step(a, 20).sampled);
    // Compositions that take no sample may pass no frame at all.
    EXPECT_FALSE(sampler_.step({}, 20).sampled);
    EXPECT_FALSE(sampler_.step({}, 20).sampled);
    const MotionSampler::Step s = sampler_.step(a, 20);
    EXPECT_TRUE(s.compared);
    EXPECT_FALSE(s.motion);
    sampler_.clear();
    EXPECT_FALSE(sampler_.hasPrevious());
    EXPECT_EQ(sampler_.counter(), 1);
}

} // namespace
} // namespace vq::capture
