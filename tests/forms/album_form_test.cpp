// The Album and Image pages on the real main window under the offscreen platform: real folders,
// pictures and videos made by the tests, fakes for the questions and the save dialog.
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include "album/avi_page.h"
#include "album_form_fixture.h"

using namespace vq::album::test;

namespace {

TEST_F(AlbumForm, FirstVisitMakesMyPicturesAndListsItsMedia)
{
    openAlbum();
    EXPECT_TRUE(QFileInfo(album).isDir());
    EXPECT_TRUE(form->AlbumOpened);
    EXPECT_EQ(form->ShellTreeView1->selectedFolder(), album);
    EXPECT_EQ(form->AlbumList->count(), 0);

    QDir(album).mkdir(QStringLiteral("sub"));
    writeJpeg(at(QStringLiteral("a.jpg")), 640, 480);
    writeBmp(at(QStringLiteral("b.BMP")), 8, 6);
    writeAvi(at(QStringLiteral("c.avi")), 32, 24, 3);
    writeJpeg(at(QStringLiteral("d.png")), 8, 8);
    openAlbum();
    EXPECT_EQ(form->AlbumList->count(), 4) << "the folder and three media files";
    openImagePage();
    EXPECT_EQ(form->AlbumList->count(), 3) << "the Image page lists files only";
}

TEST_F(AlbumForm, SelectingAPictureShowsItAndItsStatistics)
{
    QDir().mkdir(album);
    writeJpeg(at(QStringLiteral("a.jpg")), 640, 480);
    writeJpeg(at(QStringLiteral("b.jpg")), 20, 10);
    openAlbum();
    select(QStringLiteral("a.jpg"));
    EXPECT_EQ(form->SelectedPath, at(QStringLiteral("a.jpg")));
    EXPECT_EQ(form->fcLabelName->text(), QStringLiteral("a.jpg"));
    EXPECT_EQ(form->fcLabelSize->text(), QStringLiteral("640x480"));
    EXPECT_EQ(form->fcLabelKB->text(), vq::album::kbText(QFileInfo(at(QStringLiteral("a.jpg"))).size()));
    EXPECT_EQ(form->fcLabelImageCount->text(), QStringLiteral("1 from 2"));
    EXPECT_FALSE(form->fcImagerAlbumPreview->isHidden());
    EXPECT_FALSE(form->fcPanelStatisticsImage->isHidden());
    EXPECT_EQ(form->AlbumViewer()->size(), QSize(640, 480));
    EXPECT_EQ(form->fcImagerAlbumPreview->model().picture().width(), 640);
    EXPECT_TRUE(module->ActionDelete->isEnabled());
    EXPECT_FALSE(form->Splitter3->isHidden()) << "the viewer's options open for a picture";
}

TEST_F(AlbumForm, AFolderOrEmptySpaceHidesThePreviews)
{
    QDir().mkdir(album);
    QDir(album).mkdir(QStringLiteral("sub"));
    writeJpeg(at(QStringLiteral("a.jpg")), 16, 16);
    openAlbum();
    select(QStringLiteral("a.jpg"));
    select(QStringLiteral("sub"));
    EXPECT_TRUE(form->fcLabelName->text().isEmpty());
    EXPECT_TRUE(form->fcImagerAlbumPreview->isHidden());
    EXPECT_TRUE(form->Splitter3->isHidden());
    EXPECT_FALSE(module->ActionDelete->isEnabled());
    EXPECT_EQ(form->SelectedPath, at(QStringLiteral("sub")));

    select(QStringLiteral("a.jpg"));
    form->ShellListView1->setItemIndex(-1);
    form->ShellListView1Click(nullptr);
    EXPECT_FALSE(form->fcImagerAlbumPreview->isHidden()) << "empty space only collapses the options";
    EXPECT_TRUE(form->Splitter3->isHidden());
}

// Back, Home and the tree leave the list with no selection: the last folder's picture goes too.
TEST_F(AlbumForm, ChangingTheFolderClearsThePreview)
{
    QDir().mkdir(album);
    QDir(album).mkdir(QStringLiteral("sub"));
    writeJpeg(at(QStringLiteral("sub/a.jpg")), 16, 16);
    writeAvi(at(QStringLiteral("sub/c.avi")), 32, 24, 3);
    openAlbum();
    const struct {
        const char *file;
        void (TDataModule1::*leave)(QObject *);
    } cases[] = {{"sub/a.jpg", &TDataModule1::ActionBackExecute},
                 {"sub/c.avi", &TDataModule1::ActionBackExecute},
                 {"sub/a.jpg", &TDataModule1::ActionHomeExecute}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        form->AlbumList->setFolder(at(QStringLiteral("sub")));
        select(QString::fromLatin1(c.file));
        ASSERT_FALSE(form->fcLabelName->text().isEmpty());
        (module.get()->*c.leave)(nullptr);
        EXPECT_EQ(form->AlbumList->folder(), album);
        EXPECT_EQ(form->ShellListView1->itemIndex(), -1);
        EXPECT_TRUE(form->fcImagerAlbumPreview->isHidden());
        EXPECT_TRUE(form->fcPanelStatisticsImage->isHidden());
        EXPECT_TRUE(form->AlbumViewer()->isHidden());
        EXPECT_TRUE(form->albumMedia().album.panel->isHidden());
        EXPECT_FALSE(form->albumMedia().album.player.isOpen()) << "no video plays on behind the list";
        EXPECT_TRUE(form->fcLabelName->text().isEmpty());
        EXPECT_TRUE(form->albumMedia().album.name->text().isEmpty());
    }
}

TEST_F(AlbumForm, ACorruptPictureIsLoggedAndNamedNeverCrashes)
{
    QDir().mkdir(album);
    writeJpeg(at(QStringLiteral("a.jpg")), 16, 16);
    writeBytes(at(QStringLiteral("bad.jpg")), "this is no JPEG");
    writeJpeg(at(QStringLiteral("jpeg.bmp")), 8, 8);
    writeBytes(at(QStringLiteral("bad.avi")), "RIFF....AVI not really");
    openAlbum();
    for (const char *name : {"bad.jpg", "jpeg.bmp"}) {
        select(QStringLiteral("a.jpg"));
        select(QString::fromLatin1(name));
        EXPECT_TRUE(form->fcImagerAlbumPreview->isHidden()) << name;
        EXPECT_EQ(form->fcLabelName->text(), QString::fromLatin1(name)) << "the failed file is the one named";
        EXPECT_EQ(form->SelectedPath, at(QString::fromLatin1(name)));
    }
    select(QStringLiteral("bad.avi"));
    EXPECT_TRUE(form->fcImagerAlbumPreview->isHidden());
    const QString text = logText();
    EXPECT_TRUE(text.contains(QStringLiteral("Load album image file failed"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Open album avi file failed"))) << text.toStdString();

    // Deleting now removes the failed file, not the picture shown before it.
    select(QStringLiteral("bad.jpg"));
    confirm->answers = {true};
    form->DeleteSelectedAlbumFile();
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("bad.jpg"))));
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("a.jpg"))));
}

TEST_F(AlbumForm, SaveAndCopyAfterAFailedOrMissingPictureTouchNothing)
{
    QDir().mkdir(album);
    writeJpeg(at(QStringLiteral("a.jpg")), 64, 48, Qt::green);
    const QByteArray broken("this is no JPEG, and must stay so");
    writeBytes(at(QStringLiteral("bad.jpg")), broken);
    writeJpeg(at(QStringLiteral("gone.jpg")), 16, 16);
    openImagePage();
    QFile::remove(at(QStringLiteral("gone.jpg"))); // still listed, missing on disk
    const QImage marker = flatImage(3, 3, Qt::magenta);
    for (const char *name : {"bad.jpg", "gone.jpg"}) {
        select(QStringLiteral("a.jpg"));
        select(QString::fromLatin1(name));
        QGuiApplication::clipboard()->setImage(marker);
        module->ActionCopyImageExecute(nullptr);
        EXPECT_EQ(QGuiApplication::clipboard()->image().size(), marker.size()) << name << ": nothing was copied";

        confirm->answers = {true};
        saveDialog->proposedName.clear();
        saveDialog->choice = vq::album::SaveChoice{at(QString::fromLatin1(name)), 1};
        module->ActionSaveImageExecute(nullptr);
        EXPECT_TRUE(saveDialog->proposedName.isEmpty()) << name << ": no save was offered";
    }
    QFile kept(at(QStringLiteral("bad.jpg")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), broken) << "the broken file is left byte for byte";
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("gone.jpg"))));
    EXPECT_TRUE(confirm->asked.isEmpty());

    // A good picture again: both work.
    select(QStringLiteral("a.jpg"));
    module->ActionCopyImageExecute(nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(64, 48));
}

TEST_F(AlbumForm, ImagePageNavigatesFirstNextLastWithoutWrapping)
{
    makeFivePictures();
    openImagePage();
    ASSERT_EQ(form->AlbumList->count(), 5);
    module->ActionFirstImageExecute(nullptr);
    EXPECT_EQ(form->ShellListView1->itemIndex(), 0);
    EXPECT_FALSE(module->ActionPrevImage->isEnabled());
    EXPECT_EQ(form->fcLabelImageName->text(), QStringLiteral("p1.jpg"));
    module->ActionNextImageExecute(nullptr);
    EXPECT_EQ(form->fcLabelImageName->text(), QStringLiteral("p2.jpg"));
    EXPECT_EQ(form->fcLabelImageCount->text(), QStringLiteral("2 from 5"));
    module->ActionLastImageExecute(nullptr);
    EXPECT_EQ(form->ShellListView1->itemIndex(), 4);
    module->ActionNextImageExecute(nullptr);
    EXPECT_EQ(form->ShellListView1->itemIndex(), 4);
    EXPECT_FALSE(module->ActionNextImage->isEnabled());
    EXPECT_FALSE(module->ActionLastImage->isEnabled());
    EXPECT_TRUE(module->ActionFirstImage->isEnabled());
    EXPECT_EQ(form->fcLabelImageSize->text(), QStringLiteral("45x30"));

    // The slide show wraps; leaving the page stops it.
    module->ActionSlideImageExecute(nullptr);
    EXPECT_TRUE(module->ActionSlideImage->isChecked());
    EXPECT_TRUE(module->TimerImageSlide->enabled());
    module->TimerImageSlideTimer(nullptr);
    EXPECT_EQ(form->ShellListView1->itemIndex(), 0);
    form->fcButtonGroupTitlefcShapeBtnAlbum->setChecked(true);
    module->TimerImageSlideTimer(nullptr);
    EXPECT_FALSE(module->ActionSlideImage->isChecked());
    EXPECT_FALSE(module->TimerImageSlide->enabled());
}

TEST_F(AlbumForm, AnEmptyFolderDisablesTheImageActions)
{
    QDir().mkdir(album);
    openImagePage();
    for (QAction *a : {module->ActionFirstImage, module->ActionNextImage, module->ActionSaveImage,
                       module->ActionDeleteImage, module->ActionIncImage})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}

TEST_F(AlbumForm, ZoomStepsAndRealSize)
{
    QDir().mkdir(album);
    writeJpeg(at(QStringLiteral("a.jpg")), 640, 480);
    openImagePage();
    select(QStringLiteral("a.jpg"));
    module->ActionIncImageExecute(nullptr);
    EXPECT_EQ(form->fcLabelImageSize->text(), QStringLiteral("672x504"));
    EXPECT_EQ(form->AlbumViewer()->size(), QSize(672, 504));
    EXPECT_TRUE(form->fcLabelImageKB->text().isEmpty());
    module->ActionDecImageExecute(nullptr);
    EXPECT_EQ(form->fcLabelImageSize->text(), QStringLiteral("607x455")) << "level 0 is skipped on the way down";
    module->ActionRealImageExecute(nullptr);
    EXPECT_EQ(form->fcLabelImageSize->text(), QStringLiteral("640x480"));
    EXPECT_FALSE(form->fcLabelImageKB->text().isEmpty());
    EXPECT_EQ(module->ImageZoomPercent, 0);
}

TEST_F(AlbumForm, DeleteAsksAndRemovesOnlyAfterYes)
{
    makeFivePictures();
    openImagePage();
    select(QStringLiteral("p3.jpg"));
    confirm->answers = {false};
    module->ActionDeleteImageExecute(nullptr);
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("p3.jpg"))));
    EXPECT_EQ(confirm->asked, QStringList{QString::fromLatin1(vq::album::kDeleteQuestion)});

    confirm->answers = {true};
    module->ActionDeleteImageExecute(nullptr);
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("p3.jpg"))));
    EXPECT_EQ(form->AlbumList->count(), 4);
    EXPECT_EQ(form->SelectedPath, at(QStringLiteral("p4.jpg"))) << "the neighbour is shown";
    EXPECT_EQ(form->fcLabelImageName->text(), QStringLiteral("p4.jpg"));
    EXPECT_EQ(form->ShellListView1->itemIndex(), form->AlbumList->indexOfPath(at(QStringLiteral("p4.jpg"))));
}

TEST_F(AlbumForm, ToolBarDeleteNeedsTheListsFocusAndReportsAFailure)
{
    makeFivePictures();
    openAlbum();
    select(QStringLiteral("p5.jpg"));
    bool focused = false;
    form->AlbumListHasFocus = [&] { return focused; };
    confirm->answers = {true, true};
    module->ActionDeleteExecute(nullptr);
    EXPECT_TRUE(confirm->asked.isEmpty()) << "without the focus nothing is asked";
    focused = true;
    fileOps->failRemove = true;
    module->ActionDeleteExecute(nullptr);
    EXPECT_TRUE(QFile::exists(at(QStringLiteral("p5.jpg"))));
    EXPECT_EQ(confirm->reported.size(), 1);
    EXPECT_TRUE(confirm->reported.value(0).startsWith(QStringLiteral("Delete album file failed")));
    EXPECT_EQ(form->SelectedPath, at(QStringLiteral("p5.jpg")));
    fileOps->failRemove = false;
    module->ActionDeleteExecute(nullptr);
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("p5.jpg"))));
    EXPECT_EQ(form->SelectedPath, at(QStringLiteral("p4.jpg"))) << "the last one's neighbour is before it";
}

TEST_F(AlbumForm, SaveAsWritesAFileAnOutsideReaderOpens)
{
    QDir().mkdir(album);
    writeJpeg(at(QStringLiteral("a.b.jpg")), 64, 48);
    openImagePage();
    select(QStringLiteral("a.b.jpg"));
    form->InspectorImageEffects->FindItemByTagString(QStringLiteral("Enable Image Effects"))->SetOptionOn(true);
    saveDialog->choice = vq::album::SaveChoice{at(QStringLiteral("x")), 1};
    module->ActionSaveImageExecute(nullptr);
    EXPECT_EQ(saveDialog->proposedName, QStringLiteral("a"));
    EXPECT_EQ(saveDialog->initialDir, album);
    QImageReader reader(at(QStringLiteral("x.jpg")));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.read().size(), QSize(64, 48));
    EXPECT_EQ(form->SelectedPath, at(QStringLiteral("x.jpg"))) << "a copy in the album is shown";
    EXPECT_EQ(form->fcLabelImageName->text(), QStringLiteral("x.jpg"));
    EXPECT_FALSE(form->InspectorImageEffects->FindItemByTagString(QStringLiteral("Enable Image Effects"))->IsOptionOn());

    // Into another folder as a bitmap: written, but the shown picture stays.
    QTemporaryDir other;
    saveDialog->choice = vq::album::SaveChoice{other.path() + QStringLiteral("/y"), 2};
    module->ActionSaveImageExecute(nullptr);
    EXPECT_FALSE(QImage(other.path() + QStringLiteral("/y.bmp")).isNull());
    EXPECT_EQ(form->SelectedPath, at(QStringLiteral("x.jpg")));

    // A folder standing at the target: a clear failure, nothing else changes.
    QDir(album).mkdir(QStringLiteral("z.jpg"));
    confirm->answers = {true};
    saveDialog->choice = vq::album::SaveChoice{at(QStringLiteral("z.jpg")), 1};
    module->ActionSaveImageExecute(nullptr);
    EXPECT_EQ(confirm->reported, QStringList{QString::fromLatin1(vq::album::kSaveFailed)});
    EXPECT_TRUE(logText().contains(QStringLiteral("Save image file failed")));
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("z.jpg"))).isDir());
}

TEST_F(AlbumForm, ViewStyleAndSortingComeFromTheSettingsAndGoBack)
{
    QDir().mkdir(album);
    form->InspectorOptions->FindItemByTagString(QStringLiteral("AlbumViewStyle"))->setEditText(QStringLiteral("0"));
    form->InspectorOptions->FindItemByTagString(QStringLiteral("AlbumSorted"))->setEditText(QStringLiteral("False"));
    form->applyAlbumList();
    EXPECT_EQ(form->ShellListView1->viewStyle(), 0);
    EXPECT_TRUE(module->ActionIcon->isChecked());
    EXPECT_FALSE(form->AlbumList->sorted());
    EXPECT_FALSE(module->ActionSorted->isChecked());
    openAlbum();
    module->ActionListExecute(nullptr);
    module->ActionSortedExecute(nullptr);
    form->commitSessionData();
    EXPECT_EQ(form->InspectorOptions->FindItemByTagString(QStringLiteral("AlbumViewStyle"))->EditText(),
              QStringLiteral("2"));
    EXPECT_EQ(form->InspectorOptions->FindItemByTagString(QStringLiteral("AlbumSorted"))->EditText(),
              QStringLiteral("True"));
    EXPECT_EQ(form->InspectorOptions->FindItemByTagString(QStringLiteral("AlbumPathName"))->EditText(), album);

    form->InspectorOptions->FindItemByTagString(QStringLiteral("AlbumViewStyle"))->setEditText(QStringLiteral("x"));
    form->applyAlbumList();
    EXPECT_EQ(form->ShellListView1->viewStyle(), 3);
}

// Catches: statistics panels sized before their texts changed, cutting "640x480" to "40x480".
TEST_F(AlbumForm, StatisticsShowTheirNumbersWholeAndElideOnlyALongName)
{
    QDir().mkdir(album);
    const QString longName = QStringLiteral("a-rather-long-name-of-a-picture-from-the-camera-at-noon.jpg");
    writeJpeg(at(QStringLiteral("s.jpg")), 8, 6);
    writeJpeg(at(longName), 640, 480);
    QFile pad(at(longName));
    ASSERT_TRUE(pad.open(QIODevice::Append));
    pad.write(QByteArray(200 * 1024, '\0'));
    pad.close();
    form->show();
    for (bool albumPage : {true, false}) {
        albumPage ? openAlbum() : openImagePage();
        select(QStringLiteral("s.jpg"));
        select(longName);
        QCoreApplication::processEvents();
        QWidget *panel = albumPage ? static_cast<QWidget *>(form->fcPanelStatisticsImage)
                                   : static_cast<QWidget *>(form->fcPanelStatisticsImageImage);
        for (QLabel *l : panel->findChildren<QLabel *>()) {
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->objectName().toStdString() << " is cut";
            EXPECT_LE(l->geometry().right(), panel->width()) << l->objectName().toStdString();
        }
        QLabel *name = albumPage ? form->fcLabelName : form->fcLabelImageName;
        EXPECT_EQ((albumPage ? form->fcLabelSize : form->fcLabelImageSize)->text(), QStringLiteral("640x480"));
        EXPECT_TRUE(name->text().endsWith(QStringLiteral(".jpg"))) << name->text().toStdString();
        EXPECT_EQ(name->toolTip(), longName) << "the whole name is the hint";
        if (albumPage) {
            EXPECT_LT(name->text().size(), longName.size()) << "a long name is elided beside the preview";
            EXPECT_GE(panel->x(), 0) << "the panel stays inside the album's left panel";
        }
    }
}

// Catches: the list read again at every mouse move of a splitter drag.
TEST_F(AlbumForm, DraggingTheAlbumSplitterReadsTheListOnceWhenItEnds)
{
    makeFivePictures();
    openAlbum();
    select(QStringLiteral("p2.jpg"));
    QSignalSpy reads(form->AlbumList, &QAbstractItemModel::modelReset);
    const int before = form->fcPanelAlbumLeft->width();
    const auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(2, 50), QPointF(x, 300), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(form->Splitter2, &e);
    };
    send(QEvent::MouseButtonPress, 300, Qt::LeftButton);
    for (int x = 310; x <= 360; x += 10)
        send(QEvent::MouseMove, x, Qt::LeftButton);
    EXPECT_EQ(reads.count(), 0) << "nothing is read during the drag";
    EXPECT_NE(form->fcPanelAlbumLeft->width(), before) << "the drag moves the panel edge";
    send(QEvent::MouseButtonRelease, 360, Qt::NoButton);
    EXPECT_EQ(reads.count(), 1);
    EXPECT_EQ(form->AlbumSplitterLeft, form->Splitter2->x());
    EXPECT_EQ(form->ShellListView1->itemIndex(), form->AlbumList->indexOfPath(at(QStringLiteral("p2.jpg"))))
        << "the selection is kept";
    send(QEvent::MouseButtonPress, 360, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 360, Qt::NoButton);
    EXPECT_EQ(reads.count(), 1) << "a click without a move reads nothing";
}

} // namespace
