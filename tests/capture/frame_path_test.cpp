// The frame file and the per-frame decision between copying and decoding.
#include "capture/frame_format.h"
#include "capture/frame_path.h"
#include "platform/capture/capture_window.h"
#include "platform/capture/synthetic_camera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace vq::capture {
namespace {

std::uint32_t read32(const std::vector<std::uint8_t> &b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(FrameFormat, RowBytesHeaderAndModes)
{
    EXPECT_EQ(DibRowBytes(24 * 176), 528);
    EXPECT_EQ(DibRowBytes(24 * 402), 1208);
    EXPECT_EQ(DibRowBytes(1), 4);
    EXPECT_EQ(DibRowBytes(0), 0);
    BitmapInfoHeader h;
    FillBitmapInfoHeader(h, 320, 240, 32);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biCompression, kBiRgb);
    EXPECT_EQ(h.biSizeImage, 320u * 4 * 240);
    EXPECT_GT(h.biHeight, 0);

    const std::pair<std::uint32_t, int> modes[] = {
        {0, 1}, {3, 1}, {0x32595559, 2}, {0x59565955, 3}, {0x50313459, 4}, {0x20203859, 5},
        {fourcc('M', 'J', 'P', 'G'), 0}, {1, 0}, {fourcc('Y', '8', '0', '0'), 0}};
    for (const auto &[code, mode] : modes)
        EXPECT_EQ(FrameFormatMode(code), mode) << std::hex << code;
}

class FramePathTest : public ::testing::Test {
protected:
    Format formatOf(std::uint32_t code, int w, int h, std::uint64_t serial = 1)
    {
        Format f = syntheticFormat(config, code, w, h);
        f.serial = serial;
        return f;
    }

    FrameHeader frameOf(const Format &f, std::uint64_t n)
    {
        bytes = syntheticFrame(config, f, n);
        FrameHeader h;
        h.data = bytes.data();
        h.bytesUsed = bytes.size();
        h.bufferLength = bytes.size();
        h.formatSerial = f.serial;
        return h;
    }

    SyntheticConfig config;
    FramePath path;
    std::vector<std::uint8_t> bytes;
};

struct LayoutCase {
    std::uint32_t fourcc;
    int width, height;
    int frameMode;
    int stride;
};

class FrameFileLayout : public FramePathTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(FrameFileLayout, HeadersAndPixelArea)
{
    const LayoutCase &c = GetParam();
    ASSERT_TRUE(path.setup(formatOf(c.fourcc, c.width, c.height)).ready);
    EXPECT_EQ(path.frameMode(), c.frameMode);
    const std::uint32_t sizeImage = static_cast<std::uint32_t>(c.stride * c.height);
    EXPECT_EQ(path.videoFormat().biBitCount, 24);
    EXPECT_EQ(path.videoFormat().biSizeImage, sizeImage);
    const std::vector<std::uint8_t> file = path.frameStream();
    ASSERT_EQ(file.size(), 54u + sizeImage);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(read32(file, 2), 54u + sizeImage);
    EXPECT_EQ(read32(file, 10), 54u);
    EXPECT_EQ(read32(file, 14), 40u);
    EXPECT_EQ(read32(file, 18), static_cast<std::uint32_t>(c.width));
    EXPECT_EQ(read32(file, 22), static_cast<std::uint32_t>(c.height));
    EXPECT_EQ(read32(file, 34), sizeImage);

    ASSERT_EQ(path.loadFrame(frameOf(path.sourceFormat(), 3)).outcome, FrameOutcome::Loaded);
    const FrameBitmap24 &bitmap = path.frameBitmap();
    EXPECT_EQ(bitmap.stride, c.stride);
    for (int y = 0; y < c.height; ++y)
        for (int x = c.width * 3; x < c.stride; ++x)
            ASSERT_EQ(bitmap.pixels[static_cast<std::size_t>(y) * c.stride + x], 0) << "padding";
}

INSTANTIATE_TEST_SUITE_P(Sources, FrameFileLayout,
                         ::testing::Values(LayoutCase{kFourccBgr24, 320, 240, 1, 960},
                                           LayoutCase{kFourccYuy2, 320, 240, 0, 960},
                                           LayoutCase{kFourccMjpg, 176, 144, 0, 528},
                                           LayoutCase{kFourccBgr24, 402, 300, 1, 1208},
                                           LayoutCase{kFourccNv12, 320, 240, 0, 960}));

TEST_F(FramePathTest, TopDownCopyLandsBottomUp)
{
    ASSERT_TRUE(path.setup(formatOf(kFourccBgr24, 64, 48)).ready);
    const FrameHeader frame = frameOf(path.sourceFormat(), 5);
    ASSERT_EQ(path.loadFrame(frame).outcome, FrameOutcome::Loaded);
    const FrameBitmap24 &bitmap = path.frameBitmap();
    for (int y = 0; y < 48; ++y)
        ASSERT_EQ(std::memcmp(bitmap.topRow(y), frame.data + y * 64 * 3, 64 * 3), 0) << "row " << y;
    // The frame file carries the same pixels.
    const std::vector<std::uint8_t> file = path.frameStream();
    EXPECT_TRUE(std::equal(bitmap.pixels.begin(), bitmap.pixels.end(), file.begin() + 54));
}

TEST_F(FramePathTest, CopyModeReadsOnlyTheDeliveredImage)
{
    ASSERT_TRUE(path.setup(formatOf(kFourccBgr24, 64, 48)).ready);
    FrameHeader frame = frameOf(path.sourceFormat(), 1);
    std::vector<std::uint8_t> longer = bytes;
    longer.resize(bytes.size() + 4096, 0xAB);
    frame.data = longer.data();
    frame.bytesUsed = frame.bufferLength = longer.size();
    ASSERT_EQ(path.loadFrame(frame).outcome, FrameOutcome::Loaded) << "a longer frame copies only the image";
    const std::vector<std::uint8_t> good = path.frameBitmap().pixels;

    // The buffer is large, but the driver delivered fewer bytes than the image.
    frameOf(path.sourceFormat(), 2);
    std::vector<std::uint8_t> shortFrame(bytes.begin(), bytes.end() - 10);
    shortFrame.resize(bytes.size() * 2, 0xCD);
    frame.data = shortFrame.data();
    frame.bufferLength = shortFrame.size();
    frame.bytesUsed = bytes.size() - 10;
    const FrameResult first = path.loadFrame(frame);
    EXPECT_EQ(first.outcome, FrameOutcome::Dropped);
    EXPECT_EQ(first.log, "Video frame could not be decoded");
    EXPECT_EQ(path.loadFrame(frame).log, "") << "one log line per setup";
    EXPECT_EQ(path.frameBitmap().pixels, good) << "the last good frame stays";
}

TEST_F(FramePathTest, BadFramesLeaveTheLastGoodFrame)
{
    config.mjpegWithoutDht = true;
    ASSERT_TRUE(path.setup(formatOf(kFourccMjpg, 160, 120)).ready);
    ASSERT_EQ(path.loadFrame(frameOf(path.sourceFormat(), 1)).outcome, FrameOutcome::Loaded);
    const std::vector<std::uint8_t> good = path.frameBitmap().pixels;

    FrameHeader corrupt = frameOf(path.sourceFormat(), 2);
    std::fill(bytes.begin() + 2, bytes.begin() + 80, std::uint8_t{0x11});
    EXPECT_EQ(path.loadFrame(corrupt).log, "Video frame could not be decoded");
    FrameHeader truncated = frameOf(path.sourceFormat(), 3);
    truncated.bytesUsed /= 2;
    EXPECT_EQ(path.loadFrame(truncated).outcome, FrameOutcome::Dropped);
    EXPECT_EQ(path.frameBitmap().pixels, good);

    // A new setup allows one more log line.
    ASSERT_TRUE(path.setup(formatOf(kFourccMjpg, 160, 120, 2)).ready);
    truncated.formatSerial = 2;
    EXPECT_EQ(path.loadFrame(truncated).log, "Video frame could not be decoded");
}

TEST_F(FramePathTest, NoDecoderAfterAWorkingSetupDropsFrames)
{
    ASSERT_TRUE(path.setup(formatOf(kFourccMjpg, 160, 120)).ready);
    ASSERT_EQ(path.loadFrame(frameOf(path.sourceFormat(), 1)).outcome, FrameOutcome::Loaded);
    const std::vector<std::uint8_t> good = path.frameBitmap().pixels;
    const SetupResult setup = path.setup(formatOf(kFourccH264, 160, 120, 2));
    EXPECT_FALSE(setup.ready);
    EXPECT_EQ(setup.log, "No decoder for video format H264");
    const FrameResult result = path.loadFrame(frameOf(path.sourceFormat(), 2));
    EXPECT_EQ(result.outcome, FrameOutcome::Dropped);
    EXPECT_EQ(result.log, "");
    EXPECT_EQ(path.frameBitmap().pixels, good) << "the compressed bytes are never shown as pixels";
    EXPECT_FALSE(path.decompressorReady());
}

TEST_F(FramePathTest, FramesOfAnotherFormatAskForANewSetup)
{
    ASSERT_TRUE(path.setup(formatOf(kFourccYuy2, 320, 240, 4)).ready);
    const Format larger = formatOf(kFourccYuy2, 640, 480, 5);
    EXPECT_EQ(path.loadFrame(frameOf(larger, 1)).outcome, FrameOutcome::FormatChanged);
    EXPECT_TRUE(path.frameBitmap().empty());
    ASSERT_TRUE(path.setup(larger).ready);
    EXPECT_EQ(path.loadFrame(frameOf(larger, 1)).outcome, FrameOutcome::Loaded);
    EXPECT_EQ(path.frameBitmap().width, 640);
}

TEST_F(FramePathTest, StreamMailboxKeepsTheNewestAndPostsOnce)
{
    config.pattern = SyntheticPattern::Solid;
    ASSERT_TRUE(path.setup(formatOf(kFourccBgr24, 32, 16)).ready);
    int posts = 0;
    std::vector<std::uint8_t> last;
    for (std::uint64_t n = 0; n < 10; ++n) {
        config.seed = static_cast<std::uint32_t>(n * 20);
        const FramePath::StreamResult r = path.acceptStreamFrame(frameOf(path.sourceFormat(), n));
        posts += r.post;
        last = bytes;
    }
    EXPECT_EQ(posts, 1) << "ten frames while the main thread is busy: one delivery";
    ASSERT_TRUE(path.takeStreamFrame());
    EXPECT_EQ(std::memcmp(path.frameBitmap().topRow(0), last.data(), 32 * 3), 0) << "the newest frame";
    EXPECT_FALSE(path.takeStreamFrame());

    // A frame accepted before a format change is not shown after it.
    EXPECT_TRUE(path.acceptStreamFrame(frameOf(path.sourceFormat(), 11)).post);
    ASSERT_TRUE(path.setup(formatOf(kFourccBgr24, 32, 16, 2)).ready);
    EXPECT_FALSE(path.takeStreamFrame());
    EXPECT_FALSE(path.acceptStreamFrame(frameOf(formatOf(kFourccBgr24, 32, 16, 1), 12)).post)
        << "a frame of the old serial";
}

} // namespace
} // namespace vq::capture

namespace vq::capture {
namespace {

// Streamed frames cross from the capture thread to the main thread through the mailbox; every
// frame the main thread takes is one whole frame, never parts of two.
TEST(FramePathStream, FramesTakenOnTheMainThreadAreNeverTorn)
{
    auto clock = std::make_shared<SteadyClock>();
    CaptureSystem system;
    auto backend = std::make_shared<SyntheticBackend>(clock);
    SyntheticConfig config;
    config.motion = SyntheticMotion::AllChanged;
    config.sizes = {{64, 48}};
    config.initialSize = {64, 48};
    config.usPerFrame = 1000;
    backend->addCamera(std::make_shared<SyntheticCamera>(config));
    system.addBackend(backend);
    const auto drivers = system.drivers();
    auto window = system.createWindow(64, 48);
    ASSERT_TRUE(window->driverConnect(drivers.front()));
    Format format;
    ASSERT_TRUE(window->getVideoFormat(format));
    FramePath path;
    ASSERT_TRUE(path.setup(format).ready);

    std::mutex queueMutex;
    std::vector<std::function<void()>> queue;  // stands in for queued calls to the main thread
    int posts = 0;
    int torn = 0;
    const std::vector<std::uint8_t> base = renderSyntheticBgr(config, 64, 48, 0);
    window->setVideoStreamCallback([&](const FrameHeader &frame) {
        if (path.acceptStreamFrame(frame).post) {
            std::lock_guard lock(queueMutex);
            ++posts;
            queue.emplace_back([&] {
                if (!path.takeStreamFrame())
                    return;
                const FrameBitmap24 &bitmap = path.frameBitmap();
                const std::uint8_t shift = static_cast<std::uint8_t>(bitmap.topRow(0)[0] - base[0]);
                bool whole = true;
                for (int y = 0; y < 48; ++y)
                    for (int x = 0; x < 64 * 3; ++x)
                        whole &= bitmap.topRow(y)[x] == static_cast<std::uint8_t>(base[y * 64 * 3 + x] + shift);
                torn += !whole;
            });
        }
    });
    SequenceSetup setup;
    setup.usPerFrame = 1000;  // keep every frame
    ASSERT_TRUE(window->setSequenceSetup(setup));
    ASSERT_TRUE(window->sequenceNoFile());
    int taken = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (taken < 50 && std::chrono::steady_clock::now() < end) {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(queueMutex);
            calls.swap(queue);
        }
        for (auto &call : calls) {
            call();
            ++taken;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    window->stop();
    EXPECT_GE(taken, 50);
    EXPECT_EQ(torn, 0);
}

} // namespace
} // namespace vq::capture
