// The keyboard map through the real window: keys typed on the focused control under the
// offscreen platform reach the same handlers as the buttons and tool bars.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "album/album_fixtures.h"
#include "album/album_list_model.h"
#include "album/album_list_view.h"
#include "album/album_texts.h"
#include "forms/form_fixture.h"
#include "forms/option_keys.h"
#include "imaging/imager_widget.h"

using namespace vq::album::test;

namespace {

class KeysForm : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form->AlbumConfirm = confirm;
        form->AlbumFileOps = fileOps;
        form->VideoWidth = 320;
        form->VideoHeight = 240;
        form->resize(900, 700);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->InspectorOptionsView->setFocus();
    }
    // A key as users press it, on whatever has the focus now.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, key, modifiers);
    }
    QWidget *page() const { return form->PageControl1->currentWidget(); }
    // a.jpg and b.jpg in the album, the page of Shift+pageKey open with the list focused and a.jpg shown.
    QString showAOfTwoPictures(Qt::Key pageKey)
    {
        const QString album = folder.path() + QStringLiteral("/My Pictures");
        QDir().mkdir(album);
        writeJpeg(album + QStringLiteral("/a.jpg"), 40, 30);
        writeJpeg(album + QStringLiteral("/b.jpg"), 40, 30);
        press(pageKey, Qt::ShiftModifier);
        form->ShellListView1->focusList();
        form->ShellListView1->setItemIndex(form->AlbumList->indexOfPath(album + QStringLiteral("/a.jpg")));
        form->ShellListView1Click(nullptr);
        return album;
    }

    std::shared_ptr<FakeConfirm> confirm = std::make_shared<FakeConfirm>();
    std::shared_ptr<FakeFileOps> fileOps = std::make_shared<FakeFileOps>();
};

TEST_F(KeysForm, F8HidesAndRestoresAndF9CollapsesAndExpands)
{
    const int width = form->fcPanelInspector->width();
    ASSERT_GT(width, 1);
    press(Qt::Key_F8);
    EXPECT_EQ(form->fcPanelInspector->width(), 1);
    EXPECT_EQ(form->fcImageBtnHide->hint(), QStringLiteral("Restore Options F8"));
    press(Qt::Key_F8, Qt::ControlModifier);
    EXPECT_EQ(form->fcPanelInspector->width(), width);

    TwwInspectorItem &group = item("Watermark");
    group.setExpanded(true);
    press(Qt::Key_F9);
    EXPECT_FALSE(group.Expanded());
    EXPECT_EQ(form->fcImageBtnExpand->hint(), QStringLiteral("Expand Options F9"));
    press(Qt::Key_F9);
    EXPECT_TRUE(group.Expanded());
}

// Catches: Shift+M taking the close road, which ends the program when no tray icon shows.
TEST_F(KeysForm, ShiftMOnlyMinimisesWithoutATray)
{
    press(Qt::Key_M, Qt::ShiftModifier);
    EXPECT_TRUE(form->Minimized);
    EXPECT_EQ(loopEnds, 0);
    EXPECT_FALSE(form->ComposeBusy);
}

TEST_F(KeysForm, ShiftLettersSwitchPagesFromTheWebCamPageOnly)
{
    press(Qt::Key_W, Qt::ShiftModifier);
    EXPECT_EQ(page(), form->TabSheetWebCam);
    press(Qt::Key_I, Qt::ShiftModifier);
    EXPECT_EQ(page(), form->TabSheetImage);
    EXPECT_TRUE(form->fcButtonGroupTitlefcShapeBtnImage->Down());
    press(Qt::Key_W, Qt::ShiftModifier);
    EXPECT_EQ(page(), form->TabSheetImage) << "no page keys away from the WebCam page";

    form->fcButtonGroupTitlefcShapeBtnWebCam->click();
    ASSERT_EQ(page(), form->TabSheetWebCam);
    form->InspectorOptionsView->setFocus();
    press(Qt::Key_A, Qt::ShiftModifier);
    EXPECT_EQ(page(), form->TabSheetAlbum);
    EXPECT_TRUE(form->fcButtonGroupTitlefcShapeBtnAlbum->Down());
}

TEST_F(KeysForm, CtrlShiftWSwitchesThePageAndLeavesTheWatermark)
{
    press(Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(item("Enable picture stamp").IsOptionOn());
    EXPECT_FALSE(module->ActionMark->isChecked());
}

TEST_F(KeysForm, CtrlEOpensTheEffectGroupAndSwitchesTheEffects)
{
    item("Watermark").setExpanded(true);
    press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(module->ActionEffects->isChecked());
    EXPECT_TRUE(item("Enable Image Effects").IsOptionOn());
    EXPECT_TRUE(item("Image Effects").Expanded());
    EXPECT_FALSE(item("Watermark").Expanded()) << "the other groups collapse";
    press(Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(module->ActionEffects->isChecked());
    EXPECT_FALSE(item("Enable Image Effects").IsOptionOn());
}

TEST_F(KeysForm, CtrlWStampsTheWatermarkIntoTheOutputPicture)
{
    QImage red(320, 240, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const QString mark = folder.filePath(QStringLiteral("mark.bmp"));
    ASSERT_TRUE(red.save(mark, "bmp"));
    item("Picture file").setEditText(mark);
    item("Enable text/text stamp").setEditText(QStringLiteral("False"));
    item("Enable time/time stamp").setEditText(QStringLiteral("False"));
    form->LoadWatermark();
    form->ComposePicture(false);
    const auto plain = form->OutputPicture.take();
    ASSERT_NE(plain, nullptr);

    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(item("Enable picture stamp").IsOptionOn());
    EXPECT_TRUE(module->ActionMark->isChecked());
    const auto stamped = form->OutputPicture.take();
    ASSERT_NE(stamped, plain) << "the picture is composed again";
    const std::uint8_t *px = stamped->picture().row(120) + 160 * 3;
    EXPECT_EQ(px[2], 255);
    EXPECT_EQ(px[1], 0);

    press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(item("Enable picture stamp").IsOptionOn());
    EXPECT_FALSE(module->ActionMark->isChecked());
}

TEST_F(KeysForm, CtrlLShowsTheLastSavedPictureAfterALocalSave)
{
    QTemporaryDir pictures;
    item("Picture Target Folder").setEditText(pictures.path());
    form->ComposePicture(false);
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(module->ActionLastSaved->isChecked()) << "nothing saved yet: the key passes";

    press(Qt::Key_I, Qt::ControlModifier); // capture now
    ASSERT_TRUE(QTest::qWaitFor([&] { return module->ActionLastSaved->isEnabled(); }, 5000));
    EXPECT_TRUE(QFile::exists(pictures.filePath(QStringLiteral("vq0001.jpg"))));
    auto *lastShot = qobject_cast<vq::imaging::ImagerWidget *>(form->ImageLastShot);
    ASSERT_NE(lastShot, nullptr);
    EXPECT_EQ(lastShot->workImage().size(), QSize(320, 240));

    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(module->ActionLastSaved->isChecked());
    EXPECT_TRUE(form->ImageLastShot->isVisible());
    EXPECT_FALSE(form->ImageMain->isVisible());
    // The tool bar button runs the same handler: toggled first, then shown.
    module->ActionLastSaved->trigger();
    EXPECT_FALSE(module->ActionLastSaved->isChecked());
    EXPECT_FALSE(form->ImageLastShot->isVisible());
    EXPECT_TRUE(form->ImageMain->isVisible());
}

TEST_F(KeysForm, DeleteOnTheImagePageAsksFirst)
{
    const QString album = showAOfTwoPictures(Qt::Key_I);
    ASSERT_EQ(page(), form->TabSheetImage);
    ASSERT_TRUE(QFileInfo(form->SelectedPath).isFile());

    form->InspectorImageEffectsView->setFocus();
    confirm->answers = {false};
    press(Qt::Key_Delete);
    EXPECT_EQ(confirm->asked, QStringList{QString::fromLatin1(vq::album::kDeleteQuestion)});
    EXPECT_TRUE(QFile::exists(album + QStringLiteral("/a.jpg")));
    press(Qt::Key_Right);
    EXPECT_EQ(form->SelectedPath, album + QStringLiteral("/b.jpg"));
}

// A change of style keeps the highlighted file, and with it the tool bar's Delete.
TEST_F(KeysForm, ViewStylesKeepTheAlbumDeleteOfTheHighlightedFile)
{
    const QString album = showAOfTwoPictures(Qt::Key_A);
    ASSERT_EQ(page(), form->TabSheetAlbum);
    ASSERT_TRUE(form->ShellListView1->hasListFocus());
    ASSERT_TRUE(module->ActionDelete->isEnabled());
    const struct {
        const char *how;
        std::function<void()> choose;
        int style;
    } cases[] = {
        {"Ctrl+Alt+C", [&] { press(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier); }, 0},
        {"Ctrl+Alt+P", [&] { press(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier); }, 3},
        {"Ctrl+Alt+S", [&] { press(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier); }, 1},
        {"Ctrl+Alt+L", [&] { press(Qt::Key_L, Qt::ControlModifier | Qt::AltModifier); }, 2},
        {"View: Report", [&] { module->ActionReport->trigger(); }, 3},
        {"View: Icon", [&] { module->ActionIcon->trigger(); }, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        c.choose();
        EXPECT_EQ(form->ShellListView1->viewStyle(), c.style);
        EXPECT_EQ(form->ShellListView1->itemIndex(), form->AlbumList->indexOfPath(album + QStringLiteral("/a.jpg")));
        EXPECT_TRUE(form->ShellListView1->hasListFocus());
        EXPECT_TRUE(module->ActionDelete->isEnabled());
    }
    confirm->answers = {true};
    module->ActionDelete->trigger();
    EXPECT_FALSE(QFile::exists(album + QStringLiteral("/a.jpg")));
}

TEST_F(KeysForm, TypingIntoAnOptionEditorTypesAndStaysOnThePage)
{
    TwwInspectorItem &user = item("FTPUsername");
    auto *editor = qobject_cast<QLineEdit *>(form->InspectorOptionsView->openEditor(user));
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    editor->clear();
    QTest::keyClick(editor, 'A', Qt::ShiftModifier); // a capital A, as typed
    QTest::keyClicks(editor, QStringLiteral("nna"));
    EXPECT_EQ(editor->text(), QStringLiteral("Anna"));
    EXPECT_EQ(page(), form->TabSheetWebCam);
    press(Qt::Key_Home);
    press(Qt::Key_Delete);
    EXPECT_EQ(editor->text(), QStringLiteral("nna")) << "the editing keys edit";
    // Function keys still act.
    press(Qt::Key_F8);
    EXPECT_EQ(form->fcPanelInspector->width(), 1);
}

} // namespace
