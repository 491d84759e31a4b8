// Minimising and restoring, with and without a tray icon: whatever road the window takes, the
// program's Minimized flag and the preview timer follow it.
#include <QCoreApplication>

#include "form_fixture.h"

namespace {

class TrayFixture : public FormFixture {
protected:
    void start(bool trayHost, const char *hideMinimized = "True")
    {
        tray->availableFlag = trayHost;
        item("Hide minimized window").setEditText(QString::fromLatin1(hideMinimized));
        form->FormCreate(nullptr);
        ASSERT_TRUE(form->isVisible());
        // A camera is connected and previewing.
        form->Connected = true;
        module->TimerPreview->setEnabled(true);
    }
    bool previewing() const { return module->TimerPreview->enabled(); }
    static void settle() { QCoreApplication::processEvents(); }
};

// Catches: with no tray host, "_" then a restore from the task bar leaves Minimized set
// and the preview stopped for the rest of the run.
TEST_F(TrayFixture, WithoutATrayHostMinimiseThenRestoreFromTheTaskBarResumesThePreview)
{
    start(false);
    form->fcShapeBtnExit->click();
    EXPECT_TRUE(form->isMinimized()) << "minimised on the task bar, never hidden out of reach";
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Minimized);
    EXPECT_FALSE(previewing());
    form->showNormal(); // the task-bar button
    settle();
    EXPECT_FALSE(form->Minimized);
    EXPECT_TRUE(previewing());
}

// Catches: the title bar's minimise bypassing the program, so Minimized stays false.
TEST_F(TrayFixture, TitleBarMinimiseTakesTheSameRoad)
{
    const struct {
        const char *name;
        bool trayHost;
        const char *hide;
        bool hidden;
    } cases[] = {
        {"no tray host", false, "True", false},
        {"icon, Hide on", true, "True", true},
        {"icon, Hide off", true, "False", false},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        start(c.trayHost, c.hide);
        form->showMinimized();
        settle();
        EXPECT_TRUE(form->Minimized) << c.name;
        EXPECT_FALSE(previewing()) << c.name;
        EXPECT_EQ(form->isHidden(), c.hidden) << c.name;
        tray->restore();
        EXPECT_FALSE(form->Minimized) << c.name;
        EXPECT_TRUE(previewing()) << c.name;
        EXPECT_TRUE(form->isVisible() && !form->isMinimized()) << c.name;
    }
}

// Catches: "Hide minimized window" off while the icon shows still hiding the task-bar button.
TEST_F(TrayFixture, HideMinimizedWindowDecidesWhileTheIconShows)
{
    start(true, "False");
    ASSERT_TRUE(tray->visible());
    form->close();
    EXPECT_TRUE(form->isVisible() && form->isMinimized()) << "the task-bar button stays";
    EXPECT_TRUE(form->Minimized);
    form->showNormal();
    settle();
    EXPECT_FALSE(form->Minimized);

    TearDown();
    SetUp();
    start(true, "True");
    form->close();
    EXPECT_TRUE(form->isHidden());
    EXPECT_TRUE(form->Minimized);
}

// Catches: a tray menu closed without a choice leaving the live picture frozen.
TEST_F(TrayFixture, MenuDismissedWithoutAChoiceLetsThePreviewGrabAgain)
{
    start(true);
    Q_EMIT tray->menuAboutToShow();
    EXPECT_TRUE(form->PreviewBusy);
    Q_EMIT tray->menuAboutToHide();
    EXPECT_FALSE(form->PreviewBusy);

    // After "Exit" the flag is one of the shut-down's stop flags.
    Q_EMIT tray->menuAboutToShow();
    form->requestRealEnd();
    Q_EMIT tray->menuAboutToHide();
    EXPECT_TRUE(form->PreviewBusy);
}

} // namespace
