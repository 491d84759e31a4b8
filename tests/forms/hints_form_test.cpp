// Option hints and About-link hints through the real window: the mouse moves, the status bar
// answers.
#include <QDir>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "album/album_fixtures.h"
#include "album/album_list_model.h"
#include "album/album_list_view.h"
#include "form_fixture.h"
#include "forms/option_hints.h"
#include "shell/option_hint_rule.h"

namespace {

class HintsFixture : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form->FormCreate(nullptr);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        if (form->fcStatusBar1->showsMessage())
            form->fcStatusBar1->clearText();
    }
    // Moves the mouse onto the row's caption, a few pixels apart each time so every move is real.
    void moveOver(vq::shell::OptionTreeView *view, TwwInspectorItem &row)
    {
        view->scrollTo(view->indexOf(row));
        QCoreApplication::processEvents();  // the view lays its rows out late
        view->scrollTo(view->indexOf(row));
        const QRect rect = view->visualRect(view->indexOf(row));
        const QPoint at = rect.topLeft() + QPoint(2 + (++step % 5), 10);
        ASSERT_TRUE(view->viewport()->rect().contains(at)) << row.TagString().toStdString();
        QTest::mouseMove(view->viewport(), at);
    }
    QString status() const { return form->fcStatusBar1->panel0Text(); }
    static QString hintOf(const char *tag) { return vq::forms::optionHint(QString::fromLatin1(tag)); }

    int step = 0;
};

TEST_F(HintsFixture, MovingOverRowsPutsTheirHintsInTheStatusBar)
{
    moveOver(form->InspectorOptionsView, item("Video Window Size"));
    EXPECT_EQ(status(), hintOf("Video Window Size"));
    moveOver(form->InspectorOptionsView, item("Jpeg Quality"));
    EXPECT_EQ(status(), QStringLiteral("Balance between quality and size of a jpeg file."));

    // Leaving the table shows the hint of what lies under the mouse now; the table keeps its own
    // and shows it again when the mouse comes back.
    QTest::mouseMove(form->fcPanelVideo, QPoint(form->fcPanelVideo->width() / 2, form->fcPanelVideo->height() - 5));
    EXPECT_TRUE(status().isEmpty());
    EXPECT_EQ(form->OptionHints->hint(*form->InspectorOptions), hintOf("Jpeg Quality"));
    moveOver(form->InspectorOptionsView, item("Jpeg Quality"));
    EXPECT_EQ(status(), hintOf("Jpeg Quality"));

    // The Image page's table opens with a picture.
    const QString album = folder.path() + QStringLiteral("/My Pictures");
    QDir().mkpath(album);
    vq::album::test::writeJpeg(album + QStringLiteral("/a.jpg"), 64, 48);
    form->fcButtonGroupTitlefcShapeBtnImage->click();
    form->ShellListView1->setItemIndex(form->AlbumList->indexOfPath(album + QStringLiteral("/a.jpg")));
    form->ShellListView1Click(nullptr);
    ASSERT_FALSE(form->Splitter3->isHidden());
    TwwInspectorItem &wave = *form->InspectorImageEffects->FindItemByTagString(QStringLiteral("Image Effects Wave"));
    moveOver(form->InspectorImageEffectsView, wave);
    EXPECT_EQ(status(), hintOf("Image Effects Wave"));
}

TEST_F(HintsFixture, ShowHintsOffClearsAndSilencesBothTables)
{
    moveOver(form->InspectorOptionsView, item("Jpeg Quality"));
    ASSERT_FALSE(status().isEmpty());
    form->InspectorOptions->commitFromUser(item("Show Hints"), QStringLiteral("False"));
    EXPECT_TRUE(status().isEmpty());
    moveOver(form->InspectorOptionsView, item("Video Window Size"));
    EXPECT_TRUE(status().isEmpty());
    EXPECT_TRUE(form->InspectorOptionsView->statusTip().isEmpty());

    form->InspectorOptions->commitFromUser(item("Show Hints"), QStringLiteral("True"));
    EXPECT_TRUE(status().isEmpty()) << "on again waits for the next move";
    moveOver(form->InspectorOptionsView, item("Jpeg Quality"));
    EXPECT_EQ(status(), QStringLiteral("Balance between quality and size of a jpeg file."));
}

// Catches: a pop-up over the rows, or a password cell that tells its value.
TEST_F(HintsFixture, RowsShowNoPopUpAndPasswordsStayHidden)
{
    TwwInspectorItem &password = item("FTPPassword");
    password.setEditText(QStringLiteral("s3cret"));
    moveOver(form->InspectorOptionsView, password);
    EXPECT_EQ(status(), QStringLiteral("FTP user password. Warning: storing password is insecure."));
    const QRect rect = form->InspectorOptionsView->visualRect(form->InspectorOptionsView->indexOf(password, 1));
    QWidget *viewport = form->InspectorOptionsView->viewport();
    QHelpEvent help(QEvent::ToolTip, rect.center(), viewport->mapToGlobal(rect.center()));
    QCoreApplication::sendEvent(viewport, &help);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_TRUE(form->InspectorOptionsView->toolTip().isEmpty());
    EXPECT_FALSE(form->InspectorOptionsView->indexOf(password, 1).data(Qt::DisplayRole).toString().contains(
        QStringLiteral("s3cret")));
}

TEST_F(HintsFixture, AboutLinksShowTheirAddressesInTheStatusBar)
{
    form->fcOutlookBar1->setCurrentWidget(form->fcPanelAbout);
    QTest::mouseMove(form->fcLabelInfo, QPoint(3, 3));
    EXPECT_EQ(status(), QStringLiteral("info@example.com"));
    QTest::mouseMove(form->fcLabelWebSite, QPoint(3, 3));
    EXPECT_EQ(status(), QStringLiteral("www.example.com"));
    EXPECT_EQ(form->fcLabelWebSite->toolTip(), QStringLiteral("www.example.com")) << "the links keep their pop-ups";
}

} // namespace
