// Recordings written by AviWriter and read back by AviReader and by the ffmpeg tools.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/jpeg/jpeg_codec.h"
#include "platform/video/avi_reader.h"
#include "platform/video/avi_writer.h"
#include "video_test_helpers.h"

namespace vq::video {
namespace {

using testing::bandsMatch;
using testing::makeFrame;
using testing::pixelsEqual;
using testing::runTool;
using testing::TempFolder;
using testing::viewOf;

constexpr std::int64_t kTenthUs = 100000;

enum class Source { Bgr, BottomUpBgr, Jpeg };

struct RoundTripCase {
    const char *name;
    VideoCodec codec;
    Source source;
    int width;
    int height;
};

std::vector<std::uint8_t> jpegOf(const std::vector<std::uint8_t> &pixels, int width, int height)
{
    std::vector<std::uint8_t> out;
    const jpeg::ImageView view{pixels.data(), width, height, std::ptrdiff_t{width} * 3, jpeg::PixelLayout::Bgr24};
    EXPECT_TRUE(jpeg::encode(view, 95, out));
    return out;
}

FrameResult writeFrom(AviWriter &writer, Source source, const std::vector<std::uint8_t> &pixels,
                      int width, int height, std::int64_t timestampUs)
{
    switch (source) {
    case Source::Bgr: return writer.writeBgrFrame(viewOf(pixels, width, height), timestampUs);
    case Source::BottomUpBgr: {
        // The same picture held bottom-up, as the capture frame file holds it.
        std::vector<std::uint8_t> flipped(pixels.size());
        const std::size_t row = std::size_t(width) * 3;
        for (int y = 0; y < height; ++y)
            std::memcpy(&flipped[(height - 1 - y) * row], &pixels[y * row], row);
        const BgrView view{flipped.data() + (height - 1) * row, width, height, -std::ptrdiff_t(row)};
        return writer.writeBgrFrame(view, timestampUs);
    }
    case Source::Jpeg: return writer.writeJpegFrame(jpegOf(pixels, width, height), timestampUs);
    }
    return FrameResult::Failed;
}

class AviRoundTrip : public ::testing::TestWithParam<RoundTripCase> {
protected:
    TempFolder folder_;
};

// Catches: wrong row order, lost padding, a wrong frame behind a number, broken frame counts.
TEST_P(AviRoundTrip, FramesComeBackInPlaceAndOrder)
{
    const RoundTripCase c = GetParam();
    const bool exact = c.codec == VideoCodec::RawBgr24 && c.source != Source::Jpeg;
    const std::string path = folder_.file("clip.avi");
    constexpr int kFrames = 5;
    std::vector<std::vector<std::uint8_t>> sources;
    {
        AviWriter writer;
        ASSERT_TRUE(writer.open(path, {c.width, c.height, 10, c.codec, 90})) << writer.lastError();
        for (int k = 0; k < kFrames; ++k) {
            sources.push_back(makeFrame(c.width, c.height, k, exact));
            ASSERT_EQ(writeFrom(writer, c.source, sources.back(), c.width, c.height, 5'000'000 + k * kTenthUs),
                      FrameResult::Written);
        }
        ASSERT_TRUE(writer.close()) << writer.lastError();
        EXPECT_EQ(writer.framesWritten(), kFrames);
    }

    std::string error;
    auto reader = AviReader::open(path, &error);
    ASSERT_TRUE(reader) << error;
    const AviInfo &info = reader->info();
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.codec, c.codec);
    EXPECT_EQ(info.frameCount, kFrames);
    EXPECT_DOUBLE_EQ(info.framesPerSecond(), 10.0);
    EXPECT_DOUBLE_EQ(info.durationSeconds(), 0.5);
    EXPECT_FALSE(info.hasAudio);

    for (int k : {3, 0, 4, 1}) {
        for (RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp}) {
            VideoFrame frame;
            ASSERT_EQ(reader->readFrame(k, frame, order), ReadResult::Ok) << reader->lastError();
            EXPECT_EQ(frame.index, k);
            EXPECT_EQ(frame.stride, VideoFrame::strideFor(c.width));
            EXPECT_EQ(frame.order, order);
            if (exact) {
                EXPECT_TRUE(pixelsEqual(frame, sources[k])) << "frame " << k;
            } else {
                EXPECT_TRUE(bandsMatch(frame, k, 6));
            }
        }
    }

    // A still frame positions sequential reading right after it.
    VideoFrame frame;
    ASSERT_EQ(reader->readFrame(2, frame), ReadResult::Ok);
    ASSERT_EQ(reader->nextFrame(frame), ReadResult::Ok);
    EXPECT_EQ(frame.index, 3);
    ASSERT_EQ(reader->nextFrame(frame), ReadResult::Ok);
    EXPECT_EQ(frame.index, 4);
    EXPECT_EQ(reader->nextFrame(frame), ReadResult::End);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, AviRoundTrip,
    ::testing::Values(RoundTripCase{"MjpegFromBgr", VideoCodec::MotionJpeg, Source::Bgr, 320, 240},
                      RoundTripCase{"MjpegFromBgrOdd", VideoCodec::MotionJpeg, Source::Bgr, 321, 241},
                      RoundTripCase{"MjpegFromBottomUp", VideoCodec::MotionJpeg, Source::BottomUpBgr, 176, 144},
                      RoundTripCase{"MjpegPassThrough", VideoCodec::MotionJpeg, Source::Jpeg, 320, 240},
                      RoundTripCase{"MjpegPassThroughOdd", VideoCodec::MotionJpeg, Source::Jpeg, 321, 241},
                      RoundTripCase{"RawFromBgr", VideoCodec::RawBgr24, Source::Bgr, 320, 240},
                      RoundTripCase{"RawFromBgrOdd", VideoCodec::RawBgr24, Source::Bgr, 321, 241},
                      RoundTripCase{"RawFromBottomUp", VideoCodec::RawBgr24, Source::BottomUpBgr, 161, 121},
                      RoundTripCase{"RawFromJpeg", VideoCodec::RawBgr24, Source::Jpeg, 321, 241}),
    [](const ::testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

// UVC cameras send Motion JPEG without Huffman tables; the file keeps the frames as they came.
TEST(AviCameraJpeg, FramesWithoutHuffmanTablesPlayBack)
{
    TempFolder folder;
    const std::string path = folder.file("uvc.avi");
    const auto pixels = makeFrame(160, 120, 5, false);
    std::vector<std::uint8_t> jpeg = jpegOf(pixels, 160, 120);
    int removed = 0;
    for (std::size_t i = 2; i + 4 < jpeg.size();) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] == 0xDA)
            break; // the scan starts: no more header segments
        const std::size_t length = (std::size_t{jpeg[i + 2]} << 8) | jpeg[i + 3];
        if (jpeg[i + 1] == 0xC4) {
            jpeg.erase(jpeg.begin() + static_cast<std::ptrdiff_t>(i),
                       jpeg.begin() + static_cast<std::ptrdiff_t>(i + 2 + length));
            ++removed;
        } else {
            i += 2 + length;
        }
    }
    ASSERT_GT(removed, 0);
    AviWriter writer;
    ASSERT_TRUE(writer.open(path, {160, 120, 10, VideoCodec::MotionJpeg}));
    ASSERT_EQ(writer.writeJpegFrame(jpeg, 0), FrameResult::Written) << writer.lastError();
    ASSERT_TRUE(writer.close());
    auto reader = AviReader::open(path);
    ASSERT_TRUE(reader);
    VideoFrame frame;
    ASSERT_EQ(reader->readFrame(0, frame), ReadResult::Ok) << reader->lastError();
    EXPECT_TRUE(bandsMatch(frame, 5, 6));
}

class AviTiming : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.valid()); }
    TempFolder folder_;
    static constexpr int kW = 64;
    static constexpr int kH = 48;
};

// Catches: pts counted per frame instead of per time slot, so that dropped frames shorten the
// video and every later frame shows up early.
TEST_F(AviTiming, TimestampsChooseSlotsDuplicatesDropAndGapsStay)
{
    const std::string path = folder_.file("timing.avi");
    struct Step {
        std::int64_t ms;
        FrameResult expected;
    };
    // At 10 fps a slot is 100 ms; the first frame sets slot 0.
    const Step steps[] = {{1000, FrameResult::Written},  // slot 0
                          {1040, FrameResult::Dropped},  // slot 0 again
                          {1100, FrameResult::Written},  // slot 1
                          {1149, FrameResult::Dropped},  // rounds to slot 1
                          {1151, FrameResult::Written},  // rounds to slot 2
                          {900, FrameResult::Dropped},   // before the first frame
                          {1500, FrameResult::Written},  // slot 5: slots 3 and 4 stay empty
                          {1450, FrameResult::Dropped}}; // back in time
    AviWriter writer;
    ASSERT_TRUE(writer.open(path, {kW, kH, 10, VideoCodec::RawBgr24}));
    int k = 0;
    for (const Step &step : steps) {
        const auto pixels = makeFrame(kW, kH, k++, true);
        EXPECT_EQ(writer.writeBgrFrame(viewOf(pixels, kW, kH), step.ms * 1000), step.expected) << step.ms;
    }
    EXPECT_EQ(writer.framesWritten(), 4);
    EXPECT_EQ(writer.framesDropped(), 4);
    EXPECT_EQ(writer.gapFrames(), 2);
    EXPECT_EQ(writer.frameSlots(), 6);
    ASSERT_TRUE(writer.close());

    auto reader = AviReader::open(path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->info().frameCount, 6);
    // Source frame numbers of the written steps: 0, 2, 4, 6.
    const struct {
        std::int64_t slot;
        std::int64_t shownIndex;
        int source;
    } expect[] = {{0, 0, 0}, {1, 1, 2}, {2, 2, 4}, {3, 2, 4}, {4, 2, 4}, {5, 5, 6}, {99, 5, 6}};
    for (const auto &e : expect) {
        VideoFrame frame;
        ASSERT_EQ(reader->readFrame(e.slot, frame), ReadResult::Ok) << e.slot;
        EXPECT_EQ(frame.index, e.shownIndex) << e.slot;
        EXPECT_TRUE(pixelsEqual(frame, makeFrame(kW, kH, e.source, true))) << e.slot;
    }

    auto sequential = AviReader::open(path);
    ASSERT_TRUE(sequential);
    std::vector<std::int64_t> indexes;
    VideoFrame frame;
    for (int guard = 0; guard < 20 && sequential->nextFrame(frame) == ReadResult::Ok; ++guard)
        indexes.push_back(frame.index);
    EXPECT_EQ(indexes, (std::vector<std::int64_t>{0, 1, 2, 5}));
}

TEST_F(AviTiming, LimitsEndTheRecording)
{
    struct LimitCase {
        unsigned seconds;
        std::int64_t frames;
        std::int64_t expectedSlots;
    };
    for (const LimitCase c : {LimitCase{1, 0, 10}, LimitCase{0, 3, 3}, LimitCase{2, 7, 7}}) {
        const std::string path = folder_.file("limit.avi");
        AviWriterSettings settings{kW, kH, 10, VideoCodec::MotionJpeg};
        settings.timeLimitSec = c.seconds;
        settings.frameLimit = c.frames;
        AviWriter writer;
        ASSERT_TRUE(writer.open(path, settings));
        const auto pixels = makeFrame(kW, kH, 1, false);
        int written = 0;
        FrameResult last = FrameResult::Written;
        for (int i = 0; i < 40 && last != FrameResult::LimitReached; ++i) {
            last = writer.writeBgrFrame(viewOf(pixels, kW, kH), i * kTenthUs);
            written += last == FrameResult::Written;
        }
        EXPECT_EQ(last, FrameResult::LimitReached);
        EXPECT_TRUE(writer.limitReached());
        EXPECT_EQ(written, c.expectedSlots);
        ASSERT_TRUE(writer.close());
        auto reader = AviReader::open(path);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->info().frameCount, c.expectedSlots);
    }
}

// Catches: a pause longer than the muxer accepts (60000 empty frames) failing the whole file.
TEST_F(AviTiming, VeryLongPauseIsShortenedNotFatal)
{
    const std::string path = folder_.file("pause.avi");
    AviWriter writer;
    ASSERT_TRUE(writer.open(path, {kW, kH, 30, VideoCodec::MotionJpeg}));
    const auto pixels = makeFrame(kW, kH, 2, false);
    EXPECT_EQ(writer.writeBgrFrame(viewOf(pixels, kW, kH), 0), FrameResult::Written);
    EXPECT_EQ(writer.writeBgrFrame(viewOf(pixels, kW, kH), 3600LL * 1000000), FrameResult::Written);
    EXPECT_EQ(writer.writeBgrFrame(viewOf(pixels, kW, kH), 3600LL * 1000000 + 33334), FrameResult::Written);
    EXPECT_EQ(writer.frameSlots(), 60003);
    ASSERT_TRUE(writer.close()) << writer.lastError();
    auto reader = AviReader::open(path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->info().frameCount, 60003);
}

TEST_F(AviTiming, BadFramesAreRejectedAndTheFileStaysGood)
{
    const std::string path = folder_.file("bad-frames.avi");
    AviWriter writer;
    ASSERT_TRUE(writer.open(path, {kW, kH, 10, VideoCodec::MotionJpeg}));
    const auto good = makeFrame(kW, kH, 0, false);
    const auto bigger = makeFrame(kW + 2, kH, 0, false);
    const std::vector<std::uint8_t> notJpeg(500, 0x42);
    EXPECT_EQ(writer.writeJpegFrame(notJpeg, 0), FrameResult::Rejected);
    EXPECT_EQ(writer.writeJpegFrame(jpegOf(bigger, kW + 2, kH), 0), FrameResult::Rejected);
    const std::vector<std::uint8_t> whole = jpegOf(good, kW, kH);
    EXPECT_EQ(writer.writeJpegFrame(std::span(whole).first(whole.size() * 2 / 3), 0), FrameResult::Rejected)
        << "a frame cut off in transfer";
    EXPECT_EQ(writer.writeBgrFrame(viewOf(bigger, kW + 2, kH), 0), FrameResult::Rejected);
    EXPECT_EQ(writer.writeBgrFrame(BgrView{nullptr, kW, kH, kW * 3}, 0), FrameResult::Rejected);
    EXPECT_EQ(writer.writeBgrFrame(BgrView{good.data(), kW, kH, 5}, 0), FrameResult::Rejected);
    EXPECT_EQ(writer.writeJpegFrame(jpegOf(good, kW, kH), kTenthUs), FrameResult::Written);
    EXPECT_EQ(writer.writeAudio(std::vector<std::int16_t>(100)), false); // no audio stream
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(writer.writeBgrFrame(viewOf(good, kW, kH), 2 * kTenthUs), FrameResult::Failed);

    auto reader = AviReader::open(path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->info().frameCount, 1);
    VideoFrame frame;
    ASSERT_EQ(reader->readFrame(0, frame), ReadResult::Ok);
    EXPECT_TRUE(bandsMatch(frame, 0, 8));
}

TEST_F(AviTiming, DestructorWritesTheIndex)
{
    const std::string path = folder_.file("dropped-writer.avi");
    {
        AviWriter writer;
        ASSERT_TRUE(writer.open(path, {kW, kH, 10, VideoCodec::RawBgr24}));
        for (int k = 0; k < 3; ++k) {
            const auto pixels = makeFrame(kW, kH, k, true);
            ASSERT_EQ(writer.writeBgrFrame(viewOf(pixels, kW, kH), k * kTenthUs), FrameResult::Written);
        }
    }
    auto reader = AviReader::open(path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->info().frameCount, 3);
    VideoFrame frame;
    ASSERT_EQ(reader->readFrame(2, frame), ReadResult::Ok);
    EXPECT_TRUE(pixelsEqual(frame, makeFrame(kW, kH, 2, true)));
}

// The files must be plain AVIs for other players, not only for our reader.
class AviForOtherPlayers : public AviTiming {};

std::string probe(const std::string &path, const QString &streams, const QString &entries)
{
    const auto run = runTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", streams,
                                         "-show_entries", entries, "-of", "default=nw=1",
                                         QString::fromStdString(path)});
    return run.ran ? run.out.toStdString() : std::string("(ffprobe failed)");
}

TEST_F(AviForOtherPlayers, FfprobeSeesCodecSizeAndFrameCount)
{
    if (!runTool("ffprobe", {"-version"}).ran)
        GTEST_SKIP() << "ffprobe is not installed";
    struct ProbeCase {
        VideoCodec codec;
        const char *expected;
    };
    for (const ProbeCase c : {ProbeCase{VideoCodec::MotionJpeg, "codec_name=mjpeg\ncodec_tag_string=MJPG\n"
                                                                "width=321\nheight=241\nr_frame_rate=15/1\n"
                                                                "nb_read_frames=20\n"},
                              ProbeCase{VideoCodec::RawBgr24, "codec_name=rawvideo\ncodec_tag_string=[0][0][0][0]\n"
                                                              "width=321\nheight=241\nr_frame_rate=15/1\n"
                                                              "nb_read_frames=20\n"}}) {
        const std::string path = folder_.file("probe.avi");
        AviWriter writer;
        ASSERT_TRUE(writer.open(path, {321, 241, 15, c.codec}));
        for (int k = 0; k < 20; ++k) {
            const auto pixels = makeFrame(321, 241, k, false);
            ASSERT_EQ(writer.writeBgrFrame(viewOf(pixels, 321, 241), k * 66667), FrameResult::Written);
        }
        ASSERT_TRUE(writer.close());
        EXPECT_EQ(probe(path, "v:0", "stream=codec_name,codec_tag_string,width,height,r_frame_rate,nb_read_frames"),
                  c.expected);
        EXPECT_EQ(probe(path, "v:0", "format=format_name"), "format_name=avi\n");
    }
}

// Catches: BI_RGB rows stored top-down, which other players show upside down.
TEST_F(AviForOtherPlayers, FfmpegDecodesRawFramesUpright)
{
    if (!runTool("ffmpeg", {"-version"}).ran)
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::string path = folder_.file("upright.avi");
    const auto pixels = makeFrame(33, 17, 4, true);
    AviWriter writer;
    ASSERT_TRUE(writer.open(path, {33, 17, 10, VideoCodec::RawBgr24}));
    ASSERT_EQ(writer.writeBgrFrame(viewOf(pixels, 33, 17), 0), FrameResult::Written);
    ASSERT_TRUE(writer.close());
    const auto run = runTool("ffmpeg", {"-v", "error", "-i", QString::fromStdString(path), "-frames:v", "1",
                                        "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
    ASSERT_TRUE(run.ran);
    ASSERT_EQ(static_cast<std::size_t>(run.out.size()), pixels.size());
    EXPECT_EQ(std::memcmp(run.out.constData(), pixels.data(), pixels.size()), 0);
}

TEST_F(AviForOtherPlayers, AudioStreamIsPcmMonoWithinTheLimit)
{
    if (!runTool("ffprobe", {"-version"}).ran)
        GTEST_SKIP() << "ffprobe is not installed";
    const std::string path = folder_.file("sound.avi");
    AviWriterSettings settings{kW, kH, 10, VideoCodec::MotionJpeg};
    settings.audio = true;
    settings.timeLimitSec = 1;
    AviWriter writer;
    ASSERT_TRUE(writer.open(path, settings));
    std::vector<std::int16_t> second(22050);
    for (std::size_t i = 0; i < second.size(); ++i)
        second[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * double(i) / 22050));
    const auto pixels = makeFrame(kW, kH, 3, false);
    for (int k = 0; k < 15; ++k) {
        if (k % 5 == 0) {
            EXPECT_TRUE(writer.writeAudio(std::span(second).subspan(0, 11025)));
        }
        writer.writeBgrFrame(viewOf(pixels, kW, kH), k * kTenthUs);
    }
    ASSERT_TRUE(writer.close()) << writer.lastError();
    EXPECT_EQ(probe(path, "a:0", "stream=codec_name,sample_rate,channels,nb_frames"),
              "codec_name=pcm_s16le\nsample_rate=22050\nchannels=1\nnb_frames=22050\n");
    auto reader = AviReader::open(path);
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->info().hasAudio);
    EXPECT_EQ(reader->info().frameCount, 10);
    VideoFrame frame;
    ASSERT_EQ(reader->readFrame(9, frame), ReadResult::Ok);
    EXPECT_TRUE(bandsMatch(frame, 3, 8));
}

} // namespace
} // namespace vq::video
