// Sequence capture from the synthetic camera into AVI files, read back with the AVI reader.
#include "capture/avi_sequence_recorder.h"
#include "platform/capture/synthetic_camera.h"
#include "platform/video/avi_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace vq::capture {
namespace {

class SequenceToAvi : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vq-avi-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Records `seconds` at 10 frames a second from a camera of the given format.
    std::string record(SyntheticConfig config, RecordingCodec codec, unsigned seconds)
    {
        auto clock = std::make_shared<ManualClock>(0);
        CaptureSystem system;
        system.setClock(clock);
        auto backend = std::make_shared<SyntheticBackend>(clock);
        config.usPerFrame = 100000;
        camera = std::make_shared<SyntheticCamera>(config);
        backend->addCamera(camera);
        system.addBackend(backend);
        system.setRecorderFactory(aviRecorderFactory());
        system.compression.codec = codec;
        const auto drivers = system.drivers();
        auto window = system.createWindow(320, 240);
        EXPECT_TRUE(window->driverConnect(drivers.front()));
        SequenceSetup setup;
        setup.usPerFrame = 100000;
        setup.limitEnabled = true;
        setup.timeLimitSec = seconds;
        EXPECT_TRUE(window->setSequenceSetup(setup));
        const std::string path = folder + "/video01.avi";
        EXPECT_TRUE(window->setCaptureFile(path));
        std::vector<int> errors;
        window->setErrorCallback([&](int id, const std::string &) { errors.push_back(id); });
        EXPECT_TRUE(window->sequence());
        Status status;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (window->getStatus(status) && status.capturingNow && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_FALSE(status.capturingNow);
        window->driverDisconnect();
        EXPECT_TRUE(errors.empty());
        return path;
    }

    std::string folder;
    std::shared_ptr<SyntheticCamera> camera;
};

TEST_F(SequenceToAvi, TwoSecondsAtTenFramesGiveTwentyMotionJpegFrames)
{
    SyntheticConfig config;
    config.fourccs = {kFourccMjpg};
    const std::string path = record(config, RecordingCodec::MotionJpeg, 2);
    std::string error;
    auto reader = video::AviReader::open(path, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->info().frameCount, 20);
    EXPECT_EQ(reader->info().width, 320);
    EXPECT_EQ(reader->info().height, 240);
    EXPECT_EQ(reader->info().codec, video::VideoCodec::MotionJpeg);
    EXPECT_DOUBLE_EQ(reader->info().framesPerSecond(), 10.0);
}

TEST_F(SequenceToAvi, UncompressedKeepsTheDecodedFrameTheRightWayUp)
{
    SyntheticConfig config;
    config.fourccs = {kFourccYuy2};
    const std::string path = record(config, RecordingCodec::Uncompressed24, 1);
    auto reader = video::AviReader::open(path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->info().frameCount, 10);
    EXPECT_EQ(reader->info().codec, video::VideoCodec::RawBgr24);

    const Format format = syntheticFormat(config, kFourccYuy2, 320, 240);
    const std::vector<std::uint8_t> frame = syntheticFrame(config, format, 3);
    auto decoder = DecoderRegistry::locate(format);
    std::vector<std::uint8_t> expected(decoder->outputFormat().sizeImage);
    ASSERT_TRUE(decoder->decode(frame.data(), frame.size(), expected.data(), decoder->outputFormat().stride));
    video::VideoFrame read;
    ASSERT_EQ(reader->readFrame(3, read, video::RowOrder::BottomUp), video::ReadResult::Ok);
    EXPECT_EQ(read.bgr, expected);
}

} // namespace
} // namespace vq::capture
