#include "publishing/upload_step.h"
#include "publishing/file_names.h"

#include "fake_ftp_client.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

using namespace vq::publishing;
using vq::test::FakeFtpClient;
using Fault = FakeFtpClient::Fault;

namespace {

class RecordingReports final : public UploadReports {
public:
    QStringList events;
    QStringList logs;
    QStringList statuses;
    void log(const QString &text) override
    {
        events << "log: " + text;
        logs << text;
    }
    void status(const QString &text) override
    {
        events << "status: " + text;
        statuses << text;
    }
    void switchOffPictureServer() override { events << "switch off"; }
};

std::shared_ptr<const std::vector<std::uint8_t>> bytesOf(const std::string &s)
{
    return std::make_shared<const std::vector<std::uint8_t>>(s.begin(), s.end());
}

class UploadStep : public ::testing::Test {
protected:
    UploadStep()
    {
        job.settings.server = "ftp.example";
        job.settings.username = "webcam";
        job.settings.password = "secret";
        job.picture = bytesOf("new");
    }
    UploadResult run()
    {
        client.wire.clear();
        reports = {};
        return runUpload(client, job, reports);
    }
    void fill(int count, const std::string &prefix = "old-")
    {
        for (int k = 1; k <= count; ++k)
            client.files[numberedName("vq", k, ".jpg").toStdString()] = prefix + std::to_string(k);
    }

    FakeFtpClient client;
    UploadJob job;
    RecordingReports reports;
};

// The order of one upload's commands, with N = 3 on a folder that holds three pictures.
TEST_F(UploadStep, CommandOrderOfOneUpload)
{
    job.settings.saveLast = "3";
    job.settings.folder = " up ";
    client.files = {{"vq0001.jpg", "a"}, {"vq0002.jpg", "b"}, {"vq0003.jpg", "c"}};
    EXPECT_EQ(run(), UploadResult::Uploaded);
    const std::vector<std::string> expected = {
        "connect", "USER webcam", "PASS ****", "CWD up", "TYPE A", "TYPE I", "STOR vq.tmp",
        "PWD", "CWD up",
        "NLST *.jpg", "DELE vq0003.jpg", "PWD", "CWD up", "RNFR vq0002.jpg", "RNTO vq0003.jpg", "PWD", "CWD up",
        "NLST *.jpg", "PWD", "CWD up", "RNFR vq0001.jpg", "RNTO vq0002.jpg", "PWD", "CWD up",
        "NLST *.jpg", "PWD", "CWD up", "RNFR vq.tmp", "RNTO vq0001.jpg", "PWD", "CWD up"};
    EXPECT_EQ(client.wire, expected);
    EXPECT_EQ(client.files, (std::map<std::string, std::string>{
                                {"vq0001.jpg", "new"}, {"vq0002.jpg", "a"}, {"vq0003.jpg", "b"}}));
    EXPECT_TRUE(reports.events.isEmpty()) << reports.events.join('|').toStdString();
    EXPECT_FALSE(client.connected()); // closed without QUIT
}

TEST_F(UploadStep, NumberingOffReplacesThePlainName)
{
    for (const char *saveLast : {"0", ""}) {
        job.settings.saveLast = saveLast;
        client.files = {{"vq.jpg", "old"}};
        EXPECT_EQ(run(), UploadResult::Uploaded);
        EXPECT_EQ(client.files, (std::map<std::string, std::string>{{"vq.jpg", "new"}}));
        EXPECT_EQ(std::count(client.wire.begin(), client.wire.end(), "DELE vq.jpg"), 1);
    }
    // A server whose RNTO refuses an existing name works the same through the delete.
    client.renameReplaces = false;
    EXPECT_EQ(run(), UploadResult::Uploaded);
    EXPECT_EQ(client.files.at("vq.jpg"), "new");
}

struct FailureRow {
    const char *name;
    std::function<void(FakeFtpClient &, FtpSettings &)> setup;
    UploadResult result;
    QStringList events;
    bool leftOpen;
};

class UploadFailures : public UploadStep, public ::testing::WithParamInterface<FailureRow> {};

TEST_P(UploadFailures, ReportAndEndAsTheyShould)
{
    const FailureRow &row = GetParam();
    job.settings.saveLast = "0";
    row.setup(client, job.settings);
    EXPECT_EQ(run(), row.result);
    EXPECT_EQ(reports.events, row.events);
    EXPECT_EQ(client.connected(), row.leftOpen);
}

const QString kConnFailed = "FTP connection failed";

INSTANTIATE_TEST_SUITE_P(
    Rows, UploadFailures,
    ::testing::Values(
        FailureRow{"ServerDown", [](auto &c, auto &) { c.failAt(0, Fault::Closed); },
                   UploadResult::ConnectFailed, {"log: " + kConnFailed, "status: " + kConnFailed}, false},
        FailureRow{"ConnectTimeout", [](auto &c, auto &) { c.failAt(0, Fault::Timeout); },
                   UploadResult::ConnectFailed, {"log: " + kConnFailed, "status: " + kConnFailed}, false},
        FailureRow{"BadPort", [](auto &, auto &s) { s.port = "x"; },
                   UploadResult::ConnectFailed, {"log: " + kConnFailed, "status: " + kConnFailed}, false},
        FailureRow{"WrongPassword", [](auto &, auto &s) { s.password = "wrong"; },
                   UploadResult::LoginFailed,
                   {"switch off", "log: FTP error is: Login incorrect.", "status: FTP error is: Login incorrect."},
                   true},
        FailureRow{"CannotLogIn",
                   [](auto &c, auto &s) {
                       s.password = "wrong";
                       c.passRefusal = "User cannot log in.";
                   },
                   UploadResult::LoginFailed,
                   {"switch off",
                    "log: FTP error is: User cannot log in. User name or password is not valid.",
                    "status: FTP error is: User cannot log in. User name or password is not valid."},
                   true},
        FailureRow{"MultiLineRefusal",
                   [](auto &c, auto &s) {
                       s.password = "wrong";
                       c.passRefusal = "Login incorrect.\r\nGo away\x1b[2J";
                   },
                   UploadResult::LoginFailed,
                   {"switch off", "log: FTP error is: Login incorrect. Go away [2J",
                    "status: FTP error is: Login incorrect. Go away [2J"},
                   true},
        FailureRow{"LoginConnectionLost", [](auto &c, auto &) { c.failAt(1, Fault::Closed); },
                   UploadResult::LoginFailed,
                   {"switch off", "log: FTP error is: Connection closed",
                    "status: FTP error is: Connection closed"},
                   false},
        FailureRow{"UserLogsInAt230", [](auto &c, auto &) { c.userLogsIn = true; },
                   UploadResult::Uploaded, {}, false},
        FailureRow{"MissingFolder",
                   [](auto &c, auto &s) {
                       s.folder = "nothere";
                       c.missingFolders.insert("nothere");
                   },
                   UploadResult::Uploaded,
                   {"log: Target FTP folder not found", "status: Target FTP folder not found"}, false},
        FailureRow{"TypeRefused", [](auto &c, auto &) { c.failAt(3, Fault::Refused); },
                   UploadResult::UploadFailed, {"log: Ftp upload failed"}, true},
        FailureRow{"StoreRefused", [](auto &c, auto &) { c.failAt(5, Fault::Refused); },
                   UploadResult::PutFailed, {"log: Ftp put file failed"}, true},
        FailureRow{"KeepCountNotANumber", [](auto &, auto &s) { s.saveLast = "abc"; },
                   UploadResult::PutFailed, {"log: Ftp put file failed"}, true},
        FailureRow{"ListRefused", [](auto &c, auto &) { c.failAt(8, Fault::Refused); },
                   UploadResult::Uploaded, {"log: 2 Ftp list failed"}, false},
        FailureRow{"InjectedFileName", [](auto &, auto &s) { s.fileName = "a.jpg\r\nMKD x"; },
                   UploadResult::InvalidSettings,
                   {"log: Invalid FTP file name or folder", "status: Invalid FTP file name or folder"}, false},
        FailureRow{"InjectedFolder", [](auto &, auto &s) { s.folder = QString::fromUtf8("a\0b", 3); },
                   UploadResult::InvalidSettings,
                   {"log: Invalid FTP file name or folder", "status: Invalid FTP file name or folder"}, false},
        FailureRow{"InjectedPassword", [](auto &, auto &s) { s.password = "x\nDELE vq0001.jpg"; },
                   UploadResult::InvalidSettings,
                   {"log: Invalid FTP user name or password", "status: Invalid FTP user name or password"},
                   false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UploadStep, InvalidTextsSendNothing)
{
    job.settings.fileName = "a.jpg\r\nMKD x";
    run();
    EXPECT_TRUE(client.wire.empty());
}

TEST_F(UploadStep, EmptyFolderSendsNoCwd)
{
    job.settings.saveLast = "0";
    run();
    ASSERT_GE(client.wire.size(), 4u);
    EXPECT_EQ(client.wire[3], "TYPE A");
}

TEST_F(UploadStep, LeftOverConnectionIsQuitFirst)
{
    job.settings.saveLast = "0";
    client.connect("h", 21, {});
    EXPECT_EQ(run(), UploadResult::Uploaded);
    ASSERT_GE(client.wire.size(), 2u);
    EXPECT_EQ(client.wire[0], "QUIT");
    EXPECT_EQ(client.wire[1], "connect");

    client.connect("h", 21, {});
    client.failAt(0, Fault::Refused);
    EXPECT_EQ(run(), UploadResult::DisconnectFailed);
    EXPECT_EQ(reports.events, QStringList{"log: FTP disconnection failed"});
    EXPECT_EQ(client.wire, std::vector<std::string>{"QUIT"});
}

TEST_F(UploadStep, ProxyTakesThePlaceOfTheServer)
{
    job.settings.saveLast = "0";
    job.settings.server = "ftp.invalid";
    job.settings.proxyName = " 127.0.0.1 ";
    job.settings.proxyPort = "2121";
    EXPECT_EQ(run(), UploadResult::Uploaded);
    EXPECT_EQ(client.lastHost, "127.0.0.1");
    EXPECT_EQ(client.lastPort, 2121);
}

TEST(LoginFailureText, CleansAndCuts)
{
    EXPECT_EQ(loginFailureText("Login incorrect."), "Login incorrect.");
    EXPECT_EQ(loginFailureText("a\r\nb\rc\nd\te"), "a b c d e");
    EXPECT_EQ(loginFailureText("Cannot log in"), "Cannot log in"); // case matters
    EXPECT_EQ(loginFailureText(std::string(300, 'x')).size(), 256);
    const QString cut = loginFailureText(std::string(300, 'x') + " cannot log in");
    EXPECT_TRUE(cut.endsWith(" User name or password is not valid."));
}

// The fault sweep: a session failing at any one command of an upload never loses a picture
// without saying so, never numbers a partial file, and the next good upload shifts everything.
struct SweepCase {
    bool renameReplaces;
    int startFolder; // 0 empty, 1 full, 2 full without number 3
    Fault fault;
};

class UploadFaultSweep : public ::testing::TestWithParam<SweepCase> {};

std::map<std::string, std::string> startFiles(int kind)
{
    std::map<std::string, std::string> files;
    if (kind == 0)
        return files;
    for (int k = 1; k <= 5; ++k)
        if (!(kind == 2 && k == 3))
            files[numberedName("vq", k, ".jpg").toStdString()] = "old-" + std::to_string(k);
    return files;
}

int numberOf(const std::string &name)
{
    if (name.size() != 10 || name.compare(0, 2, "vq") != 0 || name.compare(6, 4, ".jpg") != 0)
        return 0;
    return std::stoi(name.substr(2, 4));
}

// Whether the fault at command i hit the shift of number j: a command of the same shift round
// (its listing, the delete before its rename, the rename itself) names j.
bool hitsNumber(const std::vector<std::string> &wire, std::size_t i, int j)
{
    const std::string name = numberedName("vq", j, ".jpg").toStdString();
    for (std::size_t k = i; k < wire.size(); ++k) {
        if (k > i && wire[k].rfind("NLST", 0) == 0)
            break;
        if (wire[k].find(name) != std::string::npos)
            return true;
    }
    return false;
}

TEST_P(UploadFaultSweep, NoSilentLossAtAnyCommand)
{
    const SweepCase &c = GetParam();
    constexpr int kN = 5;
    UploadJob job;
    job.settings.server = "h";
    job.settings.username = "u";
    job.settings.password = "secret";
    job.settings.folder = "up";
    job.settings.saveLast = "5";

    // The clean run gives the number of commands to sweep.
    FakeFtpClient clean;
    clean.renameReplaces = c.renameReplaces;
    clean.files = startFiles(c.startFolder);
    RecordingReports ignored;
    job.picture = bytesOf("new");
    ASSERT_EQ(runUpload(clean, job, ignored), UploadResult::Uploaded);
    const std::vector<std::string> cleanWire = clean.wire;
    const auto storeAt = std::find(cleanWire.begin(), cleanWire.end(), "STOR vq.tmp") - cleanWire.begin();

    for (int i = 0; i < static_cast<int>(cleanWire.size()); ++i) {
        SCOPED_TRACE("fault at command " + std::to_string(i) + ": " + cleanWire[i]);
        FakeFtpClient client;
        client.renameReplaces = c.renameReplaces;
        client.files = startFiles(c.startFolder);
        const auto before = client.files;
        client.failAt(i, c.fault);
        RecordingReports reports;
        job.picture = bytesOf("new");
        const UploadResult result = runUpload(client, job, reports);
        const auto after = client.files;
        const bool putFailed = reports.logs.contains("Ftp put file failed");

        std::map<std::string, int> where; // content -> number
        for (const auto &[name, bytes] : after) {
            const int number = numberOf(name);
            if (number == 0)
                continue;
            // Only whole pictures are ever numbered.
            EXPECT_TRUE(bytes == "new" || bytes.rfind("old-", 0) == 0) << name << " holds " << bytes;
            where[bytes] = number;
        }
        // A refused CWD goes on in the login folder; every other early fault ends the step.
        if (i <= storeAt && result != UploadResult::Uploaded) {
            std::map<std::string, std::string> numbered;
            for (const auto &[name, bytes] : after)
                if (numberOf(name))
                    numbered[name] = bytes;
            std::map<std::string, std::string> numberedBefore;
            for (const auto &[name, bytes] : before)
                numberedBefore[name] = bytes;
            EXPECT_EQ(numbered, numberedBefore);
        }
        for (const auto &[name, bytes] : before) {
            const int j = numberOf(name);
            const auto found = where.find(bytes);
            if (found != where.end()) {
                EXPECT_TRUE(found->second == j || found->second == j + 1) << bytes << " moved to " << found->second;
                continue;
            }
            const bool intended = j == kN;
            const bool reported = !reports.logs.isEmpty() &&
                                  (hitsNumber(cleanWire, i, j) || hitsNumber(cleanWire, i, j + 1));
            EXPECT_TRUE(intended || reported) << bytes << " was lost silently";
        }
        if (i > storeAt) {
            const bool newNumbered = where.count("new") && where["new"] == 1;
            const bool newAsTemp = client.files.count("vq.tmp") && client.files.at("vq.tmp") == "new";
            EXPECT_TRUE(newNumbered || (newAsTemp && putFailed));
        }

        // The next good upload moves every picture up by one and puts the new one first.
        std::map<int, std::string> state;
        for (const auto &[name, bytes] : client.files)
            if (const int n = numberOf(name))
                state[n] = bytes;
        client.clearFault();
        RecordingReports next;
        job.picture = bytesOf("newer");
        ASSERT_EQ(runUpload(client, job, next), UploadResult::Uploaded);
        std::map<int, std::string> expected{{1, "newer"}};
        for (const auto &[n, bytes] : state)
            if (n < kN)
                expected[n + 1] = bytes;
        std::map<int, std::string> got;
        for (const auto &[name, bytes] : client.files)
            if (const int n = numberOf(name))
                got[n] = bytes;
        EXPECT_EQ(got, expected);
        EXPECT_FALSE(client.files.count("vq.tmp"));
    }
}

std::vector<SweepCase> allSweepCases()
{
    std::vector<SweepCase> cases;
    for (bool replaces : {true, false})
        for (int folder : {0, 1, 2})
            for (Fault fault : {Fault::Refused, Fault::Closed, Fault::Timeout, Fault::PartialStore})
                cases.push_back({replaces, folder, fault});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AllFaults, UploadFaultSweep, ::testing::ValuesIn(allSweepCases()));

} // namespace
