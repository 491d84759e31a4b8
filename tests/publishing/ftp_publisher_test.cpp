#include "publishing/ftp_publisher.h"

#include "support/ftp_server_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTimer>

#include <chrono>

using namespace std::chrono_literals;
using namespace vq::publishing;

namespace {

vq::imaging::Picture24 pictureNumber(int n, int side = 12)
{
    // Each picture differs in size, so its bytes tell which upload it was.
    auto picture = vq::imaging::Picture24::blank(side + 4 + n, side);
    picture.row(0)[0] = static_cast<std::uint8_t>(n);
    return picture;
}

class FixedClock final : public Clock {
public:
    QDateTime now() const override { return time; }
    QDateTime time{QDate(2026, 12, 28), QTime(12, 0)}; // a Monday
};

class FtpPublisherTest : public ::testing::Test {
protected:
    void startServer(const vq::test::FtpServerOptions &options = {})
    {
        if (!vq::test::FtpServer::available()) {
            const char *ci = std::getenv("CI");
            const char *require = std::getenv("REQUIRE_FTP_TESTS");
            if ((ci && std::string(ci) == "true") || (require && std::string(require) == "1"))
                FAIL() << "pyftpdlib is required";
            GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
        }
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
        settings.enabled = true;
        settings.server = "127.0.0.1";
        settings.port = QString::number(server.port());
        settings.username = QString::fromStdString(server.user());
        settings.password = QString::fromStdString(server.password());
        settings.timeout = "3";
    }

    FtpHooks hooks()
    {
        FtpHooks h;
        h.log = [this](const QString &t) { events << "log: " + t; logs << t; };
        h.status = [this](const QString &t) { events << "status: " + t; };
        h.switchOffPictureServer = [this] { events << "switch off"; };
        h.captureNowServed = [this] { ++captureNowServed; };
        h.lastSaved = [this](const auto &) { return lastSavedWorks; };
        h.finished = [this](UploadResult r) {
            results.push_back(r);
            done = true;
        };
        return h;
    }

    FtpPublisher &publisher()
    {
        if (!publisher_) {
            publisher_ = std::make_unique<FtpPublisher>(pictures, hooks(), clock);
            publisher_->setTrace([this](std::string_view line) { trace << QString::fromUtf8(line.data(), line.size()); });
        }
        return *publisher_;
    }

    /// Publishes picture n, runs one step and waits (bounded) for its end.
    UploadResult step(int n, FtpStepState state = {}, std::chrono::milliseconds limit = 10s)
    {
        pictures.publish(pictureNumber(n, pictureSide));
        uploaded[n] = *pictures.take()->jpeg(settings.jpegQuality);
        done = false;
        publisher().start(settings, state);
        QDeadlineTimer deadline(limit);
        while (!done && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(done) << "the step did not end in time";
        return results.empty() ? UploadResult::Aborted : results.back();
    }

    std::string bytesOf(int n) const
    {
        const auto &v = uploaded.at(n);
        return std::string(v.begin(), v.end());
    }

    vq::test::FtpServer server;
    vq::imaging::OutputPictureStore pictures;
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>();
    std::unique_ptr<FtpPublisher> publisher_;
    FtpSettings settings;
    QStringList events, logs, trace;
    std::vector<UploadResult> results;
    std::map<int, std::vector<std::uint8_t>> uploaded;
    int pictureSide = 12;
    int captureNowServed = 0;
    bool lastSavedWorks = true;
    bool done = false;
};

class FtpRotation : public FtpPublisherTest, public ::testing::WithParamInterface<bool> {};

// Five uploads keep vq0001..vq0005 newest first; a sixth drops the oldest; no vq.tmp stays.
TEST_P(FtpRotation, KeepsTheLastFiveNewestFirst)
{
    startServer();
    settings.passive = GetParam();
    for (int n = 1; n <= 5; ++n)
        ASSERT_EQ(step(n), UploadResult::Uploaded);
    EXPECT_EQ(server.files(), (std::vector<std::string>{"vq0001.jpg", "vq0002.jpg", "vq0003.jpg",
                                                        "vq0004.jpg", "vq0005.jpg"}));
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(server.read("vq000" + std::to_string(k) + ".jpg"), bytesOf(6 - k)) << k;
    ASSERT_EQ(step(6), UploadResult::Uploaded);
    EXPECT_EQ(server.files().size(), 5u);
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(server.read("vq000" + std::to_string(k) + ".jpg"), bytesOf(7 - k)) << k;
    // Shifting a number the folder does not hold yet is no failure: the log stays empty.
    EXPECT_TRUE(logs.isEmpty()) << logs.join('|').toStdString();
    EXPECT_FALSE(events.join('|').contains("status"));
}

INSTANTIATE_TEST_SUITE_P(DataModes, FtpRotation, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "Passive" : "Active"; });

TEST_F(FtpPublisherTest, CommandLogOfOneUpload)
{
    startServer();
    settings.passive = true;
    settings.saveLast = "3";
    settings.folder = "up";
    server.write("up/vq0001.jpg", "a");
    server.write("up/vq0002.jpg", "b");
    server.write("up/vq0003.jpg", "c");
    ASSERT_EQ(step(1), UploadResult::Uploaded);
    const std::vector<std::string> keepAlive = {"PWD", "CWD /up"};
    std::vector<std::string> expected = {"USER webcam", "PASS ******", "CWD up", "TYPE A", "TYPE I",
                                         "PASV", "STOR vq.tmp", "PWD", "CWD /up",
                                         "PASV", "NLST *.jpg", "DELE vq0003.jpg", "PWD", "CWD /up",
                                         "RNFR vq0002.jpg", "RNTO vq0003.jpg", "PWD", "CWD /up",
                                         "PASV", "NLST *.jpg", "PWD", "CWD /up",
                                         "RNFR vq0001.jpg", "RNTO vq0002.jpg", "PWD", "CWD /up",
                                         "PASV", "NLST *.jpg", "PWD", "CWD /up",
                                         "RNFR vq.tmp", "RNTO vq0001.jpg", "PWD", "CWD /up"};
    EXPECT_EQ(server.commands(), expected); // one login, and no QUIT after success
    EXPECT_EQ(server.files("up"), (std::vector<std::string>{"vq0001.jpg", "vq0002.jpg", "vq0003.jpg"}));
    EXPECT_EQ(server.read("up/vq0002.jpg"), "a");
    EXPECT_EQ(server.read("up/vq0003.jpg"), "b");
    EXPECT_TRUE(events.isEmpty()) << events.join('|').toStdString();
}

TEST_F(FtpPublisherTest, NumberingOffReplacesThePlainName)
{
    startServer();
    settings.saveLast = "0";
    ASSERT_EQ(step(1), UploadResult::Uploaded);
    ASSERT_EQ(step(2), UploadResult::Uploaded);
    EXPECT_EQ(server.files(), std::vector<std::string>{"vq.jpg"});
    EXPECT_EQ(server.read("vq.jpg"), bytesOf(2));
}

TEST_F(FtpPublisherTest, MissingFolderStoresInTheLoginFolder)
{
    startServer();
    settings.saveLast = "0";
    settings.folder = "nothere";
    ASSERT_EQ(step(1), UploadResult::Uploaded);
    EXPECT_EQ(events, (QStringList{"log: Target FTP folder not found", "status: Target FTP folder not found"}));
    EXPECT_EQ(server.files(), std::vector<std::string>{"vq.jpg"});
}

TEST_F(FtpPublisherTest, EmptyFolderSendsNoCwd)
{
    startServer();
    settings.saveLast = "0";
    ASSERT_EQ(step(1), UploadResult::Uploaded);
    const auto sent = server.commands();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[2], "TYPE A");
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(FtpPublisherTest, WrongPasswordSwitchesThePictureServerOff)
{
    startServer();
    settings.password = "wrong";
    EXPECT_EQ(step(1), UploadResult::LoginFailed);
    EXPECT_EQ(events, (QStringList{"switch off", "log: FTP error is: Authentication failed.",
                                   "status: FTP error is: Authentication failed."}));
    EXPECT_TRUE(server.files().empty());
}

TEST_F(FtpPublisherTest, CannotLogInGetsTheHint)
{
    startServer({"cannotlogin"});
    settings.password = "wrong";
    EXPECT_EQ(step(1), UploadResult::LoginFailed);
    EXPECT_TRUE(logs.contains("FTP error is: User cannot log in. User name or password is not valid."))
        << logs.join('|').toStdString();
}

TEST_F(FtpPublisherTest, LoginWithoutPasswordAt230)
{
    startServer({"user230"});
    settings.saveLast = "0";
    EXPECT_EQ(step(1), UploadResult::Uploaded);
    const auto sent = server.commands();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "PASS ******"), 0);
    EXPECT_EQ(server.files(), std::vector<std::string>{"vq.jpg"});
}

TEST_F(FtpPublisherTest, ProxyTakesThePlaceOfTheServer)
{
    startServer();
    settings.saveLast = "0";
    settings.server = "ftp.invalid";
    settings.proxyName = "127.0.0.1";
    settings.proxyPort = settings.port;
    settings.port = "21";
    EXPECT_EQ(step(1), UploadResult::Uploaded);
    EXPECT_EQ(server.files(), std::vector<std::string>{"vq.jpg"});
}

TEST_F(FtpPublisherTest, ServerDownAndSilentServerAreBounded)
{
    settings.enabled = true;
    settings.server = "127.0.0.1";
    settings.timeout = "1";
    {
        auto down = vq::test::LoopbackSocket::refusing();
        settings.port = QString::number(down.port());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(step(1), UploadResult::ConnectFailed);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    }
    auto silent = vq::test::LoopbackSocket::silent();
    settings.port = QString::number(silent.port());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(step(2), UploadResult::ConnectFailed);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 900ms);
    EXPECT_LT(took, 3s);
    EXPECT_EQ(logs, (QStringList{"FTP connection failed", "FTP connection failed"}));
}

// The worker keeps the event loop free: a 10 ms timer keeps ticking through a stalled upload.
TEST_F(FtpPublisherTest, StalledTransferEndsWithinTheTimeOut)
{
    startServer({"stall"});
    settings.timeout = "1";
    settings.jpeg = false;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(step(1, {}, 6s), UploadResult::PutFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_GT(ticks, 20);
    EXPECT_FALSE(publisher().running());
}

TEST_F(FtpPublisherTest, ShutdownDuringAStallReturnsQuickly)
{
    startServer({"stall"});
    settings.timeout = "20";
    pictures.publish(pictureNumber(1));
    publisher().start(settings, {});
    QDeadlineTimer wait(300);
    while (!wait.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(publisher().running());
    publisher().start(settings, {}); // a second tick meanwhile begins nothing
    EXPECT_TRUE(results.empty());
    const auto start = std::chrono::steady_clock::now();
    publisher().shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(publisher().running());
    QCoreApplication::processEvents();
    EXPECT_TRUE(results.empty()); // no tick end after shut-down
}

TEST_F(FtpPublisherTest, BrokenTransfersKeepTheNumberedPictures)
{
    for (const char *mode : {"diskfull", "cut"}) {
        SCOPED_TRACE(mode);
        startServer({mode});
        settings.jpeg = false;
        pictureSide = 200; // a BMP large enough to fill the small disk
        server.write("vq0001.jpg", "one");
        server.write("vq0002.jpg", "two");
        logs.clear();
        EXPECT_EQ(step(1), UploadResult::PutFailed);
        EXPECT_TRUE(logs.contains("Ftp put file failed")) << logs.join('|').toStdString();
        EXPECT_EQ(server.read("vq0001.jpg"), "one");
        EXPECT_EQ(server.read("vq0002.jpg"), "two");
        if (std::string(mode) == "diskfull") {
            // A small picture still fits: the next good step closes the left-over connection
            // and shifts as usual.
            settings.jpeg = true;
            pictureSide = 12;
            EXPECT_EQ(step(2), UploadResult::Uploaded);
            EXPECT_EQ(server.read("vq0001.jpg"), bytesOf(2));
            EXPECT_EQ(server.read("vq0002.jpg"), "one");
            EXPECT_EQ(server.read("vq0003.jpg"), "two");
        }
        server.stop();
    }
}

// A server that takes the NLST mask as a path: every listing fails, the names still come right.
TEST_F(FtpPublisherTest, ServerWithoutListMasks)
{
    startServer({"nomask"});
    settings.saveLast = "3";
    for (int n = 1; n <= 4; ++n)
        ASSERT_EQ(step(n), UploadResult::Uploaded);
    EXPECT_TRUE(logs.contains("1 Ftp list failed"));
    EXPECT_TRUE(logs.contains("2 Ftp list failed"));
    EXPECT_EQ(server.files(), (std::vector<std::string>{"vq0001.jpg", "vq0002.jpg", "vq0003.jpg"}));
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(server.read("vq000" + std::to_string(k) + ".jpg"), bytesOf(5 - k)) << k;
}

// A server that refuses every rename: only the shift of a picture that is there, and the final
// rename, report; the numbers not there yet stay quiet.
TEST_F(FtpPublisherTest, OnlyRealRenameFailuresAreLogged)
{
    startServer({"perm=elradwMT"});
    server.write("vq0001.jpg", "old-1");
    server.write("vq0003.jpg", "old-3");
    settings.saveLast = "5";
    EXPECT_EQ(step(1), UploadResult::PutFailed);
    EXPECT_EQ(logs, (QStringList{"1 Ftp rename failed", "1 Ftp rename failed", "Ftp put file failed"}))
        << "vq0003 to vq0004 and vq0001 to vq0002";
    EXPECT_EQ(server.read("vq.tmp"), bytesOf(1)) << "the new picture stays under its temporary name";
}

// A server whose RNTO refuses an existing name: the delete before the rename makes room.
TEST_F(FtpPublisherTest, ServerThatRefusesReplacingRenames)
{
    startServer({"norepl"});
    settings.saveLast = "0";
    ASSERT_EQ(step(1), UploadResult::Uploaded);
    ASSERT_EQ(step(2), UploadResult::Uploaded);
    EXPECT_EQ(server.files(), std::vector<std::string>{"vq.jpg"});
    EXPECT_EQ(server.read("vq.jpg"), bytesOf(2));
    settings.saveLast = "3";
    for (int n = 3; n <= 6; ++n)
        ASSERT_EQ(step(n), UploadResult::Uploaded);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(server.read("vq000" + std::to_string(k) + ".jpg"), bytesOf(7 - k)) << k;
}

TEST_F(FtpPublisherTest, GateScheduleAndPictureFailuresConnectNowhere)
{
    startServer();
    settings.enabled = false;
    EXPECT_EQ(step(1), UploadResult::Skipped);
    settings.enabled = true;
    settings.intervalOn = false;
    EXPECT_EQ(step(2), UploadResult::Skipped);
    settings.intervalOn = true;
    settings.schedule.enabled = true;
    clock->time.setTime(QTime(20, 0));
    EXPECT_EQ(step(3), UploadResult::Skipped);
    settings.schedule.days[0] = false; // Monday off: not even a capture-now
    EXPECT_EQ(step(4, {true, false}), UploadResult::Skipped);
    lastSavedWorks = false;
    settings.schedule.enabled = false;
    EXPECT_EQ(step(5), UploadResult::LastShotFailed);
    EXPECT_EQ(logs, QStringList{"Assign bitmap failed"});
    EXPECT_EQ(captureNowServed, 0);
    EXPECT_TRUE(server.commands().empty());

    // Before the first composition there is nothing to publish.
    vq::imaging::OutputPictureStore empty;
    FtpPublisher fresh(empty, hooks(), clock);
    done = false;
    fresh.start(settings, {});
    EXPECT_TRUE(done);
    EXPECT_EQ(logs.back(), "Assign jpg failed");
    settings.jpeg = false;
    fresh.start(settings, {});
    EXPECT_EQ(logs.back(), "Save bitmap failed");
}

TEST_F(FtpPublisherTest, CaptureNowPassesTheWindowAndIsServed)
{
    startServer();
    settings.saveLast = "0";
    settings.schedule.enabled = true;
    clock->time.setTime(QTime(20, 0));
    settings.jpeg = false;
    EXPECT_EQ(step(1, {true, false}), UploadResult::Uploaded);
    EXPECT_EQ(captureNowServed, 1);
    EXPECT_EQ(server.read("vq.jpg").substr(0, 2), "BM");
}

// Catches: a password that leaks into the error history, the status bar or a trace.
TEST_F(FtpPublisherTest, PasswordIsNeverShown)
{
    const std::string secret = "Zebra-42-Secret";
    startServer({"normal", "webcam", secret});
    settings.saveLast = "0";
    EXPECT_EQ(step(1), UploadResult::Uploaded);
    settings.password = QString::fromStdString(secret + "-wrong");
    EXPECT_EQ(step(2), UploadResult::LoginFailed);
    for (const QString &line : events + trace)
        EXPECT_FALSE(line.contains(QString::fromStdString(secret))) << line.toStdString();
    EXPECT_TRUE(trace.contains("-> PASS ****"));
}

TEST_F(FtpPublisherTest, InjectedFileNameSendsNothing)
{
    startServer();
    settings.fileName = "a.jpg\r\nMKD x";
    EXPECT_EQ(step(1), UploadResult::InvalidSettings);
    EXPECT_EQ(logs, QStringList{"Invalid FTP file name or folder"});
    EXPECT_TRUE(server.commands().empty());
    EXPECT_FALSE(std::filesystem::exists(server.root() / "x"));
}

} // namespace
