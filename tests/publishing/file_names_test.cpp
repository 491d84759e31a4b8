#include "publishing/file_names.h"
#include "publishing/ftp_settings.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vq::publishing;

namespace {

struct RemoteCase {
    const char *fileName;
    const char *saveLast;
    const char *temporary;
    bool numbering;
    const char *finalName;
    const char *numbered5;
};

class RemoteNameRules : public ::testing::TestWithParam<RemoteCase> {};

TEST_P(RemoteNameRules, FollowTheFileNameOption)
{
    const RemoteCase &c = GetParam();
    const RemoteNames names = remoteNames(QString::fromUtf8(c.fileName), QString::fromUtf8(c.saveLast));
    EXPECT_EQ(names.temporary, QString::fromUtf8(c.temporary));
    EXPECT_EQ(names.numbering, c.numbering);
    EXPECT_EQ(names.finalName, QString::fromUtf8(c.finalName));
    EXPECT_EQ(names.numbered(5), QString::fromUtf8(c.numbered5));
}

INSTANTIATE_TEST_SUITE_P(
    Names, RemoteNameRules,
    ::testing::Values(RemoteCase{"vq.jpg", "5", "vq.tmp", true, "vq0001.jpg", "vq0005.jpg"},
                      RemoteCase{"My.Cam.JPG", "5", "my.tmp", true, "my0001.jpg", "my0005.jpg"},
                      RemoteCase{"Pics\\Cam.JPG", "5", "cam.tmp", true, "cam0001.jpg", "cam0005.jpg"},
                      RemoteCase{"vq.jpg", "0", "vq.tmp", false, "vq.jpg", "vq0005.jpg"},
                      RemoteCase{"vq.jpg", "", "vq.tmp", false, "vq.jpg", "vq0005.jpg"},
                      RemoteCase{"vq.jpg", " 0", "vq.tmp", true, "vq0001.jpg", "vq0005.jpg"},
                      RemoteCase{"noext", "3", "noext.tmp", true, "noext0001", "noext0005"},
                      RemoteCase{"a:b.JPG", "5", "b.tmp", true, "b0001.jpg", "b0005.jpg"},
                      RemoteCase{"  Web Cam.Jpg ", "5", "web cam.tmp", true, "web cam0001.jpg",
                                 "web cam0005.jpg"}));

TEST(NumberedNames, MoreThanFourDigitsGrow)
{
    EXPECT_EQ(numberedName("vq", 12345, ".jpg"), "vq12345.jpg");
    EXPECT_EQ(numberedName("vq", 1, ".jpg"), "vq0001.jpg");
    EXPECT_EQ(numberedName("vq", 9999, ""), "vq9999");
}

TEST(KeepCount, TextsToNumbers)
{
    EXPECT_EQ(keepCount("5"), 5);
    EXPECT_EQ(keepCount(" 0"), 0);
    EXPECT_EQ(keepCount(""), 0);
    EXPECT_EQ(keepCount(" 12 "), 12);
    EXPECT_EQ(keepCount("abc"), std::nullopt);
    EXPECT_EQ(keepCount("5x"), std::nullopt);
}

struct LocalCase {
    const char *fileName;
    const char *saveLast;
    const char *finalName; // null: refused
    const char *numbered3;
};

class LocalNameRules : public ::testing::TestWithParam<LocalCase> {};

TEST_P(LocalNameRules, KeepCaseAndStayInTheFolder)
{
    const LocalCase &c = GetParam();
    const auto names = localNames(QString::fromUtf8(c.fileName), QString::fromUtf8(c.saveLast));
    if (!c.finalName) {
        EXPECT_FALSE(names.has_value()) << c.fileName;
        return;
    }
    ASSERT_TRUE(names.has_value()) << c.fileName;
    EXPECT_EQ(names->finalName, QString::fromUtf8(c.finalName));
    EXPECT_EQ(names->numbered(3), QString::fromUtf8(c.numbered3));
}

INSTANTIATE_TEST_SUITE_P(
    Names, LocalNameRules,
    ::testing::Values(LocalCase{"vq.jpg", "5", "vq0001.jpg", "vq0003.jpg"},
                      LocalCase{"Cam.JPG", "5", "Cam0001.JPG", "Cam0003.JPG"},
                      LocalCase{"vq.jpg", "0", "vq.jpg", "vq0003.jpg"},
                      LocalCase{"vq.jpg", "", "vq.jpg", "vq0003.jpg"},
                      LocalCase{"sub\\cam.jpg", "5", "sub/cam0001.jpg", "sub/cam0003.jpg"},
                      LocalCase{"my.dir\\cam.jpg", "5", "my.dir/cam0001.jpg", "my.dir/cam0003.jpg"},
                      LocalCase{"a.b.bmp", "2", "a0001.bmp", "a0003.bmp"},
                      LocalCase{"..\\x.jpg", "5", nullptr, nullptr},
                      LocalCase{"a\\..\\..\\x.jpg", "5", nullptr, nullptr},
                      LocalCase{"a/../x.jpg", "5", nullptr, nullptr},
                      LocalCase{"/etc/x.jpg", "5", nullptr, nullptr},
                      LocalCase{"\\x.jpg", "5", nullptr, nullptr},
                      LocalCase{"C:\\x.jpg", "5", nullptr, nullptr},
                      LocalCase{"x.jpg\r\n", "5", nullptr, nullptr},
                      LocalCase{"x\n.jpg", "5", nullptr, nullptr},
                      LocalCase{"", "5", nullptr, nullptr},
                      LocalCase{"sub\\", "5", nullptr, nullptr}));

TEST(LocalNameRules, NulIsRefused)
{
    EXPECT_FALSE(localNames(QString::fromUtf8("x\0.jpg", 6), "5").has_value());
}

TEST(LocalFolder, OneTrailingSeparator)
{
    EXPECT_EQ(localFolder("", "/opt/vq"), "/opt/vq/My Pictures/");
    EXPECT_EQ(localFolder("  ", "/opt/vq/"), "/opt/vq/My Pictures/");
    EXPECT_EQ(localFolder("/data/pics", "/opt/vq"), "/data/pics/");
    EXPECT_EQ(localFolder(" /data/pics// ", "/opt/vq"), "/data/pics/");
    EXPECT_EQ(localFolder("/", "/opt/vq"), "/");
}

TEST(TimerInterval, ValueAndPeriod)
{
    struct Case { const char *value; const char *period; std::optional<std::int64_t> ms; };
    const Case cases[] = {
        {"5", "minutes", 300000},       {"2", "hours", 7200000},
        {"60", "seconds", 60000},       {"0", "seconds", 0},
        {"-1", "hours", 0},             {"9999", "hours", 2147483647},
        {"99999999999", "seconds", 2147483647},
        {"5", "weeks", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(timerIntervalMs(c.value, c.period), c.ms) << c.value << " " << c.period;
    EXPECT_THROW(timerIntervalMs("abc", "seconds"), std::invalid_argument);
}

TEST(FtpEndpoint, PortsProxyAndTimeBounds)
{
    FtpSettings s;
    s.server = " ftp.example ";
    auto e = ftpEndpoint(s);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->host, "ftp.example");
    EXPECT_EQ(e->port, 21);
    EXPECT_EQ(e->limits.connect, std::chrono::milliseconds(10000));
    EXPECT_EQ(e->limits.reply, std::chrono::milliseconds(10000));

    s.port = "";
    s.timeout = "";
    e = ftpEndpoint(s);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->port, 21);
    EXPECT_FALSE(e->limits.connect.has_value());
    EXPECT_EQ(e->limits.idle, std::chrono::milliseconds(60000));
    s.timeout = "0";
    EXPECT_FALSE(ftpEndpoint(s)->limits.connect.has_value());

    s.proxyName = "proxy.example";
    s.proxyPort = "";
    e = ftpEndpoint(s);
    EXPECT_EQ(e->host, "proxy.example");
    EXPECT_EQ(e->port, 0);
    s.proxyPort = "3128";
    EXPECT_EQ(ftpEndpoint(s)->port, 3128);

    for (const char *bad : {"x", "70000", "-1"}) {
        FtpSettings b;
        b.port = bad;
        EXPECT_FALSE(ftpEndpoint(b)) << bad;
    }
    FtpSettings b;
    b.timeout = "x";
    EXPECT_FALSE(ftpEndpoint(b));
}

} // namespace
