#pragma once
// The main window with its Album and Image pages under the offscreen platform: real folders,
// pictures and videos made by the tests, fakes for the questions and the save dialog.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QImageReader>
#include <QLabel>

#include <gtest/gtest.h>

#include "form_fixture.h"

#include "album/album_fixtures.h"
#include "album/album_list_model.h"
#include "album/album_list_view.h"
#include "album/album_texts.h"
#include "album/folder_tree.h"
#include "imaging/imager_widget.h"
#include "imaging/qimage_bridge.h"

namespace vq::album::test {

class AlbumForm : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        album = folder.path() + QStringLiteral("/My Pictures");
        form->AlbumConfirm = confirm;
        form->AlbumSaveDialog = saveDialog;
        form->AlbumFileOps = fileOps;
        form->resize(900, 700);
    }
    QString at(const QString &name) const { return album + QLatin1Char('/') + name; }
    void openAlbum()
    {
        form->fcButtonGroupTitlefcShapeBtnAlbum->setChecked(true);
        form->fcButtonGroupTitlefcShapeBtnAlbumClick(nullptr);
    }
    void openImagePage()
    {
        form->fcButtonGroupTitlefcShapeBtnImage->setChecked(true);
        form->fcButtonGroupTitlefcShapeBtnImageClick(nullptr);
    }
    void select(const QString &name)
    {
        const int i = form->AlbumList->indexOfPath(at(name));
        ASSERT_GE(i, 0) << name.toStdString();
        form->ShellListView1->setItemIndex(i);
        form->ShellListView1Click(nullptr);
    }
    void makeFivePictures()
    {
        QDir().mkdir(album);
        for (int i = 1; i <= 5; ++i)
            writeJpeg(at(QStringLiteral("p%1.jpg").arg(i)), 40 + i, 30);
    }

    QString album;
    std::shared_ptr<FakeConfirm> confirm = std::make_shared<FakeConfirm>();
    std::shared_ptr<FakeSaveDialog> saveDialog = std::make_shared<FakeSaveDialog>();
    std::shared_ptr<FakeFileOps> fileOps = std::make_shared<FakeFileOps>();
};

} // namespace vq::album::test
