// The sound track of a recording read back for the album player: the samples the recorder wrote,
// and nothing for files without one or with a track past the size limit.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/video/avi_audio.h"
#include "platform/video/avi_writer.h"
#include "video_test_helpers.h"

namespace vq::video {
using testing::makeFrame;
using testing::TempFolder;
using testing::viewOf;

namespace {

void record(const std::string &path, bool audio, const std::vector<std::int16_t> &samples)
{
    AviWriter writer;
    AviWriterSettings s;
    s.width = 16;
    s.height = 16;
    s.framesPerSecond = 10;
    s.codec = VideoCodec::RawBgr24;
    s.audio = audio;
    s.audioSampleRate = 8000;
    ASSERT_TRUE(writer.open(path, s)) << writer.lastError();
    for (int k = 0; k < 10; ++k) {
        const auto frame = makeFrame(16, 16, k, false);
        ASSERT_EQ(writer.writeBgrFrame(viewOf(frame, 16, 16), std::int64_t{k} * 100000), FrameResult::Written);
        if (audio) {
            ASSERT_TRUE(writer.writeAudio(std::span(samples).subspan(k * 800, 800)));
        }
    }
    ASSERT_TRUE(writer.close());
}

TEST(AviAudio, TheRecordersSamplesComeBack)
{
    TempFolder dir;
    ASSERT_TRUE(dir.valid());
    std::vector<std::int16_t> samples(8000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>((i * 37) % 20000 - 10000);
    record(dir.file("a.avi"), true, samples);
    const std::optional<PcmTrack> track = readAviPcm(dir.file("a.avi"));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->sampleRate, 8000);
    EXPECT_EQ(track->channels, 1);
    EXPECT_EQ(track->bitsPerSample, 16);
    ASSERT_EQ(track->data.size(), samples.size() * 2);
    EXPECT_EQ(std::memcmp(track->data.data(), samples.data(), track->data.size()), 0);
    EXPECT_FALSE(readAviPcm(dir.file("a.avi"), 1000)) << "a track past the limit is not read";

    record(dir.file("silent.avi"), false, {});
    EXPECT_FALSE(readAviPcm(dir.file("silent.avi")));
    testing::writeFile(dir.file("text.avi"), {'R', 'I', 'F', 'F', 'x'});
    EXPECT_FALSE(readAviPcm(dir.file("text.avi")));
    EXPECT_FALSE(readAviPcm(dir.file("missing.avi")));
}

} // namespace
} // namespace vq::video
