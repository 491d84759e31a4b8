// The main window's start-up, close handling, shut-down, page layout and apply-all order, on the
// real forms under the offscreen platform with a fake tray and error box.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <stdexcept>

#include "form_fixture.h"
#include "platform/profile/profile_file.h"

namespace {

class FormLifeCycle : public FormFixture {
protected:
    QString text(const char *tag) const { return item(tag).EditText(); }
    void setText(const char *tag, const char *value) { set(tag, QString::fromLatin1(value)); }
    QString iniPath() const { return folder.path() + QStringLiteral("/vq.ini"); }
};

TEST_F(FormLifeCycle, StartUpRunsItsStepsInOrderAndEndsInitialized)
{
    QStringList steps;
    form->startupProbe = [&](const char *step) { steps << QString::fromLatin1(step); };
    form->FormCreate(nullptr);
    const QStringList expected = {"working objects", "settings file", "charset and preview rate",
                                  "editor copies", "stored layout", "album file and title page",
                                  "time formats", "hide buttons", "window place", "addresses and drivers",
                                  "picture-server clients", "combo positions", "platform rows",
                                  "tray and first show", "always on top and hints", "page and watermark",
                                  "apply all", "viewer apply all", "connect capture", "album list",
                                  "idle timer", "initialized"};
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(form->Initialized);
    EXPECT_TRUE(module->Timer1->enabled());
    EXPECT_TRUE(module->TimerHTTPConnections->enabled());
    EXPECT_TRUE(errors.shown.isEmpty());
    EXPECT_TRUE(form->isVisible()) << "without \"Minimize on start\" the window is shown";
}

// Catches: a failing step that lets the rest of the start-up run, or shows no error.
TEST_F(FormLifeCycle, FailingStepStopsTheStartUpAndIsShownOnce)
{
    QStringList steps;
    form->startupProbe = [&](const char *step) {
        steps << QString::fromLatin1(step);
        if (steps.last() == QLatin1String("addresses and drivers"))
            throw std::runtime_error("no addresses");
    };
    form->FormCreate(nullptr);
    EXPECT_EQ(errors.shown, QStringList{QStringLiteral("no addresses")});
    EXPECT_FALSE(form->Initialized);
    EXPECT_FALSE(module->Timer1->enabled());
    EXPECT_FALSE(steps.contains(QStringLiteral("picture-server clients")));
}

TEST_F(FormLifeCycle, WindowPlaceFromTheStoredLayout)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->geometry();
    struct Case {
        const char *name;
        const char *width, *left, *top;
        int expectWidth;
        bool centredLeft, centredTop;
    };
    const Case cases[] = {
        {"all -1: centred at design size", "-1", "-1", "-1", 690, true, true},
        {"width 800 keeps the centred left", "400", "-1", "-1", 400, true, true},
        {"off every screen: centred", "-1", "50000", "40000", 690, true, true},
        {"stored place", "-1", "10", "20", 690, false, false},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        setText("FormWidth", c.width);
        setText("FormLeft", c.left);
        setText("FormTop", c.top);
        form->FormCreate(nullptr);
        EXPECT_EQ(form->width(), c.expectWidth) << c.name;
        const int centredLeft = area.left() + (area.width() - 690) / 2;
        if (c.centredLeft) {
            EXPECT_EQ(form->x(), centredLeft) << c.name;
        } else {
            EXPECT_EQ(form->x(), 10) << c.name;
        }
        if (!c.centredTop) {
            EXPECT_EQ(form->y(), 20) << c.name;
        }
    }
}

// Catches: a close request that saves or ends the program instead of minimising it while the
// tray icon offers "Exit".
TEST_F(FormLifeCycle, CloseRequestsOnlyMinimiseWhileTheTrayIconShows)
{
    tray->availableFlag = true;
    form->FormCreate(nullptr);
    ASSERT_TRUE(tray->visible());
    form->close();
    form->fcShapeBtnExitClick(nullptr);
    EXPECT_FALSE(QFile::exists(iniPath()));
    EXPECT_EQ(loopEnds, 0);
    EXPECT_EQ(tray->calls.count(QStringLiteral("minimize")), 2);
    EXPECT_TRUE(form->Minimized);
    EXPECT_FALSE(form->ComposeBusy);
}

// Catches: a close box that only minimises when no tray icon offers "Exit", leaving the program
// with no way out from the window; or one that ends the program while the icon is there.
TEST_F(FormLifeCycle, CloseBoxEndsTheProgramOnlyWithoutATrayIcon)
{
    struct Case {
        const char *name;
        bool trayHost;
        const char *iconOption;
        bool ends;
    };
    const Case cases[] = {
        {"no tray host", false, "True", true},
        {"icon switched off", true, "False", true},
        {"icon shown", true, "True", false},
    };
    const auto afresh = [this] {
        TearDown();
        QFile::remove(iniPath());
        loopEnds = 0;
        SetUp();
    };
    for (const Case &c : cases) {
        afresh();
        tray->availableFlag = c.trayHost;
        setText("Show WebCam icon in system tray", c.iconOption);
        form->FormCreate(nullptr);
        ASSERT_TRUE(form->isVisible()) << c.name;
        ASSERT_NE(form->windowHandle(), nullptr) << c.name;
        // What the window manager's close box does: a close of the platform window.
        form->windowHandle()->close();
        EXPECT_EQ(loopEnds, c.ends ? 1 : 0) << c.name;
        EXPECT_EQ(QFile::exists(iniPath()), c.ends) << c.name << ": settings saved only by the real end";
        EXPECT_EQ(form->ComposeBusy, c.ends) << c.name << ": activities stopped";
        EXPECT_EQ(tray->calls.count(QStringLiteral("minimize")), c.ends ? 0 : 1) << c.name;
    }
    // Without a tray, "_" still only minimises (to the task bar); a second close ends once.
    afresh();
    form->FormCreate(nullptr);
    form->fcShapeBtnExit->click();
    EXPECT_EQ(loopEnds, 0);
    EXPECT_FALSE(QFile::exists(iniPath()));
    EXPECT_EQ(tray->calls.count(QStringLiteral("minimize")), 1);
    EXPECT_TRUE(form->Minimized);
    form->windowHandle()->close();
    form->close();
    EXPECT_EQ(loopEnds, 1);
    EXPECT_TRUE(QFile::exists(iniPath()));
}

TEST_F(FormLifeCycle, RealEndStoresTheLayoutStopsActivitiesAndEndsTheLoop)
{
    form->FormCreate(nullptr);
    form->VideoWidth = 640;
    form->VideoHeight = 480;
    form->requestRealEnd();
    EXPECT_EQ(loopEnds, 1);
    EXPECT_EQ(text("PanelWidth"), QStringLiteral("640"));
    EXPECT_EQ(text("PanelHeight"), QStringLiteral("480"));
    EXPECT_EQ(text("FormWidth"), QString::number(form->width()));
    EXPECT_FALSE(form->SessionEnding) << "cleared before the save";
    for (bool busy : {form->ComposeBusy, form->FtpBusy, form->LocalBusy, form->MotionBusy, form->ConnectBusy,
                      form->PreviewBusy})
        EXPECT_TRUE(busy);
}

TEST_F(FormLifeCycle, TrayExitEndsTheProgramEvenWhileHidden)
{
    setText("Minimize on start", "True");
    tray->availableFlag = true;
    form->FormCreate(nullptr);
    EXPECT_FALSE(form->isVisible());
    module->ActionExit->trigger();
    EXPECT_EQ(loopEnds, 1);
    EXPECT_TRUE(form->ComposeBusy);
}

TEST_F(FormLifeCycle, ApplyAllRunsTheMainTableHandlersInTheirFixedOrder)
{
    QStringList order;
    const QStringList tags = {"Picture transperarency", "Video Window Size", "EnableFTP", "Enable HTTP Server",
                              "Enable Picture", "Enable motion detection", "Enable picture stamp",
                              "FTPCaptureValue", "Picture Value", "Transparency", "Translucent",
                              "Image Effects Embossed", "Image Effects Horizontally Flipped",
                              "Image Effects Vertically Flipped", "Image Effects Rotation",
                              "Image Effects Alpha Blend", "Image Effects Color", "Image Effects TintColor",
                              "Image Effects Contrast", "Image Effects Gray Scale", "Image Effects Inverted",
                              "Image Effects Lightness", "Image Effects Saturation", "Image Effects Sharpen",
                              "Image Effects Sponge", "Image Effects Gaussian Blur", "Image Effects Wave"};
    for (const QString &tag : tags) {
        const bool colour = tag.endsWith(QLatin1String("Color"));
        if (colour)
            ASSERT_TRUE(form->InspectorOptions->registerEditorChanged(
                tag, [&order, tag](TwwDataInspector &, TwwInspectorItem &) { order << tag; }));
        else
            ASSERT_TRUE(form->InspectorOptions->registerItemChanged(
                tag, [&order, tag](TwwDataInspector &, TwwInspectorItem &, const QString &v) {
                    EXPECT_EQ(v, QStringLiteral("0"));
                    order << tag;
                }));
    }
    setText("Enable Image Effects", "True");
    TwwInspectorItem *enable = form->InspectorOptions->FindItemByTagString(QStringLiteral("Enable Image Effects"));
    ASSERT_TRUE(form->InspectorOptions->commitFromUser(*enable, enable->PickList().items.value(1)));
    EXPECT_EQ(order, tags);
    EXPECT_FALSE(module->ActionEffects->isChecked()) << "the action follows the item after a user commit";
    order.clear();
    module->ActionEffects->setChecked(true);
    module->ActionEffectsExecute(nullptr);
    EXPECT_EQ(order, tags);
    EXPECT_TRUE(enable->IsOptionOn());
}

TEST_F(FormLifeCycle, HideButtonAndSplitterWidths)
{
    form->FormCreate(nullptr);
    form->fcPanelInspector->setFixedWidth(200);
    form->Splitter1Moved(nullptr);
    EXPECT_EQ(form->SavedInspectorWidth, 200);
    form->fcImageBtnHideClick(nullptr); // hide
    EXPECT_EQ(form->fcPanelInspector->width(), 1);
    EXPECT_TRUE(form->fcImageBtnHide->Down());
    EXPECT_EQ(form->fcImageBtnHide->hint(), QStringLiteral("Restore Options F8"));
    form->fcImageBtnHideClick(nullptr); // restore
    EXPECT_EQ(form->fcPanelInspector->width(), 200);
    EXPECT_EQ(form->fcImageBtnHide->hint(), QStringLiteral("Hide Options F8"));

    // A splitter dragged to 1 is not "hidden"; F8 then still brings a usable panel back.
    form->fcPanelInspector->setFixedWidth(1);
    form->Splitter1Moved(nullptr);
    EXPECT_EQ(form->fcImageBtnHide->Tag, 0);
    form->fcImageBtnHideClick(nullptr);
    form->fcImageBtnHideClick(nullptr);
    EXPECT_EQ(form->fcPanelInspector->width(), 200);
}

TEST_F(FormLifeCycle, ExpandButtonTogglesEveryVisibleRowAndOpenGroupAlwaysCollapsesFirst)
{
    form->FormCreate(nullptr);
    TwwDataInspector &opts = *form->InspectorOptions;
    const auto expandedRoots = [&] {
        int n = 0;
        for (int i = 0; i < opts.topLevelCount(); ++i)
            n += opts.topLevelItem(i)->Visible() && opts.topLevelItem(i)->Expanded();
        return n;
    };
    form->fcImageBtnExpand->Tag = 0;
    form->fcImageBtnExpandClick(nullptr);
    EXPECT_GT(expandedRoots(), 5);
    EXPECT_EQ(form->fcImageBtnExpand->hint(), QStringLiteral("Collapse Options F9"));
    form->openGroup(opts, QStringLiteral("FTP Upload"));
    EXPECT_EQ(expandedRoots(), 1);
    EXPECT_TRUE(opts.FindItemByTagString(QStringLiteral("FTP Upload"))->Expanded());
    EXPECT_EQ(form->fcImageBtnExpand->Tag, 0);
    EXPECT_FALSE(opts.FindItemByTagString(QStringLiteral("Misc"))->Expanded() &&
                 opts.FindItemByTagString(QStringLiteral("PanelWidth"))->Expanded())
        << "hidden rows are left alone";
}

TEST_F(FormLifeCycle, TitleButtonsSwitchPages)
{
    form->FormCreate(nullptr);
    form->fcButtonGroupTitlefcShapeBtnImage->click();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetImage);
    form->fcButtonGroupTitlefcShapeBtnWebCam->click();
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetWebCam);
    form->ImageMainDblClick(nullptr);
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheetAlbum);
    EXPECT_TRUE(form->fcButtonGroupTitlefcShapeBtnAlbum->isChecked());
}

} // namespace

namespace {

QString iniText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST_F(FormLifeCycle, FirstRealEndCreatesTheSettingsFileWithEveryItem)
{
    form->FormCreate(nullptr);
    form->fcShapeBtnExitClick(nullptr);
    EXPECT_FALSE(QFile::exists(iniPath())) << "minimising writes nothing";
    form->requestRealEnd();
    const QString ini = iniText(iniPath());
    ASSERT_FALSE(ini.isEmpty());
    EXPECT_TRUE(ini.startsWith(QStringLiteral("[Image]")));
    for (const char *key : {"FormWidth=", "PanelWidth=", "TitleActiveButton=", "EnableFTP=", "Jpeg Quality=",
                            "Misc -Expanded=false"})
        EXPECT_TRUE(ini.contains(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(ini.endsWith(QStringLiteral("\r\n")));
}

// Catches: settings read from the current folder instead of the program's own.
TEST_F(FormLifeCycle, SettingsComeFromTheProgramFolderWhateverTheCurrentFolder)
{
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Options]\r\nVideo Window Size=640 x 480\r\nPanelWidth=640\r\nPanelHeight=480\r\nJpeg Quality=abc\r\n"
              "FTPUsername=cam\r\n");
    ini.close();
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    form->FormCreate(nullptr);
    QDir::setCurrent(before);
    EXPECT_EQ(form->VideoWidth, 640);
    EXPECT_EQ(form->VideoHeight, 480);
    EXPECT_EQ(text("FTPUsername"), QStringLiteral("cam"));
    EXPECT_TRUE(form->Initialized) << "a bad stored value must not stop the start-up";
    EXPECT_TRUE(module->Timer1->enabled());
    EXPECT_TRUE(iniText(folder.path() + QStringLiteral("/vq.log")).contains(QStringLiteral("Invalid option value: Jpeg Quality")));
}

TEST_F(FormLifeCycle, SessionCommitSavesAndTheProgramGoesOn)
{
    form->FormCreate(nullptr);
    form->commitSessionData();
    EXPECT_TRUE(QFile::exists(iniPath()));
    EXPECT_EQ(loopEnds, 0);
    EXPECT_FALSE(form->ComposeBusy);
    EXPECT_TRUE(form->Initialized);
}

} // namespace

namespace {
// Catches: a size chosen in the option table that never reaches the picture.
TEST_F(FormLifeCycle, VideoWindowSizeChosenInTheTableResizesThePicture)
{
    form->FormCreate(nullptr);
    TwwInspectorItem *size = form->InspectorOptions->FindItemByTagString(QStringLiteral("Video Window Size"));
    ASSERT_NE(size, nullptr);
    form->InspectorOptions->commitFromUser(*size, QStringLiteral("640 x 480"));
    EXPECT_EQ(form->VideoWidth, 640);
    EXPECT_EQ(form->VideoHeight, 480);
    EXPECT_EQ(form->fcPanel1->width(), 640);
}
} // namespace

namespace {
// Catches: a settings file the start-up could not read replaced by defaults at the end.
TEST_F(FormLifeCycle, SettingsFileOverTheCapSurvivesARunByteForByte)
{
    QByteArray big = "[Options]\r\nFTPUsername=mine\r\nForeign Key=kept\r\n";
    big += QByteArray(int(vq::profile::ProfileFile::kMaxFileSize), ';');
    {
        QFile ini(iniPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ASSERT_EQ(ini.write(big), big.size());
    }
    form->FormCreate(nullptr);
    EXPECT_TRUE(form->Initialized);
    form->requestRealEnd();
    QFile ini(iniPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll() == big) << "the file must be left as it was";
    const QString log = iniText(folder.path() + QStringLiteral("/vq.log"));
    EXPECT_EQ(log.count(QStringLiteral("Settings file not read: ")), 1) << log.toStdString();
    EXPECT_EQ(log.count(QStringLiteral("Save settings failed")), 1) << log.toStdString();
}
} // namespace

#include <QEventLoop>
#include <QTimer>

#include <csignal>

#include "shell/signal_bridge.h"

namespace {

int exitLines(const QString &log)
{
    // The exit marker is a time stamp and two blanks on a line of their own, then an empty line.
    return int(log.count(QRegularExpression(QStringLiteral("^\\S+ \\S+  \\r\\n\\r\\n"),
                                            QRegularExpression::MultilineOption)));
}

// Catches: SIGTERM inside a message box of the start-up runs the shut-down, and the start-up
// then carries on (the window back, timers and capture started after everything was stopped).
TEST_F(FormLifeCycle, RealEndInsideAStartUpWaitStopsTheStartUp)
{
    vq::shell::SignalBridge bridge;
    ASSERT_TRUE(bridge.isInstalled());
    QEventLoop box; // stands for the message box's own loop
    QObject::connect(&bridge, &vq::shell::SignalBridge::endRequested, form.get(), [&] {
        form->requestRealEnd();
        box.quit();
    });
    QStringList steps;
    form->startupProbe = [&](const char *step) {
        steps << QString::fromLatin1(step);
        if (steps.last() == QLatin1String("apply all")) {
            std::raise(SIGTERM);
            QTimer::singleShot(5000, &box, &QEventLoop::quit); // bound only
            box.exec();
        }
    };
    form->FormCreate(nullptr);
    EXPECT_EQ(loopEnds, 1);
    EXPECT_TRUE(form->lifeCycle.shutDownDone());
    EXPECT_EQ(steps.last(), QStringLiteral("apply all")) << "no step may start after the shut-down";
    EXPECT_FALSE(form->Initialized);
    EXPECT_FALSE(module->Timer1->enabled());
    EXPECT_TRUE(QFile::exists(iniPath()));
    EXPECT_EQ(exitLines(iniText(folder.path() + QStringLiteral("/vq.log"))), 1);
}

// Catches: SIGHUP and SIGTERM together at logout running the shut-down twice.
TEST_F(FormLifeCycle, SecondRealEndDoesNotRunTheShutDownAgain)
{
    form->FormCreate(nullptr);
    vq::shell::SignalBridge bridge;
    int ends = 0;
    QObject::connect(&bridge, &vq::shell::SignalBridge::endRequested, form.get(), [&] {
        ++ends;
        form->requestRealEnd();
    });
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    for (int i = 0; i < 100 && ends < 2; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(ends, 2);
    module->ActionExit->trigger();
    EXPECT_EQ(loopEnds, 1);
    EXPECT_EQ(exitLines(iniText(folder.path() + QStringLiteral("/vq.log"))), 1);
}

} // namespace

namespace {
void writeIni(const QString &path, const QByteArray &options)
{
    QFile ini(path);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Options]\r\n" + options);
}

// Catches: stored sizes applied without bounds (a 32767-pixel window holding gigabytes, an
// options panel that pushes the video area out of reach and comes back with F8).
TEST_F(FormLifeCycle, StoredSizesAreHeldToTheScreenAndTheWindow)
{
    writeIni(iniPath(), "FormWidth=99999999\r\nFormHeight=2147483647\r\nFormLeft=2147483647\r\n"
                        "PanelInspectorWidth=99999\r\nSplitterLeft=99999\r\n");
    form->FormCreate(nullptr);
    ASSERT_TRUE(form->Initialized);
    QRect largest;
    for (QScreen *s : QGuiApplication::screens())
        largest = largest.united(QRect(QPoint(0, 0), s->availableGeometry().size()));
    EXPECT_LE(form->width(), largest.width());
    EXPECT_LE(form->height(), largest.height());
    bool inside = false;
    for (QScreen *s : QGuiApplication::screens())
        inside = inside || s->availableGeometry().contains(QRect(form->pos(), form->size()));
    EXPECT_TRUE(inside) << "a window cut down to the screen lies on it whole";
    const int room = form->width() - form->Splitter1->width();
    EXPECT_LE(form->fcPanelInspector->width(), room);
    form->fcImageBtnHideClick(nullptr);
    form->fcImageBtnHideClick(nullptr);
    EXPECT_LE(form->fcPanelInspector->width(), room) << "F8 brings back a width that fits";
    form->requestRealEnd();
    EXPECT_LE(text("FormWidth").toInt(), largest.width()) << "the held size is what is saved";
}

TEST_F(FormLifeCycle, MiscTextsThatAreNoNumbersFallBackAndAreLogged)
{
    writeIni(iniPath(), "PanelWidth=wide\r\nPanelHeight=99999\r\nFormWidth=big\r\nTitleActiveButton=\r\n");
    form->FormCreate(nullptr);
    EXPECT_TRUE(form->Initialized);
    EXPECT_EQ(form->VideoWidth, 320);
    EXPECT_EQ(form->VideoHeight, 240);
    EXPECT_EQ(text("PanelWidth"), QStringLiteral("320"));
    const QString log = iniText(folder.path() + QStringLiteral("/vq.log"));
    for (const char *tag : {"PanelWidth", "PanelHeight", "FormWidth", "TitleActiveButton"})
        EXPECT_EQ(log.count(QStringLiteral("Invalid option value: ") + QString::fromLatin1(tag) + QStringLiteral("\r\n")), 1)
            << tag << "\n" << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("wide")));
}
} // namespace
