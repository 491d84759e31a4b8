// Deleting, reading, saving and copying album files, and still frames of album videos, on real
// files in a temporary folder.
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "album/album_delete.h"
#include "album/album_fixtures.h"
#include "album/album_list_model.h"
#include "album/album_picture.h"
#include "album/album_texts.h"
#include "album/avi_still.h"
#include "imaging/qimage_bridge.h"

using namespace vq::album;
using namespace vq::album::test;
using Kind = DeleteOutcome::Kind;

namespace {

class AlbumFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
    }
    QString at(const char *name) const { return root + QLatin1Char('/') + QString::fromLatin1(name); }
    void list()
    {
        model.setFilter([](const QFileInfo &fi) { return admitToAlbum(fi.fileName(), fi.isDir(), true); });
        ASSERT_TRUE(model.setFolder(root));
    }

    QTemporaryDir dir;
    QString root;
    AlbumListModel model;
    FakeConfirm confirm;
    FakeFileOps files;
};

// ---- delete ----

TEST_F(AlbumFiles, DeleteAsksAndRemovesOnlyAfterYes)
{
    for (const char *n : {"a.jpg", "b.jpg", "c.jpg"})
        writeJpeg(at(n), 4, 4);
    list();
    confirm.answers = {false, true};
    DeleteOutcome out = deleteListedFile(model, 1, confirm, files);
    EXPECT_EQ(out.kind, Kind::Cancelled);
    EXPECT_TRUE(QFile::exists(at("b.jpg")));
    int closes = 0;
    out = deleteListedFile(model, 1, confirm, files, [&] { ++closes; });
    EXPECT_EQ(out.kind, Kind::Deleted);
    EXPECT_FALSE(QFile::exists(at("b.jpg")));
    EXPECT_EQ(out.neighbour, at("c.jpg")) << "the entry after the deleted one";
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(confirm.asked, QStringList(2, QString::fromLatin1(kDeleteQuestion)));
    EXPECT_EQ(confirm.captions, QStringList(2, QStringLiteral("Varnolt WebCam")));
}

TEST_F(AlbumFiles, DeleteOfTheLastShowsTheOneBeforeAndOfTheOnlyOneNothing)
{
    writeJpeg(at("a.jpg"), 4, 4);
    writeJpeg(at("b.jpg"), 4, 4);
    list();
    confirm.answers = {true, true};
    EXPECT_EQ(deleteListedFile(model, 1, confirm, files).neighbour, at("a.jpg"));
    model.refresh();
    const DeleteOutcome only = deleteListedFile(model, 0, confirm, files);
    EXPECT_EQ(only.kind, Kind::Deleted);
    EXPECT_TRUE(only.neighbour.isEmpty());
}

TEST_F(AlbumFiles, FoldersLinksAndNoSelectionAreSafe)
{
    QDir(root).mkdir(QStringLiteral("sub.jpg"));
    writeJpeg(at("sub.jpg/keep.jpg"), 4, 4);
    writeJpeg(at("target.bmp"), 4, 4);
    ASSERT_TRUE(QFile::link(at("target.bmp"), at("link.jpg")));
    ASSERT_TRUE(QFile::link(at("sub.jpg"), at("dirlink.avi")));
    list();
    confirm.answers = {true, true, true, true};
    EXPECT_EQ(deleteListedFile(model, -1, confirm, files).kind, Kind::Nothing);
    EXPECT_EQ(deleteListedFile(model, model.indexOfPath(at("sub.jpg")), confirm, files).kind, Kind::Nothing);
    EXPECT_EQ(deleteListedFile(model, model.indexOfPath(at("dirlink.avi")), confirm, files).kind, Kind::Nothing);
    EXPECT_TRUE(confirm.asked.isEmpty()) << "nothing to delete, nothing asked";
    EXPECT_EQ(deleteListedFile(model, model.indexOfPath(at("link.jpg")), confirm, files).kind, Kind::Deleted);
    EXPECT_FALSE(QFileInfo(at("link.jpg")).isSymLink());
    EXPECT_TRUE(QFile::exists(at("target.bmp"))) << "the link goes, its target stays";
    EXPECT_TRUE(QFile::exists(at("sub.jpg/keep.jpg")));
}

TEST_F(AlbumFiles, AFailedRemoveIsReportedNotTakenForSuccess)
{
    writeJpeg(at("a.jpg"), 4, 4);
    list();
    confirm.answers = {true};
    files.failRemove = true;
    EXPECT_EQ(deleteListedFile(model, 0, confirm, files).kind, Kind::Failed);
    EXPECT_TRUE(QFile::exists(at("a.jpg")));
}

TEST_F(AlbumFiles, AFileGoneBeforeTheAnswerIsAFailure)
{
    writeJpeg(at("a.jpg"), 4, 4);
    list();
    confirm.answers = {true};
    const DeleteOutcome out = deleteListedFile(model, 0, confirm, files, [&] { QFile::remove(at("a.jpg")); });
    EXPECT_EQ(out.kind, Kind::Failed);
    EXPECT_TRUE(files.removed.isEmpty());
}

// ---- reading ----

TEST_F(AlbumFiles, PicturesAreReadByTheirExtensionsKind)
{
    writeJpeg(at("a.jpg"), 64, 48);
    writeBmp(at("b.BMP"), 7, 5);
    const struct {
        const char *name;
        int w, h;
    } good[] = {{"a.jpg", 64, 48}, {"b.BMP", 7, 5}};
    for (const auto &c : good) {
        vq::imaging::TfcBitmap out;
        QString error;
        ASSERT_TRUE(loadAlbumPicture(at(c.name), out, &error)) << c.name << " " << error.toStdString();
        EXPECT_EQ(out.width(), c.w);
        EXPECT_EQ(out.height(), c.h);
    }
}

TEST_F(AlbumFiles, BrokenPicturesFailWithAReason)
{
    writeBytes(at("text.jpg"), "not a picture at all");
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        flatImage(4, 4, Qt::green).save(&buf, "PNG");
    }
    writeBytes(at("png.jpg"), png);
    writeJpeg(at("jpeg.bmp"), 8, 8);
    writeBytes(at("cut.jpg"), jpegBytes(32, 32, Qt::red).left(20));
    writeBytes(at("empty.bmp"), QByteArray());
    QDir(root).mkdir(QStringLiteral("folder.jpg"));
    for (const char *n : {"text.jpg", "png.jpg", "jpeg.bmp", "cut.jpg", "empty.bmp", "folder.jpg", "missing.jpg"}) {
        vq::imaging::TfcBitmap out;
        QString error;
        EXPECT_FALSE(loadAlbumPicture(at(n), out, &error)) << n;
        EXPECT_FALSE(error.isEmpty()) << n;
        EXPECT_TRUE(out.isBlank()) << n;
    }
}

// ---- saving ----

TEST_F(AlbumFiles, SavedFilesOpenInAnOutsideReader)
{
    const QImage picture = flatImage(40, 30, QColor(200, 30, 60));
    const struct {
        const char *name;
        int filter;
        const char *format;
    } cases[] = {{"x.jpg", 1, "jpeg"}, {"y.bmp", 2, "bmp"}, {"z.png", 1, "jpeg"}};
    for (const auto &c : cases) {
        QString error;
        ASSERT_EQ(saveAlbumPicture(picture, at(c.name), c.filter, 90, confirm, &error), SaveResult::Written)
            << error.toStdString();
        QImageReader reader(at(c.name));
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name << ": the data follow the filter";
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << c.name;
        EXPECT_EQ(back.size(), QSize(40, 30));
        const QColor mid = back.pixelColor(20, 15);
        EXPECT_NEAR(mid.red(), 200, 6);
        EXPECT_NEAR(mid.green(), 30, 6);
    }
    EXPECT_TRUE(confirm.asked.isEmpty());
    QFile bmp(at("y.bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray header = bmp.read(30);
    ASSERT_EQ(header.size(), 30);
    EXPECT_EQ(static_cast<unsigned char>(header[28]), 24u) << "a 24-bit bitmap";
}

TEST_F(AlbumFiles, OverwriteAsksAndCancelKeepsTheOldFile)
{
    writeBytes(at("old.jpg"), "old contents");
    const QImage picture = flatImage(8, 8, Qt::yellow);
    confirm.answers = {false, true};
    EXPECT_EQ(saveAlbumPicture(picture, at("old.jpg"), 1, 90, confirm), SaveResult::Declined);
    QFile f(at("old.jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    f.close();
    EXPECT_EQ(confirm.asked, QStringList{QString::fromLatin1(kOverwriteQuestion)});
    EXPECT_EQ(saveAlbumPicture(picture, at("old.jpg"), 1, 90, confirm), SaveResult::Written);
    EXPECT_FALSE(QImage(at("old.jpg")).isNull());
}

TEST_F(AlbumFiles, AFolderAtTheTargetFailsCleanly)
{
    QDir(root).mkdir(QStringLiteral("y.jpg"));
    confirm.answers = {true};
    QString error;
    EXPECT_EQ(saveAlbumPicture(flatImage(4, 4, Qt::red), at("y.jpg"), 1, 90, confirm, &error), SaveResult::Failed);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(at("y.jpg")).isDir());
    EXPECT_EQ(saveAlbumPicture(QImage(), at("none.jpg"), 1, 90, confirm), SaveResult::Failed);
    EXPECT_EQ(saveAlbumPicture(flatImage(4, 4, Qt::red), at("missing/x.jpg"), 2, 90, confirm), SaveResult::Failed);
}

TEST_F(AlbumFiles, ClipboardGetsThePictureAsShown)
{
    const QImage picture = flatImage(9, 7, QColor(10, 120, 250));
    copyPictureToClipboard(picture);
    const QImage back = QGuiApplication::clipboard()->image();
    ASSERT_EQ(back.size(), QSize(9, 7));
    EXPECT_EQ(back.pixelColor(4, 3), QColor(10, 120, 250));
}

// ---- still frames ----

TEST_F(AlbumFiles, StillFramesHaveTheirOwnColourAndClampToTheLast)
{
    writeAvi(at("v.avi"), 32, 24, 5);
    AviSummary summary;
    QString error;
    ASSERT_TRUE(readAviSummary(at("v.avi"), summary, &error)) << error.toStdString();
    EXPECT_EQ(summary.width, 32);
    EXPECT_EQ(summary.height, 24);
    EXPECT_EQ(summary.frameCount, 5);
    for (int k : {0, 1, 4, 5, 1000}) {
        const QImage frame = aviStillFrame(at("v.avi"), k);
        ASSERT_EQ(frame.size(), QSize(32, 24)) << k;
        const QColor expected = frameColour(std::min(k, 4));
        EXPECT_EQ(frame.pixelColor(0, 0), expected) << k;
        EXPECT_EQ(frame.pixelColor(31, 23), expected) << k;
    }
}

TEST_F(AlbumFiles, BrokenVideosGiveNoFrame)
{
    writeBytes(at("text.avi"), "RIFF but not really an AVI file");
    writeAvi(at("good.avi"), 16, 16, 3);
    QFile good(at("good.avi"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    writeBytes(at("cut.avi"), good.read(100));
    for (const char *n : {"text.avi", "cut.avi", "missing.avi"}) {
        AviSummary s;
        EXPECT_FALSE(readAviSummary(at(n), s)) << n;
        EXPECT_TRUE(aviStillFrame(at(n), 0).isNull()) << n;
    }
}

} // namespace
