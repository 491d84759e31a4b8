// Preferences and the About page on the real forms, with fake window effects, file chooser and
// desktop.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "form_fixture.h"
#include "shell/preferences.h"

namespace {

class PreferencesFixture : public FormFixture {
protected:
    void commit(const char *tag, const QString &text) { form->InspectorOptions->commitFromUser(item(tag), text); }
};

TEST(PreferenceRules, TranslucencyAlphaAndPictureExtensions)
{
    const std::pair<double, int> alphas[] = {{20, 204}, {50, 127}, {95, 12}, {1, 252}, {20.9, 204}};
    for (const auto &[percent, alpha] : alphas)
        EXPECT_EQ(vq::shell::translucencyAlpha(percent), alpha) << percent;
    struct Case { const char *name; bool jpeg; const char *result; };
    const Case names[] = {{"vq.jpg", false, "vq.bmp"}, {"vq.bmp", true, "vq.jpg"},
                          {"cam.2003.jpg", false, "cam.2003.bmp"}, {"noext", false, "noext"}};
    for (const Case &c : names)
        EXPECT_EQ(vq::shell::withPictureExtension(QString::fromLatin1(c.name), c.jpeg), QString::fromLatin1(c.result));
}

TEST_F(PreferencesFixture, AlwaysOnTopActivatesOnlyWhenSwitchedOn)
{
    form->FormCreate(nullptr);
    effects.calls.clear();
    commit("Always on top", QStringLiteral("True"));
    commit("Always on top", QStringLiteral("False"));
    EXPECT_EQ(effects.calls, (QStringList{QStringLiteral("topmost on activate"), QStringLiteral("topmost off")}));
}

// Catches: a value change applied while translucency is off, or the current value not applied
// when it is switched on.
TEST_F(PreferencesFixture, TranslucencyValueWaitsForTheSwitch)
{
    form->FormCreate(nullptr);
    effects.calls.clear();
    TwwInspectorItem &value = item("Transparency value");
    form->InspectorOptions->commitFromUser(value, QStringLiteral("95"));
    EXPECT_TRUE(effects.calls.isEmpty());
    commit("Translucent", QStringLiteral("True"));
    EXPECT_EQ(effects.alpha, 12);
    commit("Translucent", QStringLiteral("False"));
    EXPECT_EQ(effects.alpha, 255);
}

TEST_F(PreferencesFixture, PictureFormatRenamesBothFilesAndShowsTheQualityRow)
{
    form->FormCreate(nullptr);
    commit("JPEG", QStringLiteral("BMP"));
    EXPECT_EQ(item("FTPFileName").EditText(), QStringLiteral("vq.bmp"));
    EXPECT_EQ(item("Picture FileName").EditText().right(4), QStringLiteral(".bmp"));
    EXPECT_FALSE(item("Jpeg Quality").Visible());
    commit("JPEG", QStringLiteral("JPEG"));
    EXPECT_EQ(item("FTPFileName").EditText(), QStringLiteral("vq.jpg"));
    EXPECT_TRUE(item("Jpeg Quality").Visible());
}

TEST_F(PreferencesFixture, RowsTheWindowSystemCannotApplyAreHidden)
{
    effects.opacity = false;
    effects.seeThrough = false;
    form->FormCreate(nullptr);
    EXPECT_FALSE(item("Translucent").Visible());
    EXPECT_FALSE(item("Transparency").Visible());
}

TEST_F(PreferencesFixture, SeeThroughKeepsThePictureAndButtonsSolidOnTheWebCamPageOnly)
{
    form->FormCreate(nullptr);
    form->show();
    commit("Transparency", QStringLiteral("True"));
    ASSERT_EQ(effects.calls.last(), QStringLiteral("see-through"));
    const QPoint button = form->fcGroupBoxButtons->mapTo(form.get(), QPoint(5, 5));
    const QPoint holeCorner = form->fcPanelVideo->mapTo(form.get(), QPoint(2, form->fcPanelVideo->height() - 2));
    EXPECT_TRUE(effects.region.contains(button));
    EXPECT_FALSE(effects.region.contains(holeCorner));
    EXPECT_TRUE(effects.region.contains(form->fcPanelTitle->mapTo(form.get(), QPoint(3, 3))));
    form->fcButtonGroupTitlefcShapeBtnImage->click();
    EXPECT_EQ(effects.calls.last(), QStringLiteral("solid"));
}

TEST_F(PreferencesFixture, StoredCharsetAppliesFromTheStart)
{
    item("Charset").setEditText(QStringLiteral("Greek"));
    form->FormCreate(nullptr);
    EXPECT_EQ(form->CharsetValue, 161);
    form->InspectorOptions->commitFromUser(item("Charset"), QStringLiteral("Unknown"));
    EXPECT_EQ(form->CharsetValue, 0);
}

TEST_F(PreferencesFixture, LogFileChooserCreatesTheDefaultLogAndStoresTheChoice)
{
    form->FormCreate(nullptr);
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    const QString log = folder.path() + QStringLiteral("/vq.log");
    QFile::remove(log);
    files.answer.reset();
    form->InspectorOptions->callCustomDlg(QStringLiteral("Log File"));
    EXPECT_TRUE(QFile::exists(log)) << "an empty log is made so the dialog can show it";
    EXPECT_EQ(item("Log File").EditText(), QStringLiteral("vq.log")) << "cancel changes nothing";
    EXPECT_TRUE(desktop.opened.isEmpty());
    ASSERT_EQ(files.asked.size(), 1);
    EXPECT_TRUE(files.asked[0].startsWith(folder.path() + QLatin1Char('|')));

    files.answer = log;
    form->InspectorOptions->callCustomDlg(QStringLiteral("Log File"));
    EXPECT_EQ(item("Log File").EditText(), QFileInfo(log).absoluteFilePath());
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QFileInfo(log).absoluteFilePath()));
    EXPECT_EQ(QDir::currentPath(), QDir(elsewhere.path()).canonicalPath());
    QDir::setCurrent(before);
}

// Catches: the dialog filled with a stale "vq.log", so Open switches the log back unasked.
TEST_F(PreferencesFixture, LogFileChooserStartsFromTheStoredLog)
{
    const QString mine = folder.path() + QStringLiteral("/mine.log");
    {
        QFile ini(folder.path() + QStringLiteral("/vq.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[Options]\r\nLog File=" + mine + "\r\n").toUtf8());
    }
    form->FormCreate(nullptr);
    ASSERT_EQ(item("Log File").EditText(), mine);
    files.answer = mine; // Open pressed on what the dialog offered
    form->InspectorOptions->callCustomDlg(QStringLiteral("Log File"));
    ASSERT_EQ(files.asked.size(), 1);
    EXPECT_EQ(files.asked[0].section(QLatin1Char('|'), 1, 1), mine);
    EXPECT_EQ(item("Log File").EditText(), mine);
    EXPECT_TRUE(QFile::exists(mine)) << "the stored log is made empty so the dialog can show it";
}

TEST_F(PreferencesFixture, AboutPageLinksOpenFixedAddressesAndLightUp)
{
    form->FormCreate(nullptr);
    EXPECT_EQ(form->fcLabelBuildAbout->text(), QStringLiteral("Jun 20 2003"));
    form->fcLabelSupportClick(nullptr);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0].scheme(), QStringLiteral("mailto"));
    form->fcLabelWebSiteMouseEnter(form->fcLabelInfo);
    EXPECT_TRUE(form->fcLabelInfo->styleSheet().contains(QStringLiteral("#0000FF")));
    form->fcLabelWebSiteMouseLeave(form->fcLabelInfo);
    EXPECT_TRUE(form->fcLabelInfo->styleSheet().contains(QStringLiteral("#000000")));
}

} // namespace
