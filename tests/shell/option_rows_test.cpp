// The two option trees as the form describes them: counts, order, keys, defaults, editors.
#include "forms/option_keys.h"
#include "forms/option_rows.h"
#include "shell/convert.h"

#include <gtest/gtest.h>

#include <QSet>

#include <map>

using vq::forms::OptionRow;
using vq::shell::Convert;
using vq::shell::EditorKind;

namespace {

class OptionTrees : public ::testing::Test
{
protected:
    std::unique_ptr<TwwDataInspector> options = vq::forms::makeInspectorOptions();
    std::unique_ptr<TwwDataInspector> viewer = vq::forms::makeInspectorImageEffects();

    static int countUnder(const TwwInspectorItem *item)
    {
        int n = 0;
        for (const TwwInspectorItem *c : item->Items())
            n += 1 + countUnder(c);
        return n;
    }

    static QStringList tags(const std::vector<TwwInspectorItem *> &items)
    {
        QStringList list;
        for (const TwwInspectorItem *item : items)
            list << item->TagString();
        return list;
    }

    static std::map<EditorKind, int> kinds(const TwwDataInspector &table)
    {
        std::map<EditorKind, int> counts;
        for (const TwwInspectorItem *item : table.allItems())
            ++counts[item->editorKind()];
        return counts;
    }
};

TEST_F(OptionTrees, ItemCountsAndRoots)
{
    EXPECT_EQ(options->allItems().size(), 181u);
    EXPECT_EQ(options->topLevelCount(), 11);
    EXPECT_EQ(viewer->allItems().size(), 34u);
    EXPECT_EQ(viewer->topLevelCount(), 1);
}

// Catches: a key duplicated in another case, which the case-blind lookup and the settings file
// would merge into one item.
TEST_F(OptionTrees, TagStringsAreUniqueIgnoringCaseAndNeverEmpty)
{
    for (const TwwDataInspector *table : {options.get(), viewer.get()}) {
        QSet<QString> seen;
        for (const TwwInspectorItem *item : table->allItems()) {
            EXPECT_FALSE(item->TagString().isEmpty());
            const QString key = vq::shell::lookupKey(item->TagString());
            EXPECT_FALSE(seen.contains(key)) << item->TagString().toStdString();
            seen.insert(key);
        }
    }
}

TEST_F(OptionTrees, GroupsInOrderWithTheirItemCounts)
{
    struct Group {
        const char *caption;
        const char *tag;
        int items;
    };
    const Group groups[] = {
        {"Video Device", "Video Device", 3},   {"Preferences", "Preferences", 18},
        {"Text Caption", "Text Caption", 12},  {"Time Caption", "Time Caption", 12},
        {"Watermark", "Watermark", 7},         {"FTP Upload", "FTP Upload", 27},
        {"HTTP Server", "HTTP Server", 10},    {"Picture", "Picture", 17},
        {"Motion Detection", "Motion detection", 9}, {"Image Effects", "Image Effects", 33},
        {"Misc", "Misc", 22},
    };
    ASSERT_EQ(options->topLevelCount(), 11);
    for (int i = 0; i < 11; ++i) {
        const TwwInspectorItem *root = options->topLevelItem(i);
        EXPECT_EQ(root->Caption(), QLatin1String(groups[i].caption));
        EXPECT_EQ(root->TagString(), QLatin1String(groups[i].tag));
        EXPECT_EQ(countUnder(root), groups[i].items) << groups[i].tag;
        EXPECT_EQ(root->Tag(), -1);
        EXPECT_TRUE(root->DisableDefaultEditor());
        EXPECT_TRUE(root->EditText().isEmpty());
    }
    for (const TwwInspectorItem *item : options->allItems()) {
        if (item->parent()) {
            EXPECT_EQ(item->Tag(), 0) << item->TagString().toStdString();
        }
    }
}

// Catches: a key misspelt in the constants (or "corrected" in the rows), so a handler finds
// nothing or a stored file is no longer read.
TEST_F(OptionTrees, KeyConstantsNameEveryItemInTreeOrder)
{
    QStringList constants;
    for (QLatin1String key : vq::keys::kAllOptions)
        constants << QString(key);
    EXPECT_EQ(tags(options->allItems()), constants);
    for (const char *odd : {"Play  capture sound", "Picture  Save Last", "Picture Server Password  Protection",
                            "Text horisontal placement", "Picture transperarency"})
        EXPECT_NE(options->FindItemByTagString(QLatin1String(odd)), nullptr) << odd;
}

TEST_F(OptionTrees, ViewerHoldsTheSameEffectKeysInTheSameOrder)
{
    const TwwInspectorItem *live = options->FindItemByTagString(QStringLiteral("Image Effects"));
    ASSERT_NE(live, nullptr);
    std::vector<TwwInspectorItem *> liveItems;
    for (TwwInspectorItem *item : options->allItems()) {
        for (const TwwInspectorItem *p = item; p; p = p->parent()) {
            if (p == live) {
                liveItems.push_back(item);
                break;
            }
        }
    }
    EXPECT_EQ(tags(liveItems), tags(viewer->allItems()));
    // Separate key spaces: the same key finds each table's own item.
    EXPECT_NE(options->FindItemByTagString(QStringLiteral("Wave Ratio")),
              viewer->FindItemByTagString(QStringLiteral("Wave Ratio")));
}

TEST_F(OptionTrees, MiscDefaults)
{
    const std::pair<const char *, const char *> defaults[] = {
        {"PanelWidth", "320"},       {"PanelHeight", "240"},      {"FormWidth", "-1"},
        {"FormHeight", "-1"},        {"FormLeft", "-1"},          {"FormTop", "-1"},
        {"SplitterLeft", "230"},     {"SplitterImageLeft", "230"}, {"SplitterAlbum", "230"},
        {"PanelInspectorWidth", "230"}, {"PanelImageWidth", "230"}, {"BtnHideTag", "1"},
        {"BtnImageHideTag", "1"},    {"VideoOptionsTag", "0"},    {"HTTPServerTag", "0"},
        {"OutlookBarActiveButton", "0"}, {"TitleActiveButton", "0"}, {"AlbumPathName", ""},
        {"IndexIpAddresses", ""},    {"SelectedPathName", ""},    {"AlbumSorted", "True"},
        {"AlbumViewStyle", "3"},
    };
    const TwwInspectorItem *misc = options->FindItemByTagString(QStringLiteral("Misc"));
    ASSERT_NE(misc, nullptr);
    ASSERT_EQ(misc->childCount(), 22);
    EXPECT_FALSE(misc->Visible());
    for (int i = 0; i < 22; ++i) {
        const TwwInspectorItem *item = misc->child(i);
        EXPECT_EQ(item->TagString(), QLatin1String(defaults[i].first));
        EXPECT_EQ(item->Caption(), item->TagString());
        EXPECT_EQ(item->EditText(), QLatin1String(defaults[i].second)) << defaults[i].first;
        EXPECT_TRUE(item->editorName().isEmpty());
    }
    const vq::shell::PickList sorted = misc->child(20)->PickList();
    EXPECT_EQ(sorted.items, (QStringList{"True", "False"}));
    EXPECT_FALSE(sorted.displayAsCheckbox);
}

TEST_F(OptionTrees, ExpandedAtStart)
{
    const QStringList parents = {
        "Picture Quality", "JPEG", "Error history", "Translucent", "Text placement", "Font Text Stamp",
        "Picture placement", "Enable picture transparency",
        "FTP Interval", "FTP Schedule", "FTPProxy", "FTPAdvanced", "Picture Server Server Protection",
        "Connections", "Picture Interval", "Picture Schedule", "Motion detection Capture video",
        "Image Effects Rotation", "Image Effects Alpha Blend", "Image Effects Contrast",
        "Image Effects Lightness", "Image Effects Saturation", "Image Effects Sharpen",
        "Image Effects Sponge", "Image Effects Gaussian Blur", "Image Effects Wave"};
    const QStringList leaves = {"Max file size", "FTPSaveLast", "Picture  Save Last", "Enable motion detection",
                                "Motion detection Capture video (sec)"};
    QStringList expanded;
    for (const TwwInspectorItem *item : options->allItems()) {
        if (item->Expanded())
            expanded << item->TagString();
    }
    ASSERT_EQ(parents.size(), 26);
    QStringList expected = parents + leaves;
    std::sort(expected.begin(), expected.end());
    std::sort(expanded.begin(), expanded.end());
    EXPECT_EQ(expanded, expected);
    for (const QString &tag : leaves)
        EXPECT_EQ(options->FindItemByTagString(tag)->childCount(), 0) << tag.toStdString();

    // Every parent not in the list starts collapsed, every root among them.
    for (const TwwInspectorItem *item : options->allItems()) {
        if (item->childCount() > 0 && !parents.contains(item->TagString())) {
            EXPECT_FALSE(item->Expanded()) << item->TagString().toStdString();
        }
    }

    EXPECT_TRUE(viewer->topLevelItem(0)->Expanded());
    for (const TwwInspectorItem *item : viewer->allItems()) {
        if (item->parent()) {
            EXPECT_FALSE(item->Expanded()) << item->TagString().toStdString();
        }
    }
}

TEST_F(OptionTrees, HiddenItems)
{
    QStringList hidden;
    for (const TwwInspectorItem *item : options->allItems()) {
        if (!item->Visible())
            hidden << item->TagString();
    }
    EXPECT_EQ(hidden, (QStringList{"HTTP Temp Address", "Motion detection", "Misc"}));
    for (const TwwInspectorItem *item : viewer->allItems())
        EXPECT_TRUE(item->Visible());
}

// Catches: a default outside its editor's range, which the editor would clamp on first show
// and a user commit would then store.
TEST_F(OptionTrees, SpinDefaultsLieInsideTheirRange)
{
    for (const auto *rows : {&vq::forms::inspectorOptionsRows(), &vq::forms::inspectorImageEffectsRows()}) {
        for (const OptionRow &row : *rows) {
            if (row.kind != EditorKind::Spin)
                continue;
            const std::optional<int> value = Convert::toInt(row.text);
            ASSERT_TRUE(value.has_value()) << row.tagString.toStdString();
            EXPECT_FALSE(row.editorName.isEmpty());
            if (!row.bounded())
                continue;
            const bool inside = *value >= row.minValue && *value <= row.maxValue;
            // Both interval counts default to "60" over an editor that stops at 59; their
            // handlers read the text, so the default period is a minute.
            const bool aboveOnPurpose = row.tagString == QLatin1String("FTPCaptureValue")
                                        || row.tagString == QLatin1String("Picture Value");
            EXPECT_NE(inside, aboveOnPurpose) << row.tagString.toStdString();
        }
    }
}

TEST_F(OptionTrees, SpinValueStartsAtTheTextExceptTheViewerSponge)
{
    for (const TwwDataInspector *table : {options.get(), viewer.get()}) {
        for (const TwwInspectorItem *item : table->allItems()) {
            if (item->editorKind() != EditorKind::Spin)
                continue;
            const double expected = (table == viewer.get() && item->TagString() == QLatin1String("Sponge Value"))
                                        ? 2.0
                                        : *Convert::toInt(item->EditText());
            EXPECT_EQ(item->spinValue(), expected) << item->TagString().toStdString();
        }
    }
    const TwwInspectorItem *sponge = viewer->FindItemByTagString(QStringLiteral("Sponge Value"));
    EXPECT_EQ(sponge->editor().maxValue, 10.0);
    EXPECT_EQ(options->FindItemByTagString(QStringLiteral("Sponge Value"))->editor().maxValue, 500.0);
}

TEST_F(OptionTrees, EditorKindCounts)
{
    std::map<EditorKind, int> live = kinds(*options);
    std::map<EditorKind, int> view = kinds(*viewer);
    EXPECT_EQ(live[EditorKind::Check], 62);
    EXPECT_EQ(view[EditorKind::Check], 17);
    EXPECT_EQ(live[EditorKind::Spin], 36);
    EXPECT_EQ(view[EditorKind::Spin], 13);
    EXPECT_EQ(live[EditorKind::Password], 2);
    EXPECT_EQ(live[EditorKind::Time], 4);
    EXPECT_EQ(live[EditorKind::Font], 2);
    EXPECT_EQ(live[EditorKind::Colour] + view[EditorKind::Colour], 8);
}

TEST_F(OptionTrees, ChoicesHoldTheirDefaults)
{
    for (const TwwDataInspector *table : {options.get(), viewer.get()}) {
        for (const TwwInspectorItem *item : table->allItems()) {
            const std::string tag = item->TagString().toStdString();
            const vq::shell::PickList pick = item->PickList();
            switch (item->editorKind()) {
            case EditorKind::Check:
                EXPECT_EQ(pick.items, (QStringList{"True", "False"})) << tag;
                EXPECT_TRUE(pick.displayAsCheckbox) << tag;
                EXPECT_TRUE(pick.items.contains(item->EditText())) << tag;
                break;
            case EditorKind::Pick:
                if (!pick.items.isEmpty()) {
                    EXPECT_TRUE(pick.items.contains(item->EditText())) << tag;
                }
                break;
            case EditorKind::Colour:
                EXPECT_EQ(Convert::colourFromName(item->EditText()), item->colour()) << tag;
                break;
            case EditorKind::Time:
                EXPECT_EQ(Convert::toTime(item->EditText()), item->time()) << tag;
                break;
            case EditorKind::Font:
                EXPECT_EQ(item->fontFamily(), item->EditText()) << tag;
                break;
            default:
                break;
            }
        }
    }
    const TwwInspectorItem *charset = options->FindItemByTagString(QStringLiteral("Charset"));
    EXPECT_EQ(charset->comboItems().size(), 14);
    EXPECT_EQ(charset->comboIndex(), charset->comboItems().indexOf(QStringLiteral("Western")));
    EXPECT_EQ(options->FindItemByTagString(QStringLiteral("Text Color Stamp")), nullptr);
    EXPECT_EQ(options->FindItemByTagString(QStringLiteral("Color Text Stamp"))->colour(), 0xFFFF00u);
}

TEST_F(OptionTrees, RowsWithoutAnEditorOfTheirOwn)
{
    const QStringList expected = {
        "Preferences", "Video Device", "Text Caption", "Time Caption", "Enable picture stamp", "Picture Quality",
        "FTP Upload", "HTTP Server", "Picture", "Motion detection", "Text placement", "Time placement",
        "Picture placement", "Misc", "Watermark", "Video Window Size", "FTP Interval", "FTPProxy", "FTPAdvanced",
        "Picture Interval", "Connections", "Image Effects"};
    QStringList found;
    for (const TwwInspectorItem *item : options->allItems()) {
        if (item->DisableDefaultEditor())
            found << item->TagString();
    }
    QStringList sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, sortedExpected);
}

TEST_F(OptionTrees, EditorNamesAndHandlers)
{
    struct Case {
        const TwwDataInspector *table;
        const char *tag;
        const char *editor;
        const char *itemHandler;
        const char *editorHandler;
    };
    const Case cases[] = {
        {options.get(), "FTPCaptureValue", "wwDBSpinEditFTPValue", "InspectorOptionsItems6Items6Items0ItemChanged", ""},
        {options.get(), "Enable Image Effects", "", "InspectorOptionsItems10Items16ItemChanged", ""},
        {viewer.get(), "Enable Image Effects", "", "InspectorImageEffectsItems0Items16ItemChanged", ""},
        {options.get(), "Wave Ratio", "wwDBSpinEditWaveRatio", "InspectorOptionsItems10Items15Items0ItemChanged",
         "wwDBSpinEditWaveRatioChange"},
        {viewer.get(), "Wave Ratio", "wwDBSpinImageEditWaveRatio", "InspectorImageEffectsItems0Items15Items0ItemChanged",
         "wwDBSpinImageEditWaveRatioChange"},
        {viewer.get(), "Image Effects TintColor", "fcColorComboImageImageEffectsTint", "",
         "fcColorComboImageImageEffectsTintChange"},
        {options.get(), "JPEG", "", "InspectorOptionsItems5Items0ItemChanged", ""},
        {options.get(), "FTPPassword", "wwDBEditFTPPassword", "", ""},
        {options.get(), "Log File", "wwDBComboDlgLogFile", "", "wwDBComboDlgLogFileCustomDlg"},
        {options.get(), "Transparency value", "wwDBSpinEditTranslucent", "", "wwDBSpinEditTranslucentChange"},
    };
    for (const Case &c : cases) {
        const TwwInspectorItem *item = c.table->FindItemByTagString(QLatin1String(c.tag));
        ASSERT_NE(item, nullptr) << c.tag;
        EXPECT_EQ(item->editorName(), QLatin1String(c.editor)) << c.tag;
        EXPECT_EQ(item->handlerName(), QLatin1String(c.itemHandler)) << c.tag;
        EXPECT_EQ(item->editorHandlerName(), QLatin1String(c.editorHandler)) << c.tag;
    }
    // Only the viewer's blend picture path may be typed.
    EXPECT_TRUE(options->FindItemByTagString(QStringLiteral("Alpha Blend Bitmap"))->editorReadOnly());
    EXPECT_FALSE(viewer->FindItemByTagString(QStringLiteral("Alpha Blend Bitmap"))->editorReadOnly());
}

} // namespace
