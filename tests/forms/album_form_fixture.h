#pragma once
// The main window with its Album and Image pages under the offscreen platform: real folders,
// pictures and videos made by the tests, fakes for the questions and the save dialog.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "album/album_fixtures.h"
#include "album/album_list_model.h"
#include "album/album_list_view.h"
#include "album/album_texts.h"
#include "album/folder_tree.h"
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "imaging/imager_widget.h"
#include "imaging/qimage_bridge.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/tray_service.h"
#include "shell/app_paths.h"

namespace vq::album::test {

class AlbumForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        vq::shell::AppPaths::setProgramFolderForTesting(folder.path());
        album = folder.path() + QStringLiteral("/My Pictures");
        module = std::make_unique<TDataModule1>(std::make_unique<vq::desktop::FakeTrayService>());
        DataModule1 = module.get();
        form = std::make_unique<TFormGhost>(*module, FormServices{&desktop, &errors});
        FormGhost = form.get();
        form->AlbumConfirm = confirm;
        form->AlbumSaveDialog = saveDialog;
        form->AlbumFileOps = files;
        form->resize(900, 700);
    }
    void TearDown() override
    {
        form.reset();
        module.reset();
        vq::shell::AppPaths::setProgramFolderForTesting(QString());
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
    QString log() const
    {
        QFile f(folder.path() + QStringLiteral("/vq.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    void makeFivePictures()
    {
        QDir().mkdir(album);
        for (int i = 1; i <= 5; ++i)
            writeJpeg(at(QStringLiteral("p%1.jpg").arg(i)), 40 + i, 30);
    }

    QTemporaryDir folder;
    QString album;
    vq::desktop::FakeDesktopServices desktop;
    vq::desktop::FakeErrorReporter errors;
    std::shared_ptr<FakeConfirm> confirm = std::make_shared<FakeConfirm>();
    std::shared_ptr<FakeSaveDialog> saveDialog = std::make_shared<FakeSaveDialog>();
    std::shared_ptr<FakeFileOps> files = std::make_shared<FakeFileOps>();
    std::unique_ptr<TDataModule1> module;
    std::unique_ptr<TFormGhost> form;
};

} // namespace vq::album::test
