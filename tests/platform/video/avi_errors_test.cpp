// Files that cannot be written and files that must not be trusted.
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/video/avi_reader.h"
#include "platform/video/avi_writer.h"
#include "video_test_helpers.h"

namespace vq::video {
namespace {

using testing::bandsMatch;
using testing::makeFrame;
using testing::pixelsEqual;
using testing::readFile;
using testing::runTool;
using testing::TempFolder;
using testing::viewOf;
using testing::writeFile;

class AviWriteFailure : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.valid()); }
    TempFolder folder_;
};

TEST_F(AviWriteFailure, OpenRefusesPathsThatCannotBeCreated)
{
    writeFile(folder_.file("plain"), {1, 2, 3});
    ::mkdir(folder_.file("folder.avi").c_str(), 0755);
    const std::string paths[] = {"", folder_.file("missing/clip.avi"), folder_.file("plain/clip.avi"),
                                 folder_.file("folder.avi")};
    for (const std::string &path : paths) {
        AviWriter writer;
        EXPECT_FALSE(writer.open(path, {64, 48, 10, VideoCodec::MotionJpeg})) << path;
        EXPECT_FALSE(writer.isOpen());
        EXPECT_FALSE(writer.lastError().empty()) << path;
        EXPECT_FALSE(writer.close());
    }
    EXPECT_EQ(readFile(folder_.file("plain")), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(AviWriteFailure, OpenRefusesBadSettings)
{
    const AviWriterSettings bad[] = {{0, 48, 10}, {64, -1, 10}, {20000, 48, 10}, {16384, 16384, 10},
                                     {64, 48, 0}, {64, 48, 1001}, {64, 48, 10, VideoCodec::MotionJpeg, 90, true, 0}};
    for (const AviWriterSettings &settings : bad) {
        AviWriter writer;
        EXPECT_FALSE(writer.open(folder_.file("x.avi"), settings))
            << settings.width << "x" << settings.height << " at " << settings.framesPerSecond;
    }
}

TEST_F(AviWriteFailure, OpenTruncatesAnOldFile)
{
    const std::string path = folder_.file("old.avi");
    writeFile(path, std::vector<std::uint8_t>(1 << 20, 0x55));
    AviWriter writer;
    ASSERT_TRUE(writer.open(path, {64, 48, 10, VideoCodec::MotionJpeg}));
    const auto pixels = makeFrame(64, 48, 0, false);
    ASSERT_EQ(writer.writeBgrFrame(viewOf(pixels, 64, 48), 0), FrameResult::Written);
    ASSERT_TRUE(writer.close());
    EXPECT_LT(readFile(path).size(), std::size_t{100000});
    EXPECT_TRUE(AviReader::open(path));
}

// Catches: a full disk reported as a finished recording.
TEST_F(AviWriteFailure, FullDeviceIsReported)
{
    AviWriter writer;
    if (!writer.open("/dev/full", {320, 240, 10, VideoCodec::RawBgr24})) {
        EXPECT_FALSE(writer.lastError().empty());
        return;
    }
    const auto pixels = makeFrame(320, 240, 0, false);
    FrameResult result = FrameResult::Written;
    for (int k = 0; k < 10 && result == FrameResult::Written; ++k)
        result = writer.writeBgrFrame(viewOf(pixels, 320, 240), k * 100000);
    EXPECT_EQ(result, FrameResult::Failed);
    EXPECT_NE(writer.lastError().find("No space"), std::string::npos) << writer.lastError();
    EXPECT_EQ(writer.writeBgrFrame(viewOf(pixels, 320, 240), 2000000), FrameResult::Failed);
    EXPECT_FALSE(writer.close());
}

// A file size limit stands for a disk that fills up while recording. The limit is set in a child
// process so that the test process keeps its own.
TEST_F(AviWriteFailure, FileSizeLimitMidRecordingIsReported)
{
    const std::string path = folder_.file("limited.avi");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{300000, 300000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        AviWriter writer;
        if (!writer.open(path, {320, 240, 10, VideoCodec::RawBgr24}))
            ::_exit(10);
        const auto pixels = makeFrame(320, 240, 0, false);
        FrameResult result = FrameResult::Written;
        int written = 0;
        for (int k = 0; k < 10 && result == FrameResult::Written; ++k) {
            result = writer.writeBgrFrame(viewOf(pixels, 320, 240), k * 100000);
            written += result == FrameResult::Written;
        }
        if (result != FrameResult::Failed)
            ::_exit(11);
        if (writer.lastError().find("File too large") == std::string::npos)
            ::_exit(12);
        if (writer.close())
            ::_exit(13);
        ::_exit(written >= 1 ? 0 : 14);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// How the disk fills up just after the last frame: a file size limit at the file's size, or a
// small tmpfs filled up by another file (in a mount namespace of a child process).
enum class FullDisk { FileSizeLimit, FullTmpfs };

constexpr int kNoNamespace = 77;

// In a child: a private mount namespace with a small tmpfs at `folder`; false when the system
// does not allow one.
bool mountSmallTmpfs(const std::string &folder)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    if (uid != 0) {
        const auto put = [](const char *file, const std::string &text) {
            const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0)
                ::close(fd);
            return ok;
        };
        put("/proc/self/setgroups", "deny");
        if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("vq-test", folder.c_str(), "tmpfs", 0, "size=2m") == 0;
}

// In a child: `frames` Motion JPEG frames recorded at `folder`/clip.avi, the disk filled, then the
// recording finished; the file copied to `keep`. The exit code says what went wrong.
[[noreturn]] void recordOntoAFillingDisk(FullDisk how, const std::string &folder, const std::string &keep,
                                         int frames)
{
    std::signal(SIGXFSZ, SIG_IGN);
    if (how == FullDisk::FullTmpfs && !mountSmallTmpfs(folder))
        ::_exit(kNoNamespace);
    const std::string path = folder + "/clip.avi";
    AviWriter writer;
    if (!writer.open(path, {64, 48, 10, VideoCodec::MotionJpeg}))
        ::_exit(10);
    for (int k = 0; k < frames; ++k) {
        const auto pixels = makeFrame(64, 48, k, false);
        if (writer.writeBgrFrame(viewOf(pixels, 64, 48), k * 100000) != FrameResult::Written)
            ::_exit(11);
    }
    struct stat st {};
    ::stat(path.c_str(), &st);
    if (how == FullDisk::FileSizeLimit) {
        const rlimit limit{static_cast<rlim_t>(st.st_size), static_cast<rlim_t>(st.st_size)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    } else {
        const int filler = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const std::vector<char> block(4096, 'x');
        for (int guard = 0; guard < 100000 && ::write(filler, block.data(), block.size()) > 0; ++guard) {
        }
        ::close(filler);
    }
    if (writer.close())
        ::_exit(12); // the final write did not fail: the test proves nothing
    if (how == FullDisk::FullTmpfs) {
        const std::vector<std::uint8_t> bytes = readFile(path);
        writeFile(keep, bytes);
    }
    ::_exit(0);
}

class AviFinishOnFullDisk : public ::testing::TestWithParam<FullDisk> {};

// Catches: a recording whose every frame is on disk while the headers still say 0 frames,
// because the index could not be written at the end.
TEST_P(AviFinishOnFullDisk, KeepsEveryFrameReadable)
{
    TempFolder folder;
    ASSERT_TRUE(folder.valid());
    const std::string disk = folder.file("disk");
    ::mkdir(disk.c_str(), 0700);
    const std::string keep = GetParam() == FullDisk::FullTmpfs ? folder.file("kept.avi") : disk + "/clip.avi";
    constexpr int kFrames = 300; // an index of more than a page: it cannot fit in the file's last page
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        recordOntoAFillingDisk(GetParam(), disk, keep, kFrames);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by a signal";
    if (WEXITSTATUS(status) == kNoNamespace)
        GTEST_SKIP() << "no mount namespace for a small tmpfs here";
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto reader = AviReader::open(keep);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->info().frameCount, kFrames);
    VideoFrame frame;
    ASSERT_EQ(reader->readFrame(kFrames - 1, frame), ReadResult::Ok);
    EXPECT_TRUE(bandsMatch(frame, kFrames - 1, 8));
    const auto run = runTool("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                         "stream=nb_frames,nb_read_frames", "-of", "default=nw=1",
                                         QString::fromStdString(keep)});
    if (!run.ran)
        GTEST_SKIP() << "ffprobe is not installed";
    EXPECT_EQ(run.out.toStdString(), "nb_frames=300\nnb_read_frames=300\n");
}

INSTANTIATE_TEST_SUITE_P(FinalWrite, AviFinishOnFullDisk,
                         ::testing::Values(FullDisk::FileSizeLimit, FullDisk::FullTmpfs),
                         [](const auto &info) {
                             return std::string(info.param == FullDisk::FullTmpfs ? "FullTmpfs" : "FileSizeLimit");
                         });

class AviBadInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.valid());
        good_ = folder_.file("good.avi");
        AviWriter writer;
        ASSERT_TRUE(writer.open(good_, {kW, kH, 10, VideoCodec::RawBgr24}));
        for (int k = 0; k < kFrames; ++k) {
            const auto pixels = makeFrame(kW, kH, k, true);
            ASSERT_EQ(writer.writeBgrFrame(viewOf(pixels, kW, kH), k * 100000), FrameResult::Written);
        }
        ASSERT_TRUE(writer.close());
        bytes_ = readFile(good_);
    }

    std::string variant(const std::string &name, std::vector<std::uint8_t> bytes)
    {
        const std::string path = folder_.file(name);
        writeFile(path, bytes);
        return path;
    }

    // Offset of a FourCC in the good file, or npos.
    std::size_t find(const char *fourcc, std::size_t from = 0) const
    {
        for (std::size_t i = from; i + 4 <= bytes_.size(); ++i)
            if (std::memcmp(&bytes_[i], fourcc, 4) == 0)
                return i;
        return std::string::npos;
    }

    static constexpr int kW = 40;
    static constexpr int kH = 30;
    static constexpr int kFrames = 30;
    TempFolder folder_;
    std::string good_;
    std::vector<std::uint8_t> bytes_;
};

TEST_F(AviBadInput, UnreadableFilesAreRefusedWithAReason)
{
    std::vector<std::uint8_t> garbage(20000);
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    const std::string text = "This is not a video at all\n";
    std::vector<std::uint8_t> hugeSize = bytes_;
    // Width and height in the main header and in the stream format.
    for (const char *chunk : {"avih", "strf"}) {
        const std::size_t at = find(chunk);
        ASSERT_NE(at, std::string::npos);
        const std::size_t widthAt = at + 8 + (std::string(chunk) == "avih" ? 32 : 4);
        for (int side = 0; side < 2; ++side) {
            const std::uint32_t v = 100000;
            std::memcpy(&hugeSize[widthAt + side * 4], &v, 4);
        }
    }
    std::vector<std::uint8_t> zeroWidth = bytes_;
    {
        const std::size_t at = find("strf");
        std::memset(&zeroWidth[at + 12], 0, 4);
    }
    std::vector<std::uint8_t> otherCodec = bytes_;
    {
        const std::size_t at = find("strf");
        std::memcpy(&otherCodec[at + 8 + 16], "DIVX", 4); // biCompression
        const std::size_t handler = find("vids");
        std::memcpy(&otherCodec[handler + 4], "DIVX", 4);
    }
    ::mkfifo(folder_.file("pipe.avi").c_str(), 0600);
    ::mkdir(folder_.file("dir.avi").c_str(), 0755);

    const std::string paths[] = {
        folder_.file("missing.avi"),
        variant("empty.avi", {}),
        variant("garbage.avi", garbage),
        variant("text.avi", std::vector<std::uint8_t>(text.begin(), text.end())),
        variant("header-cut.avi", std::vector<std::uint8_t>(bytes_.begin(), bytes_.begin() + 100)),
        variant("huge.avi", hugeSize),
        variant("zero-width.avi", zeroWidth),
        variant("divx.avi", otherCodec),
        folder_.file("pipe.avi"), // would block an open that waits for a writer
        folder_.file("dir.avi"),
        "",
    };
    for (const std::string &path : paths) {
        std::string error;
        EXPECT_FALSE(AviReader::open(path, &error)) << path;
        EXPECT_FALSE(error.empty()) << path;
    }
}

// Catches: a recording cut by a crash claiming frames it does not hold, or a seek past the cut
// that never returns.
TEST_F(AviBadInput, FileCutAmongItsFramesReadsTheFramesPresent)
{
    const std::size_t movi = find("movi");
    ASSERT_NE(movi, std::string::npos);
    const std::size_t frameBytes = 8 + VideoFrame::strideFor(kW) * kH;
    const std::size_t cut = movi + 4 + frameBytes * 12 + frameBytes / 2; // inside frame 12
    auto reader = AviReader::open(variant("cut.avi", {bytes_.begin(), bytes_.begin() + cut}));
    ASSERT_TRUE(reader);
    const std::int64_t count = reader->info().frameCount;
    EXPECT_GE(count, 12);
    EXPECT_LE(count, 13);
    for (std::int64_t k : {std::int64_t{0}, std::int64_t{5}, std::int64_t{11}}) {
        VideoFrame frame;
        ASSERT_EQ(reader->readFrame(k, frame), ReadResult::Ok) << k;
        EXPECT_TRUE(pixelsEqual(frame, makeFrame(kW, kH, static_cast<int>(k), true))) << k;
    }
    VideoFrame frame;
    EXPECT_EQ(reader->readFrame(count, frame), ReadResult::Ok);
    EXPECT_EQ(frame.index, 11);
    EXPECT_TRUE(pixelsEqual(frame, makeFrame(kW, kH, 11, true)));
    int frames = 0;
    auto sequential = AviReader::open(folder_.file("cut.avi"));
    ASSERT_TRUE(sequential);
    while (frames < 100 && sequential->nextFrame(frame) == ReadResult::Ok)
        ++frames;
    EXPECT_EQ(frames, 12);
}

// Catches: a crash or a hang on damaged frame data; the damage may only cost frames.
TEST_F(AviBadInput, DamagedFramesNeverCrash)
{
    TempFolder folder;
    const std::string path = folder.file("mjpeg.avi");
    {
        AviWriter writer;
        ASSERT_TRUE(writer.open(path, {64, 48, 10, VideoCodec::MotionJpeg}));
        for (int k = 0; k < 10; ++k) {
            const auto pixels = makeFrame(64, 48, k, false);
            ASSERT_EQ(writer.writeBgrFrame(viewOf(pixels, 64, 48), k * 100000), FrameResult::Written);
        }
        ASSERT_TRUE(writer.close());
    }
    std::vector<std::uint8_t> bytes = readFile(path);
    const std::size_t movi = [&] {
        for (std::size_t i = 0; i + 4 <= bytes.size(); ++i)
            if (std::memcmp(&bytes[i], "movi", 4) == 0)
                return i;
        return std::size_t{0};
    }();
    ASSERT_GT(movi, 0u);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::vector<std::uint8_t> damaged = bytes;
        for (std::size_t i = movi + 40 + seed; i < damaged.size(); i += 97 + seed)
            damaged[i] ^= static_cast<std::uint8_t>(0x5a + seed);
        const std::string damagedPath = folder.file("damaged.avi");
        writeFile(damagedPath, damaged);
        auto reader = AviReader::open(damagedPath);
        if (!reader)
            continue;
        VideoFrame frame;
        for (std::int64_t k : {0, 4, 9, 20})
            reader->readFrame(k, frame);
        for (int guard = 0; guard < 100 && reader->nextFrame(frame) == ReadResult::Ok; ++guard) {
        }
    }
}

// A frame whose own JPEG header claims a giant picture gives an error, not a giant allocation.
TEST_F(AviBadInput, GiantJpegInsideAFrameIsNotDecoded)
{
    TempFolder folder;
    const std::string path = folder.file("giant.avi");
    {
        AviWriter writer;
        ASSERT_TRUE(writer.open(path, {64, 48, 10, VideoCodec::MotionJpeg}));
        for (int k = 0; k < 2; ++k) {
            const auto pixels = makeFrame(64, 48, k, false);
            ASSERT_EQ(writer.writeBgrFrame(viewOf(pixels, 64, 48), k * 100000), FrameResult::Written);
        }
        ASSERT_TRUE(writer.close());
    }
    std::vector<std::uint8_t> bytes = readFile(path);
    int patched = 0;
    for (std::size_t i = 0; i + 9 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) { // start of frame: height and width follow
            bytes[i + 5] = bytes[i + 7] = 0x75;         // 30000 x 30000
            bytes[i + 6] = bytes[i + 8] = 0x30;
            ++patched;
        }
    ASSERT_EQ(patched, 2);
    writeFile(path, bytes);
    auto reader = AviReader::open(path);
    ASSERT_TRUE(reader);
    VideoFrame frame;
    EXPECT_EQ(reader->readFrame(1, frame), ReadResult::Error);
    EXPECT_EQ(reader->nextFrame(frame), ReadResult::End);
}

// Files of other writers: FFmpeg stores raw RGB top-down (negative height).
TEST_F(AviBadInput, TopDownRawFromFfmpegReadsUpright)
{
    const auto pixels = makeFrame(kW, kH, 7, true);
    const std::string rawPath = variant("frame.bgr", pixels);
    const std::string path = folder_.file("ffmpeg-raw.avi");
    const auto run = runTool("ffmpeg", {"-v", "error", "-f", "rawvideo", "-pix_fmt", "bgr24", "-s",
                                        QString("%1x%2").arg(kW).arg(kH), "-r", "5", "-i",
                                        QString::fromStdString(rawPath), "-c:v", "rawvideo", "-y",
                                        QString::fromStdString(path)});
    if (!run.ran)
        GTEST_SKIP() << "ffmpeg is not installed";
    auto reader = AviReader::open(path);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->info().frameCount, 1);
    for (RowOrder order : {RowOrder::TopDown, RowOrder::BottomUp}) {
        VideoFrame frame;
        ASSERT_EQ(reader->readFrame(0, frame, order), ReadResult::Ok);
        EXPECT_TRUE(pixelsEqual(frame, pixels));
    }
}

TEST_F(AviBadInput, OtherCodecsFromFfmpegAreRefused)
{
    const std::string path = folder_.file("mpeg4.avi");
    const auto run = runTool("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=5",
                                        "-t", "1", "-c:v", "mpeg4", "-y", QString::fromStdString(path)});
    if (!run.ran)
        GTEST_SKIP() << "ffmpeg with mpeg4 is not installed";
    std::string error;
    EXPECT_FALSE(AviReader::open(path, &error));
    EXPECT_EQ(error, "Unsupported video codec");
}

} // namespace
} // namespace vq::video
