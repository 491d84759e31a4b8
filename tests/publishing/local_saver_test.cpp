#include "publishing/local_saver.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

using namespace vq::publishing;
namespace fs = std::filesystem;

namespace {

vq::imaging::Picture24 pictureNumber(int n)
{
    auto picture = vq::imaging::Picture24::blank(20 + n, 10 + n);
    picture.row(0)[0] = static_cast<std::uint8_t>(n);
    return picture;
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> namesIn(const fs::path &folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Fails the write after `limit` bytes, or the sync, or the close.
class FailingWriter final : public FileWriter {
public:
    enum class Where { Write, Sync, Close };
    FailingWriter(Where where, std::size_t limit = 0) : where_(where), limit_(limit) {}
    ssize_t write(int fd, const void *data, std::size_t size) override
    {
        if (where_ != Where::Write)
            return FileWriter::write(fd, data, size);
        if (written_ >= limit_) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t n = FileWriter::write(fd, data, std::min(size, limit_ - written_));
        if (n > 0)
            written_ += static_cast<std::size_t>(n);
        return n;
    }
    int fsync(int fd) override
    {
        if (where_ == Where::Sync) {
            errno = EIO;
            return -1;
        }
        return FileWriter::fsync(fd);
    }
    int close(int fd) override
    {
        const int rc = FileWriter::close(fd);
        if (where_ == Where::Close) {
            errno = EIO;
            return -1;
        }
        return rc;
    }

private:
    Where where_;
    std::size_t limit_;
    std::size_t written_ = 0;
};

class LocalSaving : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(programDir.isValid());
        ASSERT_TRUE(targetDir.isValid());
        settings.enabled = true;
        settings.targetFolder = targetDir.path();
        target = targetDir.path().toStdString();
    }

    LocalSaver &saver()
    {
        if (!saver_) {
            LocalHooks hooks;
            hooks.log = [this](const QString &t) { logs << t; };
            hooks.status = [this](const QString &t) { statuses << t; };
            hooks.lastSaved = [this](const auto &) { return lastSavedWorks; };
            hooks.captureNowServed = [this] { ++captureNowServed; };
            saver_ = std::make_unique<LocalSaver>(pictures, hooks, programDir.path(), clock);
        }
        return *saver_;
    }

    SaveResult save(int n, LocalStepState state = {})
    {
        pictures.publish(pictureNumber(n));
        const auto p = pictures.take();
        const auto bytes = settings.jpeg ? *p->jpeg(settings.jpegQuality) : p->bmp();
        saved[n] = std::string(bytes.begin(), bytes.end());
        return saver().save(settings, state);
    }

    void expectFailureKeptEverything(const std::map<std::string, std::string> &before)
    {
        EXPECT_EQ(logs, QStringList{"Save picture failed"});
        EXPECT_EQ(statuses, QStringList{"Save locally failed"});
        std::map<std::string, std::string> after;
        for (const auto &name : namesIn(target))
            after[name] = readFile(target / name);
        EXPECT_EQ(after, before); // byte-identical, and no .part file left
    }

    std::map<std::string, std::string> snapshot()
    {
        std::map<std::string, std::string> files;
        for (const auto &name : namesIn(target))
            files[name] = readFile(target / name);
        return files;
    }

    QTemporaryDir programDir, targetDir;
    fs::path target;
    vq::imaging::OutputPictureStore pictures;
    std::shared_ptr<SystemClock> clock = std::make_shared<SystemClock>();
    std::unique_ptr<LocalSaver> saver_;
    LocalSettings settings;
    QStringList logs, statuses;
    std::map<int, std::string> saved;
    bool lastSavedWorks = true;
    int captureNowServed = 0;
};

TEST_F(LocalSaving, KeepsTheLastNNewestFirst)
{
    settings.saveLast = "3";
    std::ofstream(target / "vq0007.jpg") << "older, beyond N";
    for (int n = 1; n <= 5; ++n)
        ASSERT_EQ(save(n), SaveResult::Saved);
    EXPECT_EQ(namesIn(target), (std::vector<std::string>{"vq0001.jpg", "vq0002.jpg", "vq0003.jpg", "vq0007.jpg"}));
    EXPECT_EQ(readFile(target / "vq0001.jpg"), saved[5]);
    EXPECT_EQ(readFile(target / "vq0002.jpg"), saved[4]);
    EXPECT_EQ(readFile(target / "vq0003.jpg"), saved[3]);
    EXPECT_EQ(readFile(target / "vq0007.jpg"), "older, beyond N");
    EXPECT_TRUE(logs.isEmpty());
}

TEST_F(LocalSaving, FilesOpenWithThePicturesSize)
{
    for (bool jpeg : {true, false}) {
        settings.jpeg = jpeg;
        settings.saveLast = "0";
        settings.fileName = jpeg ? "cam.jpg" : "cam.bmp";
        ASSERT_EQ(save(7), SaveResult::Saved);
        QImage image;
        ASSERT_TRUE(image.load(QString::fromStdString((target / settings.fileName.toStdString()).string()),
                               jpeg ? "JPEG" : "BMP"));
        EXPECT_EQ(image.size(), QSize(27, 17));
    }
}

TEST_F(LocalSaving, NumberingOffOverwritesAndCaseIsKept)
{
    settings.saveLast = "0";
    ASSERT_EQ(save(1), SaveResult::Saved);
    ASSERT_EQ(save(2), SaveResult::Saved);
    EXPECT_EQ(namesIn(target), std::vector<std::string>{"vq.jpg"});
    EXPECT_EQ(readFile(target / "vq.jpg"), saved[2]);

    settings.saveLast = "5";
    settings.fileName = "Cam.JPG";
    ASSERT_EQ(save(3), SaveResult::Saved);
    EXPECT_TRUE(fs::exists(target / "Cam0001.JPG"));
}

TEST_F(LocalSaving, FileModeFollowsTheUmask)
{
    const mode_t old = ::umask(022);
    ASSERT_EQ(save(1), SaveResult::Saved);
    ::umask(old);
    struct stat st{};
    ASSERT_EQ(::stat((target / "vq0001.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

struct WriterFault {
    const char *name;
    FailingWriter::Where where;
    int limitKind; // 0: no byte, 1: one byte, 2: half, 3: all but one
};

class LocalWriteFailures : public LocalSaving, public ::testing::WithParamInterface<WriterFault> {};

// Catches: a failed write that has already shifted the older pictures away or left a partial file.
TEST_P(LocalWriteFailures, LoseNothing)
{
    for (bool numbering : {true, false}) {
        SCOPED_TRACE(numbering ? "numbered" : "plain");
        settings.saveLast = numbering ? "3" : "0";
        saver_.reset();
        fs::remove_all(target);
        fs::create_directories(target);
        for (int n = 1; n <= 3; ++n)
            ASSERT_EQ(save(n), SaveResult::Saved);
        const auto before = snapshot();
        pictures.publish(pictureNumber(9));
        const std::size_t size = pictures.take()->jpeg(settings.jpegQuality)->size();
        const std::size_t limits[] = {0, 1, size / 2, size - 1};
        saver().setWriter(std::make_shared<FailingWriter>(GetParam().where, limits[GetParam().limitKind]));
        logs.clear();
        statuses.clear();
        EXPECT_EQ(saver().save(settings, {}), SaveResult::WriteFailed);
        expectFailureKeptEverything(before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LocalWriteFailures,
    ::testing::Values(WriterFault{"NoByte", FailingWriter::Where::Write, 0},
                      WriterFault{"OneByte", FailingWriter::Where::Write, 1},
                      WriterFault{"Half", FailingWriter::Where::Write, 2},
                      WriterFault{"AllButOne", FailingWriter::Where::Write, 3},
                      WriterFault{"Sync", FailingWriter::Where::Sync, 0},
                      WriterFault{"Close", FailingWriter::Where::Close, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// A real file-size limit (EFBIG) in a child process, where it cannot affect other tests.
TEST_F(LocalSaving, FileSizeLimitLosesNothing)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "fork() in a threaded process is not supported under ThreadSanitizer";
#endif
    settings.saveLast = "3";
    settings.jpeg = false;
    for (int n = 1; n <= 2; ++n)
        ASSERT_EQ(save(n), SaveResult::Saved);
    const auto before = snapshot();
    pictures.publish(vq::imaging::Picture24::blank(200, 200));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const SaveResult result = saver().save(settings, {});
        const bool reported = logs == QStringList{"Save picture failed"} && statuses == QStringList{"Save locally failed"};
        ::_exit(result == SaveResult::WriteFailed && reported ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(LocalSaving, FolderThroughAFileFails)
{
    std::ofstream(target / "plain") << "x";
    settings.targetFolder = QString::fromStdString((target / "plain" / "pics").string());
    const auto before = snapshot();
    EXPECT_EQ(save(1), SaveResult::WriteFailed);
    expectFailureKeptEverything(before);
}

TEST_F(LocalSaving, DefaultFolderIsMadeANamedOneIsNot)
{
    settings.targetFolder = "";
    ASSERT_EQ(save(1), SaveResult::Saved);
    EXPECT_TRUE(fs::exists(fs::path(programDir.path().toStdString()) / "My Pictures" / "vq0001.jpg"));

    settings.targetFolder = QString::fromStdString((target / "missing").string());
    EXPECT_EQ(save(2), SaveResult::WriteFailed);
    EXPECT_FALSE(fs::exists(target / "missing"));
    EXPECT_EQ(statuses, QStringList{"Save locally failed"});
}

TEST_F(LocalSaving, NamesThatLeaveTheFolderAreRefused)
{
    for (const char *name : {"..\\x.jpg", "/tmp/x.jpg", "a/../../x.jpg", "C:\\x.jpg"}) {
        settings.fileName = name;
        logs.clear();
        statuses.clear();
        EXPECT_EQ(save(1), SaveResult::InvalidName) << name;
        EXPECT_EQ(logs, QStringList{"Invalid picture file name"});
        EXPECT_EQ(statuses, QStringList{"Save locally failed"});
    }
    EXPECT_TRUE(namesIn(target).empty());
    EXPECT_FALSE(fs::exists(target.parent_path() / "x.jpg"));
}

TEST_F(LocalSaving, SubFolderOfTheName)
{
    settings.fileName = "sub\\cam.jpg";
    fs::create_directories(target / "sub");
    ASSERT_EQ(save(1), SaveResult::Saved);
    ASSERT_EQ(save(2), SaveResult::Saved);
    EXPECT_EQ(readFile(target / "sub" / "cam0001.jpg"), saved[2]);
    EXPECT_EQ(readFile(target / "sub" / "cam0002.jpg"), saved[1]);
}

TEST_F(LocalSaving, GatesAndCaptureNow)
{
    settings.enabled = false;
    EXPECT_EQ(save(1), SaveResult::Skipped);
    EXPECT_EQ(save(2, {true, false}), SaveResult::Saved); // capture-now saves while off
    EXPECT_EQ(captureNowServed, 1);
    settings.enabled = true;
    settings.intervalOn = false;
    EXPECT_EQ(save(3), SaveResult::Skipped);
    EXPECT_EQ(namesIn(target), std::vector<std::string>{"vq0001.jpg"});
}

TEST_F(LocalSaving, FailedLastSavedCopyStillWrites)
{
    lastSavedWorks = false;
    EXPECT_EQ(save(1), SaveResult::Saved);
    EXPECT_EQ(logs, QStringList{"Assign last saved image failed"});
    EXPECT_EQ(captureNowServed, 0);
    EXPECT_TRUE(fs::exists(target / "vq0001.jpg"));
}

TEST_F(LocalSaving, SaveNumberNotANumberWritesNothing)
{
    settings.saveLast = "abc";
    EXPECT_EQ(save(1), SaveResult::CountFailed);
    EXPECT_EQ(logs, QStringList{"Save picture failed"});
    EXPECT_TRUE(statuses.isEmpty());
    EXPECT_TRUE(namesIn(target).empty());
}

TEST_F(LocalSaving, NoPictureYet)
{
    EXPECT_EQ(saver().save(settings, {}), SaveResult::PictureFailed);
    EXPECT_EQ(logs, QStringList{"Assign jpg failed"});
    settings.jpeg = false;
    logs.clear();
    EXPECT_EQ(saver().save(settings, {}), SaveResult::WriteFailed);
    EXPECT_EQ(statuses, QStringList{"Save locally failed"});
    EXPECT_TRUE(namesIn(target).empty());
}

} // namespace
