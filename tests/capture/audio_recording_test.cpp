// Recordings with sound: a source fed with known samples on the camera's virtual clock, read
// back with ffprobe and the AVI reader; no source, a source that will not start and one that
// fails midway record the video alone and say so once.
#include "capture/video_recorder.h"
#include "platform/video/avi_reader.h"
#include "preview_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace vq::capture {
namespace {

using testing::FakeHost;
using testing::SyntheticRig;

// A sine tone, as many samples as the camera's clock has moved on since the start. `failAfter`
// samples in, the input fails.
class ToneSource final : public AudioSource {
public:
    ToneSource(std::shared_ptr<Clock> clock, int rate, bool starts, std::int64_t failAfter,
               std::shared_ptr<std::atomic<bool>> stopped)
        : stopped_(std::move(stopped)), clock_(std::move(clock)), rate_(rate), starts_(starts), failAfter_(failAfter)
    {
    }
    bool start() override
    {
        startUs_ = clock_->nowUs();
        return starts_;
    }
    int sampleRate() const override { return rate_; }
    bool take(std::vector<std::int16_t> &out) override
    {
        const std::int64_t due = (clock_->nowUs() - startUs_) * rate_ / 1000000;
        const std::int64_t until = failAfter_ > 0 ? std::min(due, failAfter_) : due;
        for (; given_ < until; ++given_)
            out.push_back(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440.0 * given_ / rate_)));
        return failAfter_ <= 0 || given_ < failAfter_;
    }
    void stop() override { *stopped_ = true; }
    std::string error() const override { return starts_ ? "unplugged" : "busy"; }

private:
    std::shared_ptr<std::atomic<bool>> stopped_; // outlives the source, which the next sequence drops
    std::shared_ptr<Clock> clock_;
    int rate_;
    bool starts_;
    std::int64_t failAfter_;
    std::int64_t startUs_ = 0;
    std::int64_t given_ = 0;
};

// "key=value" lines of ffprobe for one stream; empty when ffprobe is missing or fails.
std::string probe(const std::string &path, const char *stream, const char *entries)
{
    const std::string command = std::string("ffprobe -v error -count_frames -select_streams ") + stream +
                                " -show_entries stream=" + entries + " -of default=nw=1 '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// The sound track as ffmpeg decodes it.
std::vector<std::int16_t> decodedSound(const std::string &path)
{
    const std::string command = "ffmpeg -v error -i '" + path + "' -map 0:a -f s16le - 2>/dev/null";
    std::vector<std::int16_t> samples;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        std::int16_t buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 2, 4096, pipe)) > 0)
            samples.insert(samples.end(), buffer, buffer + n);
        ::pclose(pipe);
    }
    return samples;
}

bool haveFfprobe() { return std::system("ffprobe -version >/dev/null 2>&1") == 0; }

struct SourceCase {
    const char *name;
    bool present;
    bool starts;
    std::int64_t failAfter;
    const char *status; // start of the one status text, or empty
};

class AudioRecording : public ::testing::TestWithParam<SourceCase> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vq-audio-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
        path = folder + "/video01.avi";
        SyntheticConfig config;
        config.usPerFrame = 100000;
        config.fourccs = {kFourccYuy2};
        rig = std::make_unique<SyntheticRig>(config);
        const SourceCase &c = GetParam();
        if (c.present)
            rig->system.setAudioSourceFactory([this, c]() -> std::unique_ptr<AudioSource> {
                return std::make_unique<ToneSource>(rig->clock, 16000, c.starts, c.failAfter, stopped);
            });
        ASSERT_TRUE(rig->connect());
        rig->window->setStatusCallback([this](int id, const std::string &text) {
            std::lock_guard lock(mutex);
            statuses.push_back(std::to_string(id) + " " + text);
        });
        host = std::make_unique<FakeHost>(rig->window.get());
        recorder = std::make_unique<CaptureVideoRecorder>(*host);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string folder, path;
    std::unique_ptr<SyntheticRig> rig;
    std::unique_ptr<FakeHost> host;
    std::shared_ptr<std::atomic<bool>> stopped = std::make_shared<std::atomic<bool>>(false);
    std::mutex mutex;
    std::vector<std::string> statuses;
    std::unique_ptr<CaptureVideoRecorder> recorder;
};

// Catches: "Capture Audio" recording nothing and saying nothing, and a sound track shorter or
// longer than its video.
TEST_P(AudioRecording, SoundTrackAsLongAsTheVideoOrTheVideoAloneWithOneStatus)
{
    const SourceCase &c = GetParam();
    ASSERT_TRUE(testing::recordToTheEnd(*recorder, path, 2, 10, true).ok);
    std::string error;
    auto reader = video::AviReader::open(path, &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->info().frameCount, 20);
    const bool sound = c.present && c.starts;
    EXPECT_EQ(reader->info().hasAudio, sound);
    {
        std::lock_guard lock(mutex);
        if (*c.status) {
            ASSERT_EQ(statuses.size(), 1u);
            EXPECT_EQ(statuses[0].rfind(std::to_string(kStatusVideoOnly) + " " + c.status, 0), 0u) << statuses[0];
        } else {
            EXPECT_TRUE(statuses.empty());
        }
    }
    EXPECT_EQ(stopped->load(), sound) << "a started input is stopped with the recording";
    if (!haveFfprobe())
        GTEST_SKIP() << "ffprobe is not installed";
    EXPECT_EQ(probe(path, "v:0", "nb_read_frames"), "nb_read_frames=20\n");
    if (sound) // 32000 samples at 16 kHz: the video's 2 s
        EXPECT_EQ(probe(path, "a:0", "codec_name,sample_rate,channels,nb_frames"),
                  "codec_name=pcm_s16le\nsample_rate=16000\nchannels=1\nnb_frames=32000\n");
    else
        EXPECT_EQ(probe(path, "a:0", "codec_name"), "");
    if (!sound)
        return;
    // The tone where the source gave it, silence where it had nothing (after a failure).
    const std::vector<std::int16_t> samples = decodedSound(path);
    ASSERT_EQ(samples.size(), 32000u);
    const auto loud = [&](std::size_t from, std::size_t to) {
        return std::count_if(samples.begin() + from, samples.begin() + to, [](std::int16_t v) { return std::abs(v) > 100; });
    };
    EXPECT_GT(loud(0, 7000), 6000);
    if (c.failAfter > 0) {
        EXPECT_EQ(loud(9000, 32000), 0);
    } else {
        EXPECT_GT(loud(9000, 32000), 20000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, AudioRecording,
    ::testing::Values(SourceCase{"Tone", true, true, 0, ""},
                      SourceCase{"FailsMidway", true, true, 8000, "Audio input failed (unplugged)"},
                      SourceCase{"NoInput", false, false, 0, "No audio input"},
                      SourceCase{"WillNotStart", true, false, 0, "Audio input failed (busy)"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace vq::capture
