// Recording and reading costs per frame, and the motion compare per sample.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "capture/motion_sensing.h"
#include "platform/video/avi_reader.h"
#include "platform/video/avi_writer.h"

namespace {

using namespace vq::video;

std::vector<std::uint8_t> gradient(int w, int h, int k)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t *p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
            p[0] = static_cast<std::uint8_t>(x + k);
            p[1] = static_cast<std::uint8_t>(y * 2);
            p[2] = static_cast<std::uint8_t>((x + y) / 3);
        }
    return pixels;
}

std::string benchFile(const char *name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

void writeClip(const std::string &path, VideoCodec codec, int w, int h, int frames)
{
    AviWriter writer;
    if (!writer.open(path, {w, h, 30, codec}))
        return;
    for (int k = 0; k < frames; ++k) {
        const auto pixels = gradient(w, h, k);
        writer.writeBgrFrame(BgrView{pixels.data(), w, h, std::ptrdiff_t{w} * 3}, k * 33334);
    }
    writer.close();
}

void BM_RecordFrame(benchmark::State &state)
{
    const auto codec = static_cast<VideoCodec>(state.range(0));
    const int w = static_cast<int>(state.range(1));
    const int h = static_cast<int>(state.range(2));
    const auto pixels = gradient(w, h, 0);
    const std::string path = benchFile("vq-bench-record.avi");
    AviWriter writer;
    if (!writer.open(path, {w, h, 30, codec})) {
        state.SkipWithError("cannot open the file");
        return;
    }
    std::int64_t t = 0;
    for (auto _ : state) {
        if (writer.writeBgrFrame(BgrView{pixels.data(), w, h, std::ptrdiff_t{w} * 3}, t) != FrameResult::Written) {
            state.SkipWithError("frame not written");
            break;
        }
        t += 33334;
    }
    writer.close();
    std::filesystem::remove(path);
}
BENCHMARK(BM_RecordFrame)
    ->ArgsProduct({{int(VideoCodec::MotionJpeg), int(VideoCodec::RawBgr24)}, {640}, {480}})
    ->Args({int(VideoCodec::MotionJpeg), 1920, 1080});

void BM_StillFrame(benchmark::State &state)
{
    const auto codec = static_cast<VideoCodec>(state.range(0));
    const std::string path = benchFile("vq-bench-still.avi");
    writeClip(path, codec, 640, 480, 30);
    std::int64_t n = 0;
    for (auto _ : state) {
        auto reader = AviReader::open(path);
        VideoFrame frame;
        if (!reader || reader->readFrame(n, frame, RowOrder::BottomUp) != ReadResult::Ok) {
            state.SkipWithError("no still frame");
            break;
        }
        benchmark::DoNotOptimize(frame.bgr.data());
        n = (n + 7) % 30;
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_StillFrame)->Arg(int(VideoCodec::MotionJpeg))->Arg(int(VideoCodec::RawBgr24))->Unit(benchmark::kMillisecond);

void BM_PlaybackDecode(benchmark::State &state)
{
    const auto codec = static_cast<VideoCodec>(state.range(0));
    const std::string path = benchFile("vq-bench-play.avi");
    writeClip(path, codec, 640, 480, 30);
    auto reader = AviReader::open(path);
    VideoFrame frame;
    for (auto _ : state) {
        if (!reader)
            break;
        if (reader->nextFrame(frame) != ReadResult::Ok && reader->readFrame(0, frame) != ReadResult::Ok) {
            state.SkipWithError("no frame");
            break;
        }
        benchmark::DoNotOptimize(frame.bgr.data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_PlaybackDecode)->Arg(int(VideoCodec::MotionJpeg))->Arg(int(VideoCodec::RawBgr24));

void BM_MotionCompare(benchmark::State &state)
{
    const std::size_t size = vq::capture::motionSampleSize(int(state.range(0)), int(state.range(1)));
    const std::vector<std::uint8_t> a(size, 3);
    std::vector<std::uint8_t> b(size, 3);
    for (std::size_t i = 0; i < size; i += 5)
        b[i] = 4;
    for (auto _ : state)
        benchmark::DoNotOptimize(vq::capture::detectMotion(a, b, 20));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_MotionCompare)->Args({640, 480})->Args({1920, 1080});

} // namespace

BENCHMARK_MAIN();
