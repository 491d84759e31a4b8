#include "shell/option_settings.h"

#include "shell/app_paths.h"
#include "shell/error_log.h"
#include "shell/option_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using vq::profile::ProfileFile;
using vq::shell::EditorKind;
using vq::shell::ItemInit;

namespace {

// Two small tables shaped like the program's: root groups, a value-less sub-group, check, spin,
// time, colour and text items, a hidden group, and "Wave Ratio" in both tables.
class OptionSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        TwwInspectorItem *prefs = group(main, nullptr, "Preferences");
        add(main, prefs, "Show Hints", "True", EditorKind::Check);
        TwwInspectorItem *quality = add(main, prefs, "Picture Quality", "", EditorKind::None, true);
        add(main, quality, "Jpeg Quality", "90", EditorKind::Spin);
        TwwInspectorItem *history = add(main, prefs, "Error history", "True", EditorKind::Check, true);
        add(main, history, "Log File", "vq.log", EditorKind::Chooser);
        add(main, history, "Max file size", "128", EditorKind::Spin, true);
        add(main, prefs, "FTPFolder", "/", EditorKind::Text);
        add(main, prefs, "FTP Schedule From", "9:00:00", EditorKind::Time);
        add(main, prefs, "Color Text Stamp", "White", EditorKind::Colour);
        add(main, prefs, "Text/Text", "Varnolt WebCam", EditorKind::Text);
        TwwInspectorItem *effects = group(main, nullptr, "Image Effects");
        add(main, effects, "Wave Ratio", "5", EditorKind::Spin);
        TwwInspectorItem *misc = group(main, nullptr, "Misc");
        misc->setVisible(false);
        add(main, misc, "PanelWidth", "320", EditorKind::None, true);
        add(main, misc, "AlbumPathName", "", EditorKind::None);

        TwwInspectorItem *viewerRoot = group(viewer, nullptr, "Image Effects");
        viewerRoot->setExpanded(true);
        add(viewer, viewerRoot, "Wave Ratio", "5", EditorKind::Spin);
    }

    static TwwInspectorItem *add(TwwDataInspector &table, TwwInspectorItem *parent, const char *tag, const char *text,
                                 EditorKind kind, bool expanded = false)
    {
        ItemInit init;
        init.caption = init.tagString = QString::fromUtf8(tag);
        init.text = QString::fromUtf8(text);
        init.editor.kind = kind;
        if (kind == EditorKind::Check)
            init.pickList = {{QStringLiteral("True"), QStringLiteral("False")}, true};
        if (kind == EditorKind::Spin) {
            init.editor.value = init.text.toDouble();
            init.editor.maxValue = 1000;
        }
        init.expanded = expanded;
        return table.addItem(parent, init);
    }
    static TwwInspectorItem *group(TwwDataInspector &table, TwwInspectorItem *parent, const char *tag)
    {
        ItemInit init;
        init.caption = init.tagString = QString::fromUtf8(tag);
        init.tag = -1;
        init.disableDefaultEditor = true;
        init.readOnly = true;
        return table.addItem(parent, init);
    }

    QString path() const { return dir_.filePath(QStringLiteral("vq.ini")); }
    QByteArray fileBytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void putFile(const QByteArray &bytes) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QStringList load(const QByteArray &bytes)
    {
        putFile(bytes);
        const vq::shell::SettingsRead result = vq::shell::readSettingsFile(main, viewer, path());
        EXPECT_TRUE(result.read);
        return result.read ? result.lines : QStringList{QStringLiteral("<not loaded>")};
    }
    bool save()
    {
        return vq::shell::writeSettingsFile(main, viewer, path(), [this](const QString &line) { logged << line; });
    }
    QString text(const TwwDataInspector &table, const char *tag) const
    {
        return table.FindItemByTagString(QString::fromUtf8(tag))->EditText();
    }
    TwwInspectorItem &item(TwwDataInspector &table, const char *tag)
    {
        return *table.FindItemByTagString(QString::fromUtf8(tag));
    }

    QTemporaryDir dir_;
    TwwDataInspector main{QStringLiteral("InspectorOptions")};
    TwwDataInspector viewer{QStringLiteral("InspectorImageEffects")};
    QStringList logged;
};

TEST_F(OptionSettingsTest, NewFileHasImageThenOptionsInTreeOrder)
{
    ASSERT_TRUE(save());
    EXPECT_EQ(fileBytes(), "[Image]\r\n"
                           "Image Effects -Expanded=true\r\n"
                           "Wave Ratio=5\r\n"
                           "Wave Ratio -Expanded=false\r\n"
                           "[Options]\r\n"
                           "Preferences -Expanded=false\r\n"
                           "Show Hints=True\r\n"
                           "Show Hints -Expanded=false\r\n"
                           "Picture Quality -Expanded=true\r\n"
                           "Jpeg Quality=90\r\n"
                           "Jpeg Quality -Expanded=false\r\n"
                           "Error history=True\r\n"
                           "Error history -Expanded=true\r\n"
                           "Log File=vq.log\r\n"
                           "Log File -Expanded=false\r\n"
                           "Max file size=128\r\n"
                           "Max file size -Expanded=true\r\n"
                           "FTPFolder=/\r\n"
                           "FTPFolder -Expanded=false\r\n"
                           "FTP Schedule From=9:00:00\r\n"
                           "FTP Schedule From -Expanded=false\r\n"
                           "Color Text Stamp=White\r\n"
                           "Color Text Stamp -Expanded=false\r\n"
                           "Text/Text=Varnolt WebCam\r\n"
                           "Text/Text -Expanded=false\r\n"
                           "Image Effects -Expanded=false\r\n"
                           "Wave Ratio=5\r\n"
                           "Wave Ratio -Expanded=false\r\n"
                           // Hidden items store "false" whatever their own flag says.
                           "Misc -Expanded=false\r\n"
                           "PanelWidth=320\r\n"
                           "PanelWidth -Expanded=true\r\n"
                           "AlbumPathName=\r\n"
                           "AlbumPathName -Expanded=false\r\n");
    EXPECT_TRUE(logged.isEmpty());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(OptionSettingsTest, HiddenItemStoresFalse)
{
    TwwInspectorItem &misc = item(main, "Misc");
    misc.setExpanded(true);
    item(main, "PanelWidth").setVisible(false);
    ASSERT_TRUE(save());
    ProfileFile profile;
    ASSERT_TRUE(profile.load(path()));
    EXPECT_EQ(profile.get(QStringLiteral("Options"), QStringLiteral("Misc -Expanded")), "false");
    EXPECT_EQ(profile.get(QStringLiteral("Options"), QStringLiteral("PanelWidth -Expanded")), "false");
}

TEST_F(OptionSettingsTest, KeysMatchInAnyCaseButExpandedNeedsLowerTrue)
{
    const QStringList invalid = load("[options]\r\n"
                                     "show hints=False\r\n"
                                     "PREFERENCES -EXPANDED=true\r\n"
                                     "Error history -Expanded=True\r\n"
                                     "Show Hints -Expanded=TRUE\r\n");
    EXPECT_TRUE(invalid.isEmpty());
    EXPECT_EQ(text(main, "Show Hints"), "False");
    EXPECT_TRUE(item(main, "Preferences").Expanded());
    EXPECT_FALSE(item(main, "Error history").Expanded()) << "\"True\" collapses";
    EXPECT_FALSE(item(main, "Show Hints").Expanded());
    // Missing expanded keys collapse; missing values keep the current text.
    EXPECT_FALSE(item(main, "Max file size").Expanded());
    EXPECT_FALSE(item(viewer, "Image Effects").Expanded());
    EXPECT_EQ(text(main, "FTPFolder"), "/");
}

TEST_F(OptionSettingsTest, EachTableHasItsOwnSection)
{
    load("[Image]\r\nWave Ratio=7\r\n[Options]\r\nWave Ratio=3\r\n");
    EXPECT_EQ(text(viewer, "Wave Ratio"), "7");
    EXPECT_EQ(item(viewer, "Wave Ratio").spinValue(), 7.0);
    EXPECT_EQ(text(main, "Wave Ratio"), "3");
    EXPECT_EQ(item(main, "Wave Ratio").spinValue(), 3.0);
}

TEST_F(OptionSettingsTest, WindowsFileReadsTheSameAsLinuxFile)
{
    const QByteArray windows = "[Image]\r\nWave Ratio=8\r\nImage Effects -Expanded=true\r\n"
                               "[Options]\r\nJpeg Quality=75\r\nFTPFolder=/cam\r\nPicture Quality -Expanded=true\r\n"
                               "Text/Text=Hall\xe9\r\n";
    auto snapshot = [this] {
        QStringList out;
        for (const TwwDataInspector *table : {&viewer, &main}) {
            for (const TwwInspectorItem *i : table->allItems())
                out << i->TagString() + u'=' + i->EditText() + (i->Expanded() ? u'+' : u'-')
                        + QString::number(i->spinValue());
        }
        return out;
    };
    load(windows);
    const QStringList fromWindows = snapshot();
    EXPECT_EQ(text(main, "Text/Text"), QString::fromUtf8("Hall\xc3\xa9"));
    EXPECT_EQ(item(main, "Jpeg Quality").spinValue(), 75.0);
    load(QByteArray(windows).replace("\r\n", "\n"));
    EXPECT_EQ(snapshot(), fromWindows);
}

TEST_F(OptionSettingsTest, UnknownSectionsAndKeysSurviveASave)
{
    putFile("[Window]\r\nLeft=10\r\n[Options]\r\nRetired Option=keep me\r\nshow hints=False\r\n");
    ASSERT_TRUE(save());
    ProfileFile profile;
    ASSERT_TRUE(profile.load(path()));
    EXPECT_EQ(profile.get(QStringLiteral("Window"), QStringLiteral("Left")), "10");
    EXPECT_EQ(profile.get(QStringLiteral("Options"), QStringLiteral("Retired Option")), "keep me");
    EXPECT_EQ(profile.get(QStringLiteral("Options"), QStringLiteral("Show Hints")), "True");
    EXPECT_TRUE(fileBytes().startsWith("[Window]\r\nLeft=10\r\n[Options]\r\nRetired Option=keep me\r\n"
                                       "Show Hints=True\r\n"));
}

TEST_F(OptionSettingsTest, TextsSurviveTheRoundTrip)
{
    const QString values[] = {QString(300, u'c'), QStringLiteral("  leading blanks"),
                              QStringLiteral("\"quoted\""), QStringLiteral("'single'"), QString()};
    for (const QString &value : values) {
        item(main, "Text/Text").setEditText(value);
        item(main, "FTPFolder").setEditText(QString());
        ASSERT_TRUE(save());
        item(main, "Text/Text").setEditText(QStringLiteral("changed"));
        item(main, "FTPFolder").setEditText(QStringLiteral("changed"));
        EXPECT_TRUE(vq::shell::readSettingsFile(main, viewer, path()).read);
        EXPECT_EQ(text(main, "Text/Text"), value);
        // A cleared option stays cleared.
        EXPECT_EQ(text(main, "FTPFolder"), "");
    }
    EXPECT_TRUE(fileBytes().contains("\r\nFTPFolder=\r\n"));
}

TEST_F(OptionSettingsTest, LineBreakInACaptionCannotAddKeys)
{
    item(main, "Text/Text").setEditText(QStringLiteral("a\r\nJpeg Quality=1\r\n[Image]\r\nWave Ratio=1"));
    ASSERT_TRUE(save());
    load(fileBytes());
    EXPECT_EQ(text(main, "Jpeg Quality"), "90");
    EXPECT_EQ(text(viewer, "Wave Ratio"), "5");
    EXPECT_EQ(text(main, "Text/Text"), "a  Jpeg Quality=1  [Image]  Wave Ratio=1");
}

TEST_F(OptionSettingsTest, ValueThatDoesNotConvertKeepsTheDefault)
{
    const QStringList invalid = load("[Image]\r\nWave Ratio=lots\r\n"
                                     "[Options]\r\n"
                                     "Jpeg Quality=ninety\r\n"
                                     "FTP Schedule From=25:99\r\n"
                                     "Color Text Stamp=Plaid\r\n"
                                     "Max file size=\r\n"
                                     "Show Hints=False\r\n"
                                     "Wave Ratio=12\r\n");
    EXPECT_EQ(invalid, (QStringList{QStringLiteral("Invalid option value: Wave Ratio"),
                                    QStringLiteral("Invalid option value: Jpeg Quality"),
                                    QStringLiteral("Invalid option value: Max file size"),
                                    QStringLiteral("Invalid option value: FTP Schedule From"),
                                    QStringLiteral("Invalid option value: Color Text Stamp")}));
    EXPECT_EQ(text(viewer, "Wave Ratio"), "5");
    EXPECT_EQ(item(viewer, "Wave Ratio").spinValue(), 5.0);
    EXPECT_EQ(text(main, "Jpeg Quality"), "90");
    EXPECT_EQ(item(main, "Jpeg Quality").spinValue(), 90.0);
    EXPECT_EQ(text(main, "FTP Schedule From"), "9:00:00");
    EXPECT_EQ(text(main, "Color Text Stamp"), "White");
    EXPECT_EQ(text(main, "Max file size"), "128");
    // Loading went on past the bad lines.
    EXPECT_EQ(text(main, "Show Hints"), "False");
    EXPECT_EQ(text(main, "Wave Ratio"), "12");
}

// Catches: an empty upload or save number, or an empty FTP time-out, replaced by the default
// at load, so "no numbering" and "no time-out" could never be reached.
TEST_F(OptionSettingsTest, EmptyNumbersThatMeanSomethingSurviveTheLoad)
{
    TwwInspectorItem *publishing = group(main, nullptr, "FTP Upload");
    add(main, publishing, "FTPSaveLast", "5", EditorKind::Spin);
    add(main, publishing, "FTPTimeout", "10", EditorKind::Spin);
    add(main, publishing, "Picture  Save Last", "5", EditorKind::Spin);
    const QStringList invalid = load("[Options]\r\nFTPSaveLast=\r\nFTPTimeout=\r\nPicture  Save Last=\r\n");
    EXPECT_TRUE(invalid.isEmpty()) << invalid.join(QLatin1Char(',')).toStdString();
    // Other numbers still keep their default.
    EXPECT_EQ(load("[Options]\r\nJpeg Quality=\r\n"), QStringList{QStringLiteral("Invalid option value: Jpeg Quality")});
    for (const char *tag : {"FTPSaveLast", "FTPTimeout", "Picture  Save Last"}) {
        EXPECT_EQ(text(main, tag), "") << tag;
        ASSERT_TRUE(save());
        EXPECT_TRUE(fileBytes().contains(QByteArray("\r\n") + tag + "=\r\n")) << tag;
    }
}

TEST_F(OptionSettingsTest, InvalidValueLinesGoToTheLoadedLog)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    vq::shell::AppPaths::setProgramFolderForTesting(program.path());
    // The log file is named after the bad line: the lines are written once loading is done.
    const QStringList invalid = load("[Options]\r\nJpeg Quality=9O\r\nLog File=startup.log\r\n");
    const vq::shell::ErrorLog log = vq::shell::ErrorLog::forOptions(main);
    for (const QString &line : invalid)
        log.write(line);
    vq::shell::AppPaths::setProgramFolderForTesting({});

    QFile file(program.filePath(QStringLiteral("startup.log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_EQ(content.count('\n'), 1);
    EXPECT_TRUE(content.endsWith("  Invalid option value: Jpeg Quality\r\n")) << content.toStdString();
    EXPECT_FALSE(content.contains("9O"));
}

TEST_F(OptionSettingsTest, MissingFileLeavesTheDefaults)
{
    const vq::shell::SettingsRead result = vq::shell::readSettingsFile(main, viewer, path());
    EXPECT_FALSE(result.found);
    EXPECT_FALSE(result.read);
    EXPECT_TRUE(result.lines.isEmpty()) << "a missing file is the usual first start, not a fault";
    EXPECT_EQ(text(main, "Jpeg Quality"), "90");
    EXPECT_TRUE(item(main, "Error history").Expanded());
}

TEST_F(OptionSettingsTest, FailedSaveIsLoggedAndKeepsTheOldFile)
{
    putFile("[Options]\r\nShow Hints=False\r\n");
    // A folder that is a regular file: fails even for root.
    const QString blocked = dir_.filePath(QStringLiteral("vq.ini/vq.ini"));
    EXPECT_FALSE(vq::shell::writeSettingsFile(main, viewer, blocked, [this](const QString &l) { logged << l; }));
    EXPECT_EQ(logged, QStringList{QStringLiteral("Save settings failed")});
    EXPECT_EQ(fileBytes(), "[Options]\r\nShow Hints=False\r\n");
}

// A file that is there but was not read holds the user's values: the run knows only defaults,
// so it must not write them over the file, neither at the end nor through a second save.
TEST_F(OptionSettingsTest, FileNotReadAtStartIsNamedOnceAndLeftUntouched)
{
    const QByteArray big = "[Options]\r\nShow Hints=False\r\nForeign=kept\r\n"
        + QByteArray(int(ProfileFile::kMaxFileSize), ';') + "\r\n";
    putFile(big);
    vq::shell::SettingsFile settings;
    const QStringList lines = settings.read(main, viewer, path());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Settings file not read: ") + path())) << lines[0].toStdString();
    EXPECT_EQ(text(main, "Show Hints"), "True") << "the form defaults stay";
    EXPECT_TRUE(settings.unreadAtStart());

    EXPECT_FALSE(settings.write(main, viewer, path(), [this](const QString &l) { logged << l; }));
    EXPECT_EQ(logged, QStringList{QStringLiteral("Save settings failed")});
    EXPECT_TRUE(fileBytes() == big) << "the file must stay byte-identical";

    // Even when the file has become readable by the end, the defaults do not replace it.
    putFile("[Options]\r\nShow Hints=False\r\n");
    EXPECT_FALSE(settings.write(main, viewer, path(), {}));
    EXPECT_EQ(fileBytes(), "[Options]\r\nShow Hints=False\r\n");
}

TEST_F(OptionSettingsTest, WhatCannotBeReadIsNotWrittenOver)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.ini")));
    ASSERT_TRUE(QFile::link(dir_.filePath(QStringLiteral("gone.ini")), dir_.filePath(QStringLiteral("link.ini"))));
    for (const char *name : {"folder.ini", "link.ini"}) {
        const QString where = dir_.filePath(QString::fromLatin1(name));
        const vq::shell::SettingsRead result = vq::shell::readSettingsFile(main, viewer, where);
        EXPECT_TRUE(result.found && !result.read) << name;
        EXPECT_EQ(result.lines.size(), 1) << name;
        logged.clear();
        EXPECT_FALSE(vq::shell::writeSettingsFile(main, viewer, where, [this](const QString &l) { logged << l; }))
            << name;
        EXPECT_EQ(logged, QStringList{QStringLiteral("Save settings failed")}) << name;
    }
    EXPECT_TRUE(QFileInfo(dir_.filePath(QStringLiteral("folder.ini"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("gone.ini"))));
}

// Catches: one Windows-1252 byte turning every UTF-8 value of the file into mojibake.
TEST_F(OptionSettingsTest, OneWindows1252LineKeepsEveryUtf8Value)
{
    load("[Options]\r\nFTPFolder=\xc4rger\r\nText/Text=Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac\r\n");
    EXPECT_EQ(text(main, "FTPFolder"), QString::fromUtf8("\xc3\x84rger"));
    EXPECT_EQ(text(main, "Text/Text"), QString::fromUtf8("Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac"));
    ASSERT_TRUE(save());
    EXPECT_TRUE(fileBytes().contains("Text/Text=Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac\r\n"));
}

} // namespace

#include "forms/option_rows.h"

namespace {

// The program's own two trees.
class FullTreesSettings : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.filePath(QStringLiteral("vq.ini")); }
    QList<QByteArray> fileLines() const
    {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        bytes.chop(1);
        return bytes.split('\n'); // each line keeps its CR
    }

    QTemporaryDir dir_;
    std::unique_ptr<TwwDataInspector> main = vq::forms::makeInspectorOptions();
    std::unique_ptr<TwwDataInspector> viewer = vq::forms::makeInspectorImageEffects();
};

TEST_F(FullTreesSettings, FileFollowsTheDepthFirstItemOrder)
{
    ASSERT_TRUE(vq::shell::writeSettingsFile(*main, *viewer, path(), {}));
    QStringList expected;
    for (const auto &[section, table] : {std::pair{"[Image]", viewer.get()}, std::pair{"[Options]", main.get()}}) {
        expected << QString::fromLatin1(section);
        for (const TwwInspectorItem *item : table->allItems()) {
            const bool group = item->EditText().isEmpty() && item->childCount() > 0
                && item->editorKind() == EditorKind::None;
            if (!group)
                expected << item->TagString() + u'=' + item->EditText();
            expected << item->TagString() + QStringLiteral(" -Expanded=")
                    + (item->Visible() && item->Expanded() ? QStringLiteral("true") : QStringLiteral("false"));
        }
    }
    QStringList actual;
    for (const QByteArray &line : fileLines())
        actual << QString::fromUtf8(line.chopped(1));
    EXPECT_EQ(actual.join(u'\n').toStdString(), expected.join(u'\n').toStdString());

    ProfileFile profile;
    ASSERT_TRUE(profile.load(path()));
    const QString options = QStringLiteral("Options");
    for (const TwwInspectorItem *item : main->FindItemByTagString(QStringLiteral("Misc"))->Items())
        EXPECT_EQ(profile.get(options, item->TagString() + QStringLiteral(" -Expanded")), "false");
    EXPECT_EQ(profile.get(options, QStringLiteral("HTTP Temp Address -Expanded")), "false");
    EXPECT_EQ(profile.get(options, QStringLiteral("Motion detection -Expanded")), "false");
    // Its own flag counts, not its hidden group's.
    EXPECT_EQ(profile.get(options, QStringLiteral("Enable motion detection -Expanded")), "true");
    EXPECT_EQ(profile.get(options, QStringLiteral("Play  capture sound")), "True");
}

TEST_F(FullTreesSettings, SavedTablesLoadBackUnchanged)
{
    main->FindItemByTagString(QStringLiteral("FTPPassword"))->setEditText(QStringLiteral(" p=a;s\"s "));
    main->FindItemByTagString(QStringLiteral("Jpeg Quality"))->setEditText(QStringLiteral("75"));
    viewer->FindItemByTagString(QStringLiteral("Wave Ratio"))->setEditText(QStringLiteral("9"));
    ASSERT_TRUE(vq::shell::writeSettingsFile(*main, *viewer, path(), {}));

    auto freshMain = vq::forms::makeInspectorOptions();
    auto freshViewer = vq::forms::makeInspectorImageEffects();
    const vq::shell::SettingsRead result = vq::shell::readSettingsFile(*freshMain, *freshViewer, path());
    ASSERT_TRUE(result.read);
    EXPECT_TRUE(result.lines.isEmpty()) << result.lines.join(u',').toStdString();
    for (const auto &[saved, loaded] : {std::pair{main.get(), freshMain.get()}, std::pair{viewer.get(), freshViewer.get()}}) {
        ASSERT_EQ(saved->allItems().size(), loaded->allItems().size());
        for (size_t i = 0; i < saved->allItems().size(); ++i) {
            const TwwInspectorItem *a = saved->allItems()[i];
            const TwwInspectorItem *b = loaded->allItems()[i];
            EXPECT_EQ(b->EditText(), a->EditText()) << a->TagString().toStdString();
            EXPECT_EQ(b->Expanded(), a->Visible() && a->Expanded()) << a->TagString().toStdString();
        }
    }
    EXPECT_EQ(freshMain->FindItemByTagString(QStringLiteral("Jpeg Quality"))->spinValue(), 75.0);
    EXPECT_EQ(freshViewer->FindItemByTagString(QStringLiteral("Wave Ratio"))->spinValue(), 9.0);
    EXPECT_NE(freshMain->FindItemByTagString(QStringLiteral("Wave Ratio"))->EditText(), "9");
}

TEST_F(FullTreesSettings, BadJpegQualityFallsBackToNinety)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Options]\r\nVideo Window Size=wide x 0\r\nshow hints=False\r\nJpeg Quality=high\r\n"
               "Picture Quality -Expanded=True\r\n");
    file.close();
    const vq::shell::SettingsRead result = vq::shell::readSettingsFile(*main, *viewer, path());
    ASSERT_TRUE(result.read);
    EXPECT_EQ(result.lines, (QStringList{QStringLiteral("Invalid option value: Video Window Size"),
                                         QStringLiteral("Invalid option value: Jpeg Quality")}));
    EXPECT_EQ(main->FindItemByTagString(QStringLiteral("Video Window Size"))->EditText(), "320 x 240");
    const TwwInspectorItem *quality = main->FindItemByTagString(QStringLiteral("Jpeg Quality"));
    EXPECT_EQ(quality->EditText(), "90");
    EXPECT_EQ(quality->spinValue(), 90.0);
    EXPECT_EQ(main->FindItemByTagString(QStringLiteral("Show Hints"))->EditText(), "False");
    EXPECT_FALSE(main->FindItemByTagString(QStringLiteral("Picture Quality"))->Expanded());
}

} // namespace
