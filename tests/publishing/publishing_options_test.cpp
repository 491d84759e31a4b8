#include "publishing/publishing_options.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace vq::publishing;

namespace {

OptionText lookup(const QHash<QString, QString> &items)
{
    return [items](QLatin1String key) { return items.value(QString(key)); };
}

TEST(PublishingOptions, FtpItemsByTheirStoredKeys)
{
    const QHash<QString, QString> items = {
        {"EnableFTP", "True"}, {"FTP Interval", "False"}, {"FTPServer", " ftp.example "},
        {"FTPUsername", "cam"}, {"FTPPassword", "pw"}, {"FTPFolder", "up"},
        {"FTPFileName", "Cam.JPG"}, {"FTPSaveLast", "7"}, {"FTP Schedule", "True"},
        {"FTP Schedule From", "22:00:00"}, {"FTP Schedule To", "6:00:00"},
        {"FTP Monday", "True"}, {"FTP Sunday", "False"}, {"FTPProxyName", "proxy"},
        {"FTPProxyPort", "3128"}, {"FTPPort", "2121"}, {"FTPPassiveMode", "True"},
        {"FTPTimeout", "5"}, {"JPEG", "BMP"}, {"Jpeg Quality", "75.9"}};
    const FtpSettings s = readFtpSettings(lookup(items));
    EXPECT_TRUE(s.enabled);
    EXPECT_FALSE(s.intervalOn);
    EXPECT_EQ(s.server, " ftp.example "); // trimmed where it is used
    EXPECT_EQ(s.saveLast, "7");
    EXPECT_TRUE(s.schedule.enabled);
    EXPECT_EQ(s.schedule.from, QTime(22, 0));
    EXPECT_EQ(s.schedule.to, QTime(6, 0));
    EXPECT_TRUE(s.schedule.days[0]);
    EXPECT_FALSE(s.schedule.days[1]); // missing item: off
    EXPECT_FALSE(s.schedule.days[6]);
    EXPECT_TRUE(s.passive);
    EXPECT_FALSE(s.jpeg);
    EXPECT_EQ(s.jpegQuality, 75);
    EXPECT_EQ(s.port, "2121");
    EXPECT_EQ(s.timeout, "5");
}

TEST(PublishingOptions, LocalItemsByTheirStoredKeys)
{
    const QHash<QString, QString> items = {
        {"Enable Picture", "True"}, {"Picture Interval", "True"},
        {"Picture Target Folder", "/data"}, {"Picture FileName", "vq.jpg"},
        {"Picture  Save Last", "3"}, {"Picture Schedule", "False"}, {"Picture Friday", "True"},
        {"JPEG", "JPEG"}, {"Jpeg Quality", "90"}};
    const LocalSettings s = readLocalSettings(lookup(items));
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.saveLast, "3");
    EXPECT_EQ(s.targetFolder, "/data");
    EXPECT_TRUE(s.schedule.days[4]);
    EXPECT_TRUE(s.jpeg);
    EXPECT_EQ(s.jpegQuality, 90);
}

} // namespace
