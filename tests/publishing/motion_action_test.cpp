// The motion action against a recording fake: which requests a motion event and a movie make,
// what the numbered videos look like while a recording runs and after it succeeds, fails, never
// starts or is abandoned at the program's end, and which left-over temporary files go.
#include "publishing/motion_action.h"

#include "fake_recorder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace vq::publishing;
using vq::publishing::testing::FakeRecorder;
namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class FakeMotionHost final : public MotionActionHost {
public:
    void requestFtpNow() override { ++ftpRequests; }
    void requestLocalNow() override { ++localRequests; }
    int ftpRequests = 0;
    int localRequests = 0;
};

class MotionActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = fs::path(dir.path().toStdString()) / "videos";
        fs::create_directories(folder);
        settings.motionDetection = true;
        settings.captureVideo = true;
        settings.targetFolder = QString::fromStdString(folder.string());
    }
    // Videos k holding "old<k>".
    void present(std::initializer_list<int> numbers)
    {
        for (int k : numbers)
            writeFile(folder / motionVideoName(k).toStdString(), "old" + std::to_string(k));
    }
    // File name -> content, the whole folder, hidden files included.
    std::map<std::string, std::string> contents() const
    {
        std::map<std::string, std::string> files;
        for (const auto &entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = entry.is_directory() ? "<folder>" : readFile(entry.path());
        return files;
    }
    MotionOutcome run(bool movie = false)
    {
        return action.start(settings, movie, host, QString::fromStdString(dir.path().toStdString()));
    }
    fs::path recordedPath() const { return recorder.starts.back().path; }

    QTemporaryDir dir;
    fs::path folder;
    MotionSettings settings;
    FakeMotionHost host;
    FakeRecorder recorder;
    std::vector<bool> ends;
    MotionAction action{recorder, [this](bool ok) { ends.push_back(ok); }};
};

TEST_F(MotionActionTest, VideoNamesHaveTwoDigits)
{
    EXPECT_EQ(motionVideoName(1), QStringLiteral("video01.avi"));
    EXPECT_EQ(motionVideoName(10), QStringLiteral("video10.avi"));
    EXPECT_EQ(motionVideoName(99), QStringLiteral("video99.avi"));
}

// Catches: videos shifted while the recording still runs, the oldest video kept past 99, a video
// skipped in the shift, or the new one not at 1.
TEST_F(MotionActionTest, WholeRecordingShiftsEveryOlderVideoUpByOneWhenItEnds)
{
    for (int k = 1; k <= 99; ++k)
        present({k});
    const auto before = contents();
    EXPECT_EQ(run(), MotionOutcome::Recording);
    EXPECT_TRUE(action.recording());
    auto during = contents();
    during.erase(recordedPath().filename().string());
    EXPECT_EQ(during, before) << "nothing moves before the recorder has finished";
    EXPECT_TRUE(ends.empty());

    recorder.succeed();
    EXPECT_EQ(ends, std::vector<bool>{true});
    EXPECT_FALSE(action.recording());
    const auto files = contents();
    ASSERT_EQ(files.size(), 99u) << "video99 went, nothing else is left";
    EXPECT_EQ(files.at("video01.avi"), "new");
    for (int k = 2; k <= 99; ++k)
        EXPECT_EQ(files.at(motionVideoName(k).toStdString()), "old" + std::to_string(k - 1)) << k;
}

TEST_F(MotionActionTest, MissingVideoInTheMiddleIsPassedOver)
{
    present({1, 2, 3, 4, 6});
    run();
    recorder.succeed();
    const std::map<std::string, std::string> expected{{"video01.avi", "new"},  {"video02.avi", "old1"},
                                                      {"video03.avi", "old2"}, {"video04.avi", "old3"},
                                                      {"video05.avi", "old4"}, {"video07.avi", "old6"}};
    EXPECT_EQ(contents(), expected);
}

// Catches: the older videos shifted (and video99 deleted) after a failed recording, a cut-off
// file left behind, or a failure reported as success.
TEST_F(MotionActionTest, FailedOrRefusedRecordingLeavesEveryVideoAsItWas)
{
    present({1, 2, 3});
    const auto before = contents();
    run();
    recorder.fail();
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_EQ(contents(), before);

    recorder.accept = false;
    EXPECT_THROW(run(), MotionFailure);
    EXPECT_FALSE(action.recording());
    EXPECT_EQ(ends.size(), 1u) << "a recording that never started has no end to report";
    EXPECT_EQ(contents(), before);
}

TEST_F(MotionActionTest, RecordingGoesToAHiddenTemporaryFileInTheFolder)
{
    settings.lengthSec = 7.9;
    settings.frameRate = 15;
    settings.captureAudio = true;
    run();
    ASSERT_EQ(recorder.starts.size(), 1u);
    const FakeRecorder::Start &start = recorder.starts.front();
    EXPECT_EQ(start.seconds, 7);
    EXPECT_EQ(start.fps, 15);
    EXPECT_TRUE(start.audio);
    const fs::path path = recordedPath();
    EXPECT_EQ(path.parent_path(), folder);
    EXPECT_EQ(path.filename().string().front(), '.');
    EXPECT_NE(path.extension(), ".avi") << "the album would list a recording in progress";
    recorder.succeed();
    EXPECT_FALSE(fs::exists(path)) << "renamed to video01.avi";
}

// Catches: a second recording started while one runs, or an end reported twice.
TEST_F(MotionActionTest, StartsNeverOverlap)
{
    run();
    EXPECT_THROW(run(), MotionFailure);
    EXPECT_EQ(recorder.starts.size(), 1u);
    recorder.succeed();
    EXPECT_EQ(run(), MotionOutcome::Recording);
    recorder.succeed("second");
    EXPECT_EQ(ends, (std::vector<bool>{true, true}));
    EXPECT_EQ(readFile(folder / "video01.avi"), "second");
    EXPECT_EQ(readFile(folder / "video02.avi"), "new");
}

// Catches: the program's end waiting for the recording, or leaving its file behind.
TEST_F(MotionActionTest, AbandonStopsTheRecordingAndLeavesNoFile)
{
    present({1});
    const auto before = contents();
    run();
    action.abandon();
    EXPECT_EQ(recorder.cancels, 1);
    EXPECT_FALSE(recorder.running());
    EXPECT_FALSE(action.recording());
    EXPECT_TRUE(ends.empty()) << "no end of the action after the program's end";
    EXPECT_EQ(contents(), before);
}

TEST_F(MotionActionTest, NothingChangesWithoutACameraOrALength)
{
    present({1, 2});
    const auto before = contents();
    recorder.camera = false;
    EXPECT_EQ(run(), MotionOutcome::NoCamera);
    recorder.camera = true;
    for (double length : {0.0, 0.9, -3.0}) {
        settings.lengthSec = length;
        EXPECT_EQ(run(), MotionOutcome::NoLength) << length;
    }
    EXPECT_TRUE(recorder.starts.empty());
    EXPECT_EQ(contents(), before);
}

TEST_F(MotionActionTest, RequestsFollowTheOptionsAndAMovieOnlyRecords)
{
    const struct {
        const char *name;
        bool motion, upload, picture, video, movie;
        MotionOutcome outcome;
        int ftp, local, recordings;
    } cases[] = {
        {"motion off", false, true, true, true, false, MotionOutcome::Off, 0, 0, 0},
        {"upload and save", true, true, true, false, false, MotionOutcome::NoVideo, 1, 1, 0},
        {"upload only", true, true, false, false, false, MotionOutcome::NoVideo, 1, 0, 0},
        {"everything", true, true, true, true, false, MotionOutcome::Recording, 1, 1, 1},
        {"movie, motion off", false, true, true, false, true, MotionOutcome::Recording, 0, 0, 1},
    };
    for (const auto &c : cases) {
        host = FakeMotionHost{};
        recorder.starts.clear();
        settings.motionDetection = c.motion;
        settings.uploadToFtp = c.upload;
        settings.savePicture = c.picture;
        settings.captureVideo = c.video;
        EXPECT_EQ(run(c.movie), c.outcome) << c.name;
        EXPECT_EQ(host.ftpRequests, c.ftp) << c.name;
        EXPECT_EQ(host.localRequests, c.local) << c.name;
        EXPECT_EQ(recorder.starts.size(), static_cast<std::size_t>(c.recordings)) << c.name;
        if (recorder.running())
            recorder.succeed();
    }
}

TEST_F(MotionActionTest, DefaultFolderIsMadeANamedOneIsNot)
{
    settings.targetFolder = QStringLiteral("  ");
    EXPECT_EQ(run(), MotionOutcome::Recording);
    recorder.succeed();
    const fs::path made = fs::path(dir.path().toStdString()) / "My Pictures" / "video01.avi";
    EXPECT_EQ(readFile(made), "new");

    settings.targetFolder = QString::fromStdString((folder / "missing").string());
    EXPECT_THROW(run(), MotionFailure);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// Catches: a folder text with a line break or NUL cutting the path short at the system call.
TEST_F(MotionActionTest, FolderWithALineBreakIsRefused)
{
    settings.targetFolder = QString::fromStdString(folder.string()) + QStringLiteral("\nx");
    EXPECT_THROW(run(), MotionFailure);
    EXPECT_TRUE(recorder.starts.empty());
}

// Catches: hidden recordings of a killed program piling up in the folder for ever, or a clean-up
// that removes a recording still running (here or in another process), a link's target, a folder
// or a file that only looks like ours.
TEST_F(MotionActionTest, StaleTemporaryVideosGoWhenTheNextRecordingStarts)
{
    present({1});
    writeFile(folder / ".video-123.part", "killed during a recording");
    writeFile(folder / ".video-4294967295.part", "another");
    const std::map<std::string, std::string> kept{
        {".video-.part", "a"}, {".video-12a.part", "b"}, {"video-5.part", "c"}, {".video-5.part.avi", "d"},
        {".vq-5.part", "e"}, {".video-5.avi", "f"}, {"outside", "the link's target"}};
    for (const auto &[name, content] : kept)
        writeFile(folder / name, content);
    fs::create_directory(folder / ".video-77.part");
    fs::create_symlink(folder / "outside", folder / ".video-78.part");
    // A recording of another program run: its file is locked while it records.
    writeFile(folder / ".video-555.part", "recording elsewhere");
    const int other = ::open((folder / ".video-555.part").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    // A file this process holds open.
    auto live = TempFile::create(folder, "video", nullptr);
    ASSERT_TRUE(live);

    EXPECT_EQ(run(), MotionOutcome::Recording);
    const auto during = contents();
    EXPECT_FALSE(during.count(".video-123.part"));
    EXPECT_FALSE(during.count(".video-4294967295.part"));
    for (const auto &[name, content] : kept)
        EXPECT_EQ(during.at(name), content) << name;
    EXPECT_EQ(during.at(".video-77.part"), "<folder>");
    EXPECT_TRUE(fs::is_symlink(folder / ".video-78.part"));
    EXPECT_EQ(during.at(".video-555.part"), "recording elsewhere");
    EXPECT_TRUE(fs::exists(live->path())) << "held open by this process";
    EXPECT_EQ(during.at(recordedPath().filename().string()), "partial") << "the new recording's own file";
    ::close(other);

    recorder.succeed();
    EXPECT_EQ(readFile(folder / "video01.avi"), "new");
    EXPECT_EQ(readFile(folder / "video02.avi"), "old1");
}

} // namespace
