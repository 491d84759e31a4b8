#include "shell/status_panel.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using vq::platform::AppTimer;
using vq::shell::StatusPanel;

namespace {

class StatusPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.setMessageTimer(&timerIconInfo);
        panel.resize(500, 19);
        panel.show();
    }

    AppTimer timerIconInfo{200, false}; // 10000 ms in the program
    StatusPanel panel;
};

TEST_F(StatusPanelTest, MessageReplacesHintsUntilTheTimerTicks)
{
    panel.setHint(QStringLiteral("Capture picture now"));
    EXPECT_EQ(panel.panel0Text(), "Capture picture now");

    panel.showText(QStringLiteral("FTP connection failed"));
    EXPECT_TRUE(panel.showsMessage());
    EXPECT_EQ(panel.panel0Text(), "  FTP connection failed");
    EXPECT_TRUE(timerIconInfo.enabled());
    // A hint while the message shows does not overwrite it.
    panel.setHint(QStringLiteral("Record movie"));
    EXPECT_EQ(panel.panel0Text(), "  FTP connection failed");

    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.showsMessage(); }, 5000));
    EXPECT_TRUE(panel.panel0Text().isEmpty());
    EXPECT_FALSE(timerIconInfo.enabled());
    panel.setHint(QStringLiteral("Record movie"));
    EXPECT_EQ(panel.panel0Text(), "Record movie");
}

TEST_F(StatusPanelTest, SecondMessageIsClearedWithTheFirstOnesTime)
{
    timerIconInfo.setInterval(1000); // room for a slow machine between the two messages
    panel.showText(QStringLiteral("Save locally failed"));
    QTest::qWait(40);
    ASSERT_TRUE(panel.showsMessage());
    panel.showText(QStringLiteral("Target FTP folder not found"));
    EXPECT_EQ(panel.panel0Text(), "  Target FTP folder not found");
    // Not restarted: less than the full interval is left.
    EXPECT_GE(timerIconInfo.remainingTime(), 0);
    EXPECT_LT(timerIconInfo.remainingTime(), 1000 - 30);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.showsMessage(); }, 5000));
    EXPECT_TRUE(panel.panel0Text().isEmpty());
}

TEST_F(StatusPanelTest, OwnTimerIsTenSecondsAndPanelsShowTheClock)
{
    StatusPanel standalone;
    EXPECT_EQ(standalone.messageTimer().interval(), StatusPanel::kMessageMs);
    EXPECT_FALSE(standalone.messageTimer().enabled());
    standalone.showText(QStringLiteral("x"));
    EXPECT_TRUE(standalone.messageTimer().enabled());
    standalone.clearText();
    EXPECT_FALSE(standalone.messageTimer().enabled());

    standalone.setClock([] { return QTime(9, 5, 4); });
    EXPECT_EQ(standalone.panel1Text(), "09:05:04");

    const auto *panel0 = standalone.findChild<QLabel *>(QStringLiteral("Panel0"));
    ASSERT_NE(panel0, nullptr);
    EXPECT_EQ(panel0->palette().color(QPalette::Window), QColor(0xB5, 0xDD, 0xFB));
}

TEST_F(StatusPanelTest, PanelsSplitTheWidthNinetyToTen)
{
    panel.showText(QString(400, u'w')); // a long text must not widen Panel0
    QTest::qWait(0);
    const auto *panel0 = panel.findChild<QLabel *>(QStringLiteral("Panel0"));
    const auto *panel1 = panel.findChild<QLabel *>(QStringLiteral("Panel1"));
    ASSERT_TRUE(panel0 && panel1);
    EXPECT_NEAR(double(panel0->width()) / panel.width(), 0.9, 0.02);
    EXPECT_NEAR(double(panel1->width()) / panel.width(), 0.1, 0.02);
}

} // namespace
