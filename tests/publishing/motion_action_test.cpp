// The motion action against a recording fake: which requests a motion event and a movie make,
// and what the numbered videos look like after a recording that succeeds, fails or never starts.
#include "publishing/motion_action.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

using namespace vq::publishing;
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

// Writes "new" at the path it is given and reports the outcome the test chose.
class FakeMotionHost final : public MotionActionHost {
public:
    void requestFtpNow() override { ++ftpRequests; }
    void requestLocalNow() override { ++localRequests; }
    bool cameraAvailable() override { return camera; }
    bool record(const fs::path &path) override
    {
        recordedPaths.push_back(path);
        existedBeforeRecording = fs::exists(path);
        writeFile(path, succeed ? "new" : "partial");
        return succeed;
    }

    bool camera = true;
    bool succeed = true;
    bool existedBeforeRecording = false;
    int ftpRequests = 0;
    int localRequests = 0;
    std::vector<fs::path> recordedPaths;
};

class MotionAction : public ::testing::Test {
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
    void presentAll()
    {
        for (int k = 1; k <= 99; ++k)
            present({k});
    }
    // File name -> content, the whole folder, hidden files included.
    std::map<std::string, std::string> contents() const
    {
        std::map<std::string, std::string> files;
        for (const auto &entry : fs::directory_iterator(folder))
            files[entry.path().filename().string()] = readFile(entry.path());
        return files;
    }
    MotionOutcome run(bool movie = false)
    {
        return runMotionAction(settings, movie, host, QString::fromStdString(dir.path().toStdString()));
    }

    QTemporaryDir dir;
    fs::path folder;
    MotionSettings settings;
    FakeMotionHost host;
};

TEST_F(MotionAction, VideoNamesHaveTwoDigits)
{
    EXPECT_EQ(motionVideoName(1), QStringLiteral("video01.avi"));
    EXPECT_EQ(motionVideoName(10), QStringLiteral("video10.avi"));
    EXPECT_EQ(motionVideoName(99), QStringLiteral("video99.avi"));
}

// Catches: the oldest video kept past 99, a video skipped in the shift, or the new one not at 1.
TEST_F(MotionAction, WholeRecordingShiftsEveryOlderVideoUpByOne)
{
    presentAll();
    EXPECT_EQ(run(), MotionOutcome::Recorded);
    const auto files = contents();
    ASSERT_EQ(files.size(), 99u) << "video99 went, nothing else is left";
    EXPECT_EQ(files.at("video01.avi"), "new");
    for (int k = 2; k <= 99; ++k)
        EXPECT_EQ(files.at(motionVideoName(k).toStdString()), "old" + std::to_string(k - 1)) << k;
}

TEST_F(MotionAction, MissingVideoInTheMiddleIsPassedOver)
{
    present({1, 2, 3, 4, 6});
    EXPECT_EQ(run(), MotionOutcome::Recorded);
    const std::map<std::string, std::string> expected{{"video01.avi", "new"},  {"video02.avi", "old1"},
                                                      {"video03.avi", "old2"}, {"video04.avi", "old3"},
                                                      {"video05.avi", "old4"}, {"video07.avi", "old6"}};
    EXPECT_EQ(contents(), expected);
}

// Catches: the older videos shifted (and video99 deleted) before the recording has succeeded,
// or a cut-off file left behind.
TEST_F(MotionAction, FailedRecordingLeavesEveryVideoAsItWas)
{
    present({1, 2, 3});
    const auto before = contents();
    host.succeed = false;
    EXPECT_THROW(run(), MotionFailure);
    EXPECT_EQ(contents(), before);
    ASSERT_EQ(host.recordedPaths.size(), 1u);
    EXPECT_FALSE(fs::exists(host.recordedPaths.front()));
}

TEST_F(MotionAction, RecordingGoesToAHiddenTemporaryFileInTheFolder)
{
    run();
    ASSERT_EQ(host.recordedPaths.size(), 1u);
    const fs::path &path = host.recordedPaths.front();
    EXPECT_EQ(path.parent_path(), folder);
    EXPECT_EQ(path.filename().string().front(), '.');
    EXPECT_NE(path.extension(), ".avi") << "the album would list a recording in progress";
    EXPECT_TRUE(host.existedBeforeRecording);
    EXPECT_FALSE(fs::exists(path)) << "renamed to video01.avi";
}

TEST_F(MotionAction, NothingChangesWithoutACameraOrALength)
{
    present({1, 2});
    const auto before = contents();
    host.camera = false;
    EXPECT_EQ(run(), MotionOutcome::NoCamera);
    host.camera = true;
    for (double length : {0.0, 0.9, -3.0}) {
        settings.lengthSec = length;
        EXPECT_EQ(run(), MotionOutcome::NoLength) << length;
    }
    EXPECT_TRUE(host.recordedPaths.empty());
    EXPECT_EQ(contents(), before);
}

TEST_F(MotionAction, RequestsFollowTheOptionsAndAMovieOnlyRecords)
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
        {"everything", true, true, true, true, false, MotionOutcome::Recorded, 1, 1, 1},
        {"movie, motion off", false, true, true, false, true, MotionOutcome::Recorded, 0, 0, 1},
    };
    for (const auto &c : cases) {
        host = FakeMotionHost{};
        settings.motionDetection = c.motion;
        settings.uploadToFtp = c.upload;
        settings.savePicture = c.picture;
        settings.captureVideo = c.video;
        EXPECT_EQ(run(c.movie), c.outcome) << c.name;
        EXPECT_EQ(host.ftpRequests, c.ftp) << c.name;
        EXPECT_EQ(host.localRequests, c.local) << c.name;
        EXPECT_EQ(host.recordedPaths.size(), static_cast<std::size_t>(c.recordings)) << c.name;
    }
}

TEST_F(MotionAction, DefaultFolderIsMadeANamedOneIsNot)
{
    settings.targetFolder = QStringLiteral("  ");
    EXPECT_EQ(run(), MotionOutcome::Recorded);
    const fs::path made = fs::path(dir.path().toStdString()) / "My Pictures" / "video01.avi";
    EXPECT_EQ(readFile(made), "new");

    settings.targetFolder = QString::fromStdString((folder / "missing").string());
    EXPECT_THROW(run(), MotionFailure);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// Catches: a folder text with a line break or NUL cutting the path short at the system call.
TEST_F(MotionAction, FolderWithALineBreakIsRefused)
{
    settings.targetFolder = QString::fromStdString(folder.string()) + QStringLiteral("\nx");
    EXPECT_THROW(run(), MotionFailure);
    EXPECT_TRUE(host.recordedPaths.empty());
}

} // namespace
