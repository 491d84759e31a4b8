// The hint table against both option trees, and the rule that picks the hint under the mouse.
#include "forms/option_hints.h"
#include "forms/option_rows.h"
#include "shell/option_hint_rule.h"

#include <gtest/gtest.h>

#include <QSet>

#include <vector>

using vq::forms::optionHint;
using vq::shell::OptionHintRule;

namespace {

bool inMisc(const TwwInspectorItem *item)
{
    for (; item; item = item->parent())
        if (item->TagString() == QLatin1String("Misc"))
            return true;
    return false;
}

// Catches: a key that no row carries (a typo, a lost double blank), keys out of table order, a
// row left without its explanation, or a layout row that gets one.
TEST(OptionHintTable, OneEntryPerVisibleOptionInTableOrder)
{
    const auto options = vq::forms::makeInspectorOptions();
    const auto viewer = vq::forms::makeInspectorImageEffects();
    QStringList rowTags;
    for (const TwwInspectorItem *item : options->allItems()) {
        if (inMisc(item))
            EXPECT_TRUE(optionHint(item->TagString()).isEmpty()) << item->TagString().toStdString();
        else
            rowTags << item->TagString();
    }
    QStringList tableTags;
    for (const vq::forms::OptionHintEntry &e : vq::forms::optionHintTable()) {
        tableTags << QString::fromLatin1(e.tagString);
        EXPECT_FALSE(QString::fromLatin1(e.text).trimmed().isEmpty()) << e.tagString;
    }
    EXPECT_EQ(tableTags.size(), 158);
    EXPECT_EQ(tableTags, rowTags);
    for (const TwwInspectorItem *item : viewer->allItems()) {
        EXPECT_FALSE(optionHint(item->TagString()).isEmpty()) << item->TagString().toStdString();
        EXPECT_EQ(optionHint(item->TagString()),
                  optionHint(options->FindItemByTagString(item->TagString())->TagString()));
    }
}

TEST(OptionHintTable, QuotedTextsAndExactKeys)
{
    struct Case { const char *tag; const char *text; };
    const Case quoted[] = {
        {"Show Hints", "Disable to increase option table performance."},
        {"Video Window Size", "Change image size for video preview, ftp upload, http broadcasting and local picture."},
        {"Preview Rate", "Frames per second, balance between preview quality and program resource saving."},
        {"Jpeg Quality", "Balance between quality and size of a jpeg file."},
        {"Transparency", "Transparent region around video window."},
        {"Text Format", "Select time format from list. Input custom time format if no acceptable format is available."},
        {"Text horisontal placement", "Horizontal coordinate for text caption."},
        {"Time horisontal placement", "Horizontal coordinate for time caption."},
        {"Picture horisontal placement", "Horizontal coordinate for watermark picture."},
        {"FTPPassword", "FTP user password. Warning: storing password is insecure."},
        {"FTPSaveLast", "Number of uploading file increase before specified value. Last uploaded file have first number."},
        {"HTTP Server", "Broadcast live video to your friends. You need only send them your IP address to input into their web browsers."},
        {"Picture Interval", "Enable video file save cycle. If unchecked, and 'Enable save picture' is checked, only image capture operation will cause video file save."},
        {"Motion detection Picture", "Save image when motion detected. 'Eable save picture' option must be checked."},
        {"Capture Audio", "Add audio track to movie(avi) file. Your computer system must have a microphone."},
        {"Image Effects Horizontally Flipped", "Flip the image along its Y axis."},
        {"Image Effects Vertically Flipped", "Flip the image along its X axis."},
        {"Alpha Blend Transparent", "Determines whether or not to use the upper-left hand corner pixel as a transparent color."},
    };
    for (const Case &c : quoted)
        EXPECT_EQ(optionHint(QString::fromLatin1(c.tag)), QString::fromLatin1(c.text)) << c.tag;

    // Case and blanks count; the table's own keys keep their double blanks.
    for (const char *miss : {"show hints", "JPEG QUALITY", "Show Hints ", " Show Hints", "Play capture sound",
                             "Picture Save Last", "Picture Server Password Protection", "PanelWidth", ""})
        EXPECT_TRUE(optionHint(QString::fromLatin1(miss)).isEmpty()) << miss;
    for (const char *hit : {"Play  capture sound", "Picture  Save Last", "Picture Server Password  Protection",
                            "Picture transperarency"})
        EXPECT_FALSE(optionHint(QString::fromLatin1(hit)).isEmpty()) << hit;
}

// A stand-in for a table's view: 20-pixel rows, the first one shown at `top` of the list.
class RowsView : public vq::shell::InspectorView
{
public:
    std::vector<TwwInspectorItem *> rows;
    int top = 0;

    bool isShowing() const override { return true; }
    void textChanged(TwwInspectorItem &) override {}
    void layoutChanged(TwwInspectorItem &) override {}
    void stopDrawing() override {}
    void startDrawing(bool) override {}
    TwwInspectorItem *itemAt(int, int y) const override
    {
        const int row = top + y / 20;
        return y >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : nullptr;
    }
};

class HintRule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char *tag : {"Jpeg Quality", "Video Window Size", "PanelWidth", "Image Effects Wave"})
            optionsView.rows.push_back(options->FindItemByTagString(QString::fromLatin1(tag)));
        for (const char *tag : {"Image Effects Wave", "Wave Ratio"})
            viewerView.rows.push_back(viewer->FindItemByTagString(QString::fromLatin1(tag)));
        options->attachView(&optionsView);
        viewer->attachView(&viewerView);
        rule.cancelPopup = [this] { ++cancels; };
    }
    void TearDown() override
    {
        options->attachView(nullptr);
        viewer->attachView(nullptr);
    }
    void setShowHints(bool on) { options->FindItemByTagString(QStringLiteral("Show Hints"))->SetOptionOn(on); }
    static QString hintOf(const char *tag) { return optionHint(QString::fromLatin1(tag)); }

    RowsView optionsView;
    RowsView viewerView;
    std::unique_ptr<TwwDataInspector> options = vq::forms::makeInspectorOptions();
    std::unique_ptr<TwwDataInspector> viewer = vq::forms::makeInspectorImageEffects();
    OptionHintRule rule{*options, optionHint};
    int cancels = 0;
};

TEST_F(HintRule, MovingWithinARowShowsItsHintOnceAndAnotherRowChangesIt)
{
    EXPECT_EQ(rule.lastPosition(*options), QPoint(0, 0));
    EXPECT_TRUE(rule.mouseMove(*options, 10, 5));
    EXPECT_EQ(rule.hint(*options), hintOf("Jpeg Quality"));
    EXPECT_EQ(rule.hintPause(), vq::shell::kHintPauseQuick);
    EXPECT_FALSE(rule.mouseMove(*options, 11, 6));
    EXPECT_FALSE(rule.mouseMove(*options, 40, 15));
    EXPECT_EQ(cancels, 1);

    EXPECT_TRUE(rule.mouseMove(*options, 40, 25));
    EXPECT_EQ(rule.hint(*options), hintOf("Video Window Size"));
    EXPECT_EQ(rule.lastPosition(*options), QPoint(40, 25));
    EXPECT_FALSE(rule.mouseMove(*options, 40, 500)) << "below the last row: nothing happens";
    EXPECT_EQ(rule.hint(*options), hintOf("Video Window Size"));
    EXPECT_EQ(rule.hintPause(), vq::shell::kHintPauseQuick);
}

// Catches: a row without an entry keeping the previous row's text.
TEST_F(HintRule, ARowWithoutAHintClearsTheTextAndRestoresThePause)
{
    ASSERT_TRUE(rule.mouseMove(*options, 10, 5));
    EXPECT_TRUE(rule.mouseMove(*options, 10, 45));  // the layout row "PanelWidth"
    EXPECT_TRUE(rule.hint(*options).isEmpty());
    EXPECT_EQ(rule.hintPause(), vq::shell::kHintPauseNormal);
    EXPECT_FALSE(rule.mouseMove(*options, 10, 46));
    EXPECT_EQ(rule.lastPosition(*options), QPoint(10, 5)) << "an empty text records no position";
}

// Catches: a table scrolled under a resting mouse taking over the new row's text.
TEST_F(HintRule, ARepeatedEventAtTheSamePointKeepsTheOldText)
{
    ASSERT_TRUE(rule.mouseMove(*options, 10, 5));
    optionsView.top = 1;  // the rows scroll under the mouse
    EXPECT_FALSE(rule.mouseMove(*options, 10, 5));
    EXPECT_EQ(rule.hint(*options), hintOf("Jpeg Quality"));
    EXPECT_TRUE(rule.mouseMove(*options, 10, 6));
    EXPECT_EQ(rule.hint(*options), hintOf("Video Window Size"));
}

TEST_F(HintRule, ShowHintsOffShowsNoneAndOnAgainBringsThemWithTheNextMove)
{
    ASSERT_TRUE(rule.mouseMove(*options, 10, 5));
    ASSERT_TRUE(rule.mouseMove(*viewer, 10, 25));
    setShowHints(false);
    EXPECT_TRUE(rule.showHintsChanged());
    EXPECT_TRUE(rule.hint(*options).isEmpty());
    EXPECT_TRUE(rule.hint(*viewer).isEmpty());
    EXPECT_FALSE(rule.mouseMove(*options, 10, 25));
    EXPECT_FALSE(rule.mouseMove(*viewer, 10, 5)) << "the viewer's table is gated by the same item";
    EXPECT_TRUE(rule.hint(*viewer).isEmpty());

    setShowHints(true);
    EXPECT_FALSE(rule.showHintsChanged()) << "turning on shows nothing at once";
    EXPECT_TRUE(rule.hint(*options).isEmpty());
    EXPECT_TRUE(rule.mouseMove(*options, 12, 25));
    EXPECT_EQ(rule.hint(*options), hintOf("Video Window Size"));
}

// Catches: one position shared by both tables, so a move over one table hides the other's
// real movement (or lets its repeated event through).
TEST_F(HintRule, EachTableKeepsItsOwnLastPositionAndTheEffectRowsShareTexts)
{
    ASSERT_TRUE(rule.mouseMove(*options, 10, 65));  // "Image Effects Wave" in the main table
    EXPECT_TRUE(rule.mouseMove(*viewer, 10, 5));    // the same row on the Image page
    EXPECT_EQ(rule.hint(*viewer), rule.hint(*options));
    EXPECT_TRUE(rule.mouseMove(*viewer, 30, 25));
    EXPECT_EQ(rule.lastPosition(*options), QPoint(10, 65));
    EXPECT_EQ(rule.lastPosition(*viewer), QPoint(30, 25));

    optionsView.top = -3;  // the main table scrolls: (10, 65) is now over "Jpeg Quality"
    EXPECT_FALSE(rule.mouseMove(*options, 10, 65));
    EXPECT_EQ(rule.hint(*options), hintOf("Image Effects Wave"));
    EXPECT_EQ(rule.hint(*viewer), hintOf("Wave Ratio"));
}

} // namespace
