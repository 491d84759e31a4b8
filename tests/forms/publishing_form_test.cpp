// The publishing switches, intervals and timers on the real main window and data module: the big
// buttons and the enable and interval items drive TimerFTP and TimerSaveLocally; with both on,
// pictures reach a real FTP server on 127.0.0.1 and a local folder while the window runs.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "capture/capture_now.h"
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "forms/option_keys.h"
#include "platform/desktop/desktop_services.h"
#include "imaging/imager_widget.h"
#include "platform/desktop/tray_service.h"
#include "publishing/ftp_publisher.h"
#include "shell/app_paths.h"
#include "platform/http/curl_client.h"
#include "support/ftp_server_fixture.h"
#include "form_fixture.h"

namespace {

constexpr std::uint32_t kLime = 0x00FF00;
constexpr std::uint32_t kMoneyGreen = 0xC0DCC0;
constexpr std::uint32_t kGrey = 0xDDDDDD;

vq::imaging::Picture24 patterned(int width, int height)
{
    vq::imaging::Picture24 p = vq::imaging::Picture24::blank(width, height);
    for (std::size_t i = 0; i < p.bgr.size(); ++i)
        p.bgr[i] = static_cast<std::uint8_t>(i * 31u);
    return p;
}

std::uint32_t colourOf(const QWidget *button) { return button->property("colour").toUInt(); }

bool ftpTestsRequired()
{
    return qEnvironmentVariable("CI") == QLatin1String("true") || qEnvironmentVariable("REQUIRE_FTP_TESTS") == "1";
}

class PublishingForm : public FormFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pictures.isValid());
        FormFixture::SetUp();
        // The picture server may be started by the FTP interval handler: keep it on loopback and
        // its port-replaced box out of the way.
        form->HttpLoopbackOnly = true;
        form->HttpMessageBox = [](const QString &, const QString &) {};
        form->OutputPicture.publish(patterned(64, 48));
    }
    void TearDown() override
    {
        FormFixture::TearDown();
        server.stop();
    }


    // Starts the loopback FTP server; false (test skipped) without pyftpdlib.
    bool startServer(const vq::test::FtpServerOptions &options = {})
    {
        if (!vq::test::FtpServer::available()) {
            if (ftpTestsRequired())
                ADD_FAILURE() << "pyftpdlib is required (CI=true or REQUIRE_FTP_TESTS=1)";
            return false;
        }
        std::string error;
        EXPECT_TRUE(server.start(options, &error)) << error;
        return server.running();
    }
    void pointFtpAtServer(const char *password = nullptr)
    {
        using namespace vq::keys;
        set(kFtpServer, "127.0.0.1");
        set(kFtpPort, QString::number(server.port()));
        set(kFtpUsername, QString::fromStdString(server.user()));
        set(kFtpPassword, password ? QString::fromUtf8(password) : QString::fromStdString(server.password()));
        set(kFtpPassiveMode, "True");
        set(kFtpTimeout, "5");
    }
    void switchOnFtpEverySecond()
    {
        using namespace vq::keys;
        set(kFtpCaptureValue, "1");
        set(kFtpCapturePeriod, "seconds");
        change(kEnableFtp, "True");
        form->InspectorOptions->callItemChanged(kFtpCaptureValue);
    }

    QTemporaryDir pictures;
    vq::test::FtpServer server;
};

// Catches: a switch that leaves its timer running when off, starts it with the interval item off,
// or shows the wrong colour or Down state.
TEST_F(PublishingForm, EnableItemsDriveTheirTimersColoursAndButtons)
{
    using namespace vq::keys;
    struct Case {
        const char *name;
        QLatin1String enable, interval;
        const char *enableText, *intervalText;
        bool timerOn;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {"ftp on", kEnableFtp, kFtpInterval, "True", "True", true, kLime},
        {"ftp on, interval off: timer untouched, button lime", kEnableFtp, kFtpInterval, "True", "False", false, kLime},
        {"ftp off", kEnableFtp, kFtpInterval, "False", "True", false, kMoneyGreen},
        {"picture on", kEnablePicture, kPictureInterval, "True", "True", true, kLime},
        {"picture on, interval off", kEnablePicture, kPictureInterval, "True", "False", false, kLime},
        {"picture off", kEnablePicture, kPictureInterval, "False", "True", false, kMoneyGreen},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        const bool ftp = c.enable == kEnableFtp;
        vq::platform::AppTimer *timer = ftp ? module->TimerFTP : module->TimerSaveLocally;
        vq::forms::TagButton *button = ftp ? form->fcShapeBtnFtp : form->fcShapeBtnLocally;
        set(c.interval, c.intervalText);
        change(c.enable, c.enableText);
        EXPECT_EQ(timer->enabled(), c.timerOn) << c.name;
        EXPECT_EQ(colourOf(button), c.colour) << c.name;
        EXPECT_EQ(button->Down(), QLatin1String(c.enableText) == QLatin1String("True")) << c.name;
    }
}

TEST_F(PublishingForm, SwitchingOffStopsARunningTimer)
{
    using namespace vq::keys;
    change(kEnablePicture, "True");
    ASSERT_TRUE(module->TimerSaveLocally->enabled());
    change(kEnablePicture, "False");
    EXPECT_FALSE(module->TimerSaveLocally->enabled());
    EXPECT_EQ(colourOf(form->fcShapeBtnLocally), kMoneyGreen);
}

TEST_F(PublishingForm, MotionButtonFollowsItsItemOnlyWhileEnabled)
{
    using namespace vq::keys;
    struct Case {
        bool buttonEnabled;
        const char *enableText;
        std::uint32_t colour;
    } const cases[] = {{true, "True", kLime}, {true, "False", kMoneyGreen}, {false, "True", kGrey}, {false, "False", kGrey}};
    for (const Case &c : cases) {
        form->fcShapeBtnMotion->setEnabled(c.buttonEnabled);
        change(kEnableMotionDetection, c.enableText);
        EXPECT_EQ(colourOf(form->fcShapeBtnMotion), c.colour) << c.buttonEnabled << c.enableText;
        EXPECT_EQ(form->fcShapeBtnMotion->Down(), QLatin1String(c.enableText) == QLatin1String("True"));
    }
}

// Catches: an interval in the wrong unit, an overflow, or a bad value that moves the interval.
TEST_F(PublishingForm, ValueAndPeriodSetTheTimerInterval)
{
    using namespace vq::keys;
    struct Case {
        const char *value, *period;
        int expected;
    } const cases[] = {
        {"5", "minutes", 300000}, {"2", "hours", 7200000}, {"60", "seconds", 60000},
        {"9999", "hours", 2147483647}, {"7", "weeks", 2147483647 /* unchanged */}, {"0", "seconds", 0},
    };
    for (const bool ftp : {true, false}) {
        vq::platform::AppTimer *timer = ftp ? module->TimerFTP : module->TimerSaveLocally;
        const QLatin1String value = ftp ? kFtpCaptureValue : kPictureValue;
        const QLatin1String period = ftp ? kFtpCapturePeriod : kPicturePeriod;
        for (const Case &c : cases) {
            set(value, c.value);
            change(period, c.period); // the period handler runs the value handler
            EXPECT_EQ(timer->interval(), c.expected) << ftp << " " << c.value << " " << c.period;
        }
        set(value, "abc");
        errors.shown.clear();
        form->InspectorOptions->callItemChanged(value);
        EXPECT_EQ(timer->interval(), 0) << "a value that is not a number leaves the interval";
        EXPECT_EQ(errors.shown, QStringList{QStringLiteral("'abc' is not a valid integer value")});
    }
}

// Catches: a Qt timer with interval 0, which would fire on every pass of the event loop.
TEST_F(PublishingForm, IntervalZeroNeverTicks)
{
    using namespace vq::keys;
    set(kPictureTargetFolder, pictures.path());
    set(kPictureValue, "0");
    change(kEnablePicture, "True");
    form->InspectorOptions->callItemChanged(kPictureValue);
    EXPECT_TRUE(module->TimerSaveLocally->enabled());
    EXPECT_FALSE(module->TimerSaveLocally->isTicking());
    QTest::qWait(100);
    EXPECT_TRUE(QDir(pictures.path()).entryList(QDir::Files).isEmpty());
}

// Catches: a click that does not switch the option, or opens its group before start-up ended.
TEST_F(PublishingForm, ButtonClicksSwitchTheirOptionsAndOpenTheirGroups)
{
    using namespace vq::keys;
    struct Case {
        vq::forms::TagButton *TFormGhost::*button;
        QLatin1String enable, group;
    } const cases[] = {
        {&TFormGhost::fcShapeBtnFtp, kEnableFtp, kFtpUpload},
        {&TFormGhost::fcShapeBtnLocally, kEnablePicture, kPicture},
        {&TFormGhost::fcShapeBtnMotion, kEnableMotionDetection, kMotionDetection},
    };
    for (const Case &c : cases) {
        for (const bool initialized : {false, true}) {
            TearDown();
            SetUp();
            vq::forms::TagButton *button = form.get()->*c.button;
            button->setEnabled(true);
            form->Initialized = initialized;
            item(c.group).setExpanded(false);
            button->click();
            EXPECT_EQ(item(c.enable).EditText(), QStringLiteral("True")) << c.group.data();
            EXPECT_TRUE(button->Down());
            EXPECT_EQ(item(c.group).Expanded(), initialized) << c.group.data();
            button->click();
            EXPECT_EQ(item(c.enable).EditText(), QStringLiteral("False")) << c.group.data();
        }
    }
    EXPECT_FALSE(module->TimerFTP->enabled());
}

TEST_F(PublishingForm, FtpButtonStartsTheUploadTimer)
{
    form->fcShapeBtnFtp->click();
    EXPECT_TRUE(module->TimerFTP->enabled());
    EXPECT_EQ(colourOf(form->fcShapeBtnFtp), kLime);
}

// Catches: a chooser that starts in a missing folder, or fires the item's change event.
TEST_F(PublishingForm, FolderChooserStartFolderAndResult)
{
    using namespace vq::keys;
    const QString album = pictures.filePath(QStringLiteral("album"));
    ASSERT_TRUE(QDir().mkpath(album));
    const QString missing = pictures.filePath(QStringLiteral("gone"));
    const QString myPictures = QDir(folder.path()).filePath(QStringLiteral("My Pictures"));
    struct Case {
        QString itemFolder, albumFolder, start;
    } const cases[] = {
        {pictures.path(), album, pictures.path()},
        {missing, album, album},
        {missing, missing, myPictures},
        {QString(), QString(), myPictures},
    };
    int changes = 0;
    for (const QLatin1String tag : {kPictureTargetFolder, kMotionDetectionTargetFolder})
        form->InspectorOptions->registerItemChanged(tag, [&](TwwDataInspector &, TwwInspectorItem &, const QString &) {
            ++changes;
        });
    for (const Case &c : cases) {
        for (const QLatin1String tag : {kPictureTargetFolder, kMotionDetectionTargetFolder}) {
            QString started;
            form->ChooseFolder = [&](const QString &start) {
                started = start;
                return album;
            };
            form->AlbumFolderSource = [&] { return c.albumFolder; };
            set(tag, c.itemFolder);
            ASSERT_TRUE(form->InspectorOptions->callCustomDlg(tag));
            EXPECT_EQ(started, c.start) << tag.data() << " " << c.itemFolder.toStdString();
            EXPECT_EQ(item(tag).EditText(), album);
            EXPECT_EQ(item(tag).editorText(), album);
        }
    }
    EXPECT_FALSE(QDir(myPictures).exists()) << "the chooser makes no folder";
    form->ChooseFolder = [](const QString &) { return QString(); };
    set(kPictureTargetFolder, pictures.path());
    form->InspectorOptions->callCustomDlg(kPictureTargetFolder);
    EXPECT_EQ(item(kPictureTargetFolder).EditText(), pictures.path()) << "cancelled: unchanged";
    EXPECT_EQ(changes, 0);
}

// Catches: a capture-now that is not served with saving off, or leaves the 1 ms interval behind.
TEST_F(PublishingForm, LocalCaptureNowSavesOnceAndRestoresTheInterval)
{
    using namespace vq::keys;
    set(kPictureTargetFolder, pictures.path());
    set(kPictureValue, "30");
    form->InspectorOptions->callItemChanged(kPictureValue);
    ASSERT_EQ(module->TimerSaveLocally->interval(), 30000);
    vq::capture::requestCaptureNow(*module->TimerSaveLocally, form->LocalCaptureNow, form->SavedLocalInterval);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pictures.filePath(QStringLiteral("vq0001.jpg"))); }, 5000));
    EXPECT_FALSE(form->LocalCaptureNow);
    EXPECT_FALSE(form->LocalBusy);
    EXPECT_EQ(module->TimerSaveLocally->interval(), 30000);
    EXPECT_FALSE(module->TimerSaveLocally->enabled()) << "\"Enable Picture\" is off";
    EXPECT_EQ(colourOf(form->fcShapeBtnLocally), kMoneyGreen);
    EXPECT_NE(form->LastSavedPicture, nullptr);
    EXPECT_FALSE(form->MainImageFrozen);
    QImage saved(pictures.filePath(QStringLiteral("vq0001.jpg")));
    EXPECT_EQ(saved.size(), QSize(64, 48));
}

TEST_F(PublishingForm, BusyTickDoesNothing)
{
    form->LocalBusy = true;
    form->FtpBusy = true;
    module->TimerSaveLocally->setEnabled(true);
    module->TimerFTP->setEnabled(true);
    module->TimerSaveLocallyTimer(nullptr);
    module->TimerFTPTimer(nullptr);
    EXPECT_TRUE(module->TimerSaveLocally->enabled());
    EXPECT_TRUE(module->TimerFTP->enabled());
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("My Pictures"))).entryList(QDir::Files).isEmpty());
}

// Catches: a failed upload that leaves the busy flag set, so that no upload ever runs again.
TEST_F(PublishingForm, FailedConnectionEndsTheTickAndRearmsTheTimer)
{
    using namespace vq::keys;
    const auto refusing = vq::test::LoopbackSocket::refusing();
    set(kFtpServer, "127.0.0.1");
    set(kFtpPort, QString::number(refusing.port()));
    set(kFtpCaptureValue, "30");
    change(kEnableFtp, "True");
    form->InspectorOptions->callItemChanged(kFtpCaptureValue);
    vq::capture::requestCaptureNow(*module->TimerFTP, form->FtpCaptureNow, form->SavedFtpInterval);
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains(QLatin1String("FTP connection failed")); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FtpBusy; }, 5000));
    EXPECT_FALSE(form->FtpCaptureNow);
    EXPECT_EQ(module->TimerFTP->interval(), 30000);
    EXPECT_TRUE(module->TimerFTP->enabled());
    EXPECT_EQ(colourOf(form->fcShapeBtnFtp), kLime);
    // The picture reached the last-saved view before the connection was tried.
    EXPECT_TRUE(module->ActionLastSaved->isEnabled());
    auto *lastShot = qobject_cast<vq::imaging::ImagerWidget *>(form->ImageLastShot);
    ASSERT_NE(lastShot, nullptr);
    EXPECT_EQ(lastShot->workImage().size(), QSize(64, 48));
}

// With both switched on at one second, as a new user would: pictures arrive on the server and in
// the folder, numbered with the newest as number 1.
TEST_F(PublishingForm, PicturesArriveOnTheServerAndInTheFolder)
{
    using namespace vq::keys;
    if (!startServer())
        GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
    pointFtpAtServer();
    set(kPictureTargetFolder, pictures.path());
    set(kPictureValue, "1");
    change(kEnablePicture, "True");
    form->InspectorOptions->callItemChanged(kPictureValue);
    switchOnFtpEverySecond();
    form->show();

    const auto serverHas = [&](const char *name) {
        const auto names = server.files();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverHas("vq0002.jpg"); }, 20000)) << logText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(pictures.filePath(QStringLiteral("vq0002.jpg"))); }, 10000));
    form->fcShapeBtnFtp->click();
    form->fcShapeBtnLocally->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FtpBusy; }, 15000));
    EXPECT_FALSE(module->TimerFTP->enabled());
    EXPECT_FALSE(module->TimerSaveLocally->enabled());
    EXPECT_TRUE(serverHas("vq0001.jpg"));
    EXPECT_FALSE(serverHas("vq.tmp"));
    QImage uploaded;
    const std::string bytes = server.read("vq0001.jpg");
    EXPECT_TRUE(uploaded.loadFromData(reinterpret_cast<const uchar *>(bytes.data()), static_cast<int>(bytes.size())));
    EXPECT_EQ(uploaded.size(), QSize(64, 48));
    EXPECT_EQ(QImage(pictures.filePath(QStringLiteral("vq0001.jpg"))).size(), QSize(64, 48));
    // Renaming numbers not yet on the server fails and is logged; nothing else may.
    for (const char *text : {"Ftp put file failed", "FTP connection failed", "Save picture failed", "FTP error is"})
        EXPECT_FALSE(logText().contains(QLatin1String(text))) << logText().toStdString();
}

// Catches: a failed login that leaves the picture server running, or that writes "False" into
// the settings so that one network glitch switches the server off for good.
TEST_F(PublishingForm, WrongPasswordStopsThePictureServerUntilTheNextPageBuild)
{
    using namespace vq::keys;
    if (!startServer())
        GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
    const std::uint16_t httpPort = vq::testing::freeLoopbackPort();
    const std::string page = "http://127.0.0.1:" + std::to_string(httpPort) + "/";
    set(kHttpServerPort, QString::number(httpPort));
    set(kHttpTempAddress, QString::fromStdString(page));
    set(kEnableHttpServer, "True");
    form->BuildPageTemplate();
    form->InspectorOptions->callItemChanged(kEnableHttpServer);
    vq::testing::CurlClient client;
    ASSERT_EQ(client.get(page).status, 200) << logText().toStdString();
    ASSERT_TRUE(form->fcShapeBtnHttp->Down());

    pointFtpAtServer("not the password");
    switchOnFtpEverySecond();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains(QLatin1String("FTP error is: ")); }, 15000))
        << logText().toStdString();
    form->fcShapeBtnFtp->click();
    EXPECT_EQ(item(kEnableHttpServer).EditText(), QStringLiteral("True"));
    EXPECT_EQ(vq::testing::CurlClient().get(page).code, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(colourOf(form->fcShapeBtnHttp), 0xC0DCC0u);
    EXPECT_FALSE(form->fcShapeBtnHttp->Down());
    EXPECT_FALSE(logText().contains(QLatin1String("not the password")));
    EXPECT_TRUE(server.files().empty());

    form->BuildPageTemplate();
    EXPECT_EQ(vq::testing::CurlClient().get(page).status, 200) << "back with the next page build";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->FtpBusy; }, 15000));
    form->requestRealEnd();
    QFile ini(QDir(folder.path()).filePath(QStringLiteral("vq.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(ini.readAll()).contains(QLatin1String("Enable HTTP Server=True")));
}

// Catches: a shut-down that waits for a stalled transfer, or re-arms the timer afterwards.
TEST_F(PublishingForm, RealEndDuringAnUploadReturnsPromptly)
{
    using namespace vq::keys;
    vq::test::FtpServerOptions options;
    options.mode = "stall";
    if (!startServer(options))
        GTEST_SKIP() << "no pyftpdlib for /usr/bin/python3";
    // A picture large enough that its data is still being sent when the server stops reading.
    form->OutputPicture.publish(patterned(1600, 1200));
    set(kPictureFormat, "BMP");
    pointFtpAtServer();
    set(kFtpTimeout, "60");
    switchOnFtpEverySecond();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->FtpTransferring; }, 15000)) << logText().toStdString();
    ASSERT_TRUE(form->FtpBusy);

    QElapsedTimer elapsed;
    elapsed.start();
    form->requestRealEnd();
    EXPECT_LT(elapsed.elapsed(), 20000) << "bounded by the cancel, not by the 60 s time-out";
    EXPECT_EQ(loopEnds, 1);
    EXPECT_FALSE(form->FtpTransferring);
    EXPECT_FALSE(form->FtpUploader().running());
    QTest::qWait(50);
    EXPECT_FALSE(module->TimerFTP->enabled()) << "no tick end after the shut-down";
}

} // namespace
