// The album list on real folders: filter, order, reselect by exact path, back, the view styles
// and the view's own keys.
#include <QDir>
#include <QFileSystemModel>
#include <QIcon>
#include <QFile>
#include <QKeyEvent>
#include <QListView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "album/album_fixtures.h"
#include "album/album_folder.h"
#include "album/album_list_model.h"
#include "album/album_list_view.h"
#include "album/album_texts.h"
#include "album/folder_tree.h"

using namespace vq::album;
using namespace vq::album::test;

namespace {

class AlbumList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        model.setFilter([this](const QFileInfo &fi) {
            ++asked;
            return admitToAlbum(fi.fileName(), fi.isDir(), albumPage);
        });
    }
    void touch(const QString &name)
    {
        QFile f(root + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList names() const
    {
        QStringList out;
        for (int i = 0; i < model.count(); ++i)
            out << fileNamePart(model.folderAt(i).pathName);
        return out;
    }

    QTemporaryDir dir;
    QString root;
    AlbumListModel model;
    bool albumPage = true;
    int asked = 0;
};

TEST_F(AlbumList, AlbumPageListsFoldersAndMediaImagePageOnlyMedia)
{
    QDir(root).mkdir(QStringLiteral("sub"));
    for (const char *n : {"a.jpg", "b.BMP", "c.avi", "d.png", ".hidden.jpg"})
        touch(QString::fromLatin1(n));
    ASSERT_TRUE(model.setFolder(root));
    EXPECT_EQ(names(), (QStringList{"sub", "a.jpg", "b.BMP", "c.avi"}));
    EXPECT_EQ(asked, 5) << "the filter is asked once per entry, hidden names are not read";
    EXPECT_TRUE(model.folderAt(0).isFolder);
    albumPage = false;
    model.refresh();
    EXPECT_EQ(names(), (QStringList{"a.jpg", "b.BMP", "c.avi"}));
}

TEST_F(AlbumList, SortedPutsFoldersFirstAndNumbersInNumericOrder)
{
    QDir(root).mkdir(QStringLiteral("zsub"));
    for (const char *n : {"img10.jpg", "img9.jpg", "Img2.jpg"})
        touch(QString::fromLatin1(n));
    ASSERT_TRUE(model.setFolder(root));
    EXPECT_EQ(names(), (QStringList{"zsub", "Img2.jpg", "img9.jpg", "img10.jpg"}));
    model.setSorted(false);
    QStringList unsorted;
    for (const QFileInfo &fi : QDir(root).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Unsorted))
        unsorted << fi.fileName();
    EXPECT_EQ(names(), unsorted);
}

TEST_F(AlbumList, PathsAreExactAndReselectIsCaseSensitive)
{
    touch(QStringLiteral("a.jpg"));
    touch(QStringLiteral("A.jpg"));
    touch(QStringLiteral(" b.jpg"));
    ASSERT_TRUE(model.setFolder(root));
    const int upper = model.indexOfPath(root + QStringLiteral("/A.jpg"));
    ASSERT_GE(upper, 0);
    EXPECT_EQ(fileNamePart(model.folderAt(upper).pathName), QStringLiteral("A.jpg"));
    EXPECT_NE(model.indexOfPath(root + QStringLiteral("/a.jpg")), upper);
    EXPECT_GE(model.indexOfPath(root + QStringLiteral("/ b.jpg")), 0) << "a leading blank is part of the name";
    EXPECT_EQ(model.indexOfPath(root + QStringLiteral("/b.jpg")), -1);
}

TEST_F(AlbumList, BrokenLinksAndPipesAreNotListedLinksToFoldersAreFolders)
{
    QDir(root).mkdir(QStringLiteral("real"));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/real"), root + QStringLiteral("/link.jpg")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/broken.jpg")));
    ASSERT_TRUE(model.setFolder(root));
    EXPECT_EQ(names(), (QStringList{"link.jpg", "real"}));
    EXPECT_TRUE(model.folderAt(0).isFolder);
}

TEST_F(AlbumList, BackGoesUpAndStopsAtTheRoot)
{
    QDir(root).mkdir(QStringLiteral("sub"));
    ASSERT_TRUE(model.setFolder(root + QStringLiteral("/sub")));
    QSignalSpy changed(&model, &AlbumListModel::folderChanged);
    EXPECT_TRUE(model.back());
    EXPECT_EQ(model.folder(), root);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(model.setFolder(QStringLiteral("/")));
    EXPECT_FALSE(model.back());
    EXPECT_EQ(model.folder(), QStringLiteral("/"));
    EXPECT_EQ(folderNestingLevel(QStringLiteral("/")), 0);
    EXPECT_EQ(folderNestingLevel(QStringLiteral("/a/b")), 2);
    EXPECT_FALSE(model.setFolder(root + QStringLiteral("/missing")));
}

TEST_F(AlbumList, UpdateHoldsTheResetUntilItEnds)
{
    touch(QStringLiteral("a.jpg"));
    ASSERT_TRUE(model.setFolder(root));
    QSignalSpy reread(&model, &AlbumListModel::reread);
    model.beginUpdate();
    touch(QStringLiteral("b.jpg"));
    model.refresh();
    model.refresh();
    EXPECT_EQ(reread.count(), 0);
    EXPECT_EQ(model.count(), 2) << "the rows themselves are current at once";
    model.endUpdate();
    EXPECT_EQ(reread.count(), 1);
}

class AlbumListViewTest : public AlbumList {
protected:
    void SetUp() override
    {
        AlbumList::SetUp();
        QDir(root).mkdir(QStringLiteral("sub"));
        touch(QStringLiteral("sub/inner.jpg"));
        touch(QStringLiteral("a.jpg"));
        touch(QStringLiteral("b.jpg"));
        ASSERT_TRUE(model.setFolder(root));
        view = std::make_unique<AlbumListView>(model);
        view->resize(300, 200);
        view->show();
    }
    void key(int k)
    {
        QTest::keyClick(view->currentView(), static_cast<Qt::Key>(k));
    }
    std::unique_ptr<AlbumListView> view;
};

TEST_F(AlbumListViewTest, StylesMapToTheViewModesAndKeepTheSelection)
{
    view->setItemIndex(2);
    const struct {
        int style;
        bool report;
        QListView::ViewMode mode;
        QListView::Flow flow;
    } table[] = {{0, false, QListView::IconMode, QListView::LeftToRight},
                 {1, false, QListView::ListMode, QListView::LeftToRight},
                 {2, false, QListView::ListMode, QListView::TopToBottom},
                 {3, true, QListView::ListMode, QListView::TopToBottom}};
    for (const auto &c : table) {
        view->setViewStyle(c.style);
        EXPECT_EQ(view->viewStyle(), c.style);
        EXPECT_EQ(qobject_cast<QTreeView *>(view->currentView()) != nullptr, c.report) << c.style;
        if (auto *lv = qobject_cast<QListView *>(view->currentView())) {
            EXPECT_EQ(lv->viewMode(), c.mode) << c.style;
            EXPECT_EQ(lv->flow(), c.flow) << c.style;
        }
        EXPECT_EQ(view->itemIndex(), 2) << c.style;
    }
    view->setViewStyle(7);
    EXPECT_EQ(view->viewStyle(), 3);
    view->setItemIndex(-1);
    EXPECT_EQ(view->itemIndex(), -1);
}

TEST_F(AlbumListViewTest, EnterOpensAFolderAndNeverAFileBackspaceGoesUp)
{
    int downs = 0;
    view->onKeyDown = [&](int, Qt::KeyboardModifiers, bool &) { ++downs; };
    view->setItemIndex(1); // a.jpg
    key(Qt::Key_Return);
    EXPECT_EQ(model.folder(), root) << "a file is not opened by the list";
    view->setItemIndex(0); // sub
    key(Qt::Key_Return);
    EXPECT_EQ(model.folder(), root + QStringLiteral("/sub"));
    key(Qt::Key_Backspace);
    EXPECT_EQ(model.folder(), root);
    EXPECT_EQ(downs, 3);
}

TEST_F(AlbumListViewTest, AConsumedKeyStopsTheListsOwnHandling)
{
    view->onKeyDown = [](int k, Qt::KeyboardModifiers, bool &consumed) { consumed = k == Qt::Key_Return; };
    view->setItemIndex(0);
    key(Qt::Key_Return);
    EXPECT_EQ(model.folder(), root);
    QList<int> ups;
    view->onKeyUp = [&](int k) { ups << k; };
    view->setItemIndex(1);
    key(Qt::Key_Down);
    EXPECT_EQ(view->itemIndex(), 2);
    EXPECT_EQ(ups, QList<int>{Qt::Key_Down}) << "one release per key";
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(view->currentView(), &repeat);
    EXPECT_EQ(ups.size(), 1) << "auto-repeat releases are not reported";
}

TEST_F(AlbumListViewTest, AClickOnEmptySpaceClearsTheSelectionAndReportsAClick)
{
    view->setItemIndex(1);
    QSignalSpy clicks(view.get(), &AlbumListView::clicked);
    QWidget *viewport = view->currentView()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 5, viewport->height() - 5));
    EXPECT_EQ(view->itemIndex(), -1);
    EXPECT_EQ(clicks.count(), 1);
}

// Catches: a stored selection shown (and Delete enabled) for a file the album does not list.
TEST_F(AlbumList, OnlyAListedFileOfTheAlbumFolderIsRestored)
{
    const QString pictures = root + QStringLiteral("/My Pictures");
    ASSERT_TRUE(QDir().mkdir(pictures));
    ASSERT_TRUE(QDir().mkdir(root + QStringLiteral("/elsewhere")));
    for (const QString &f : {QStringLiteral("My Pictures/a.jpg"), QStringLiteral("My Pictures/v.AVI"),
                             QStringLiteral("My Pictures/x.png"), QStringLiteral("elsewhere/b.jpg")})
        touch(f);
    ASSERT_TRUE(QDir(pictures).mkdir(QStringLiteral("d.jpg")));
    struct Case {
        QString stored, albumFolder, expected;
    };
    const QString a = pictures + QStringLiteral("/a.jpg");
    const QString b = root + QStringLiteral("/elsewhere/b.jpg");
    const Case cases[] = {
        {a, QString(), a},
        {pictures + QStringLiteral("/v.AVI"), QString(), pictures + QStringLiteral("/v.AVI")},
        {a, root + QStringLiteral("/elsewhere"), QString()},
        {b, QString(), QString()},
        {b, root + QStringLiteral("/elsewhere"), b},
        {pictures + QStringLiteral("/x.png"), QString(), QString()},
        {pictures + QStringLiteral("/d.jpg"), QString(), QString()},
        {pictures + QStringLiteral("/gone.jpg"), QString(), QString()},
        {pictures + QStringLiteral("/../My Pictures/a.jpg"), QString(), pictures + QStringLiteral("/../My Pictures/a.jpg")},
        {a, root + QStringLiteral("/missing"), QString()},
        {QString(), QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(restorableSelection(c.stored, c.albumFolder, root + QLatin1Char('/')), c.expected)
            << c.stored.toStdString() << " in " << c.albumFolder.toStdString();
}

} // namespace

namespace {

// The folder tree reads and sorts in the background: once it has settled, the folder set before is
// still the one selected and in sight, and every folder has an icon without a desktop icon theme.
TEST_F(AlbumList, TheFolderTreeShowsItsFolderOnceTheFoldersAreReadAndSorted)
{
    const QString base = dir.path();
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(QDir(base).mkdir(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'))));
    ASSERT_TRUE(QDir(base).mkpath(QStringLiteral("zz/My Pictures")));
    const QString target = base + QStringLiteral("/zz/My Pictures");
    FolderTree tree;
    tree.resize(280, 139);
    tree.show();
    tree.setPath(target);
    auto *model = qobject_cast<QFileSystemModel *>(tree.model());
    ASSERT_NE(model, nullptr);
    const QModelIndex parent = model->index(base);
    // The model sorts what it has read on a timer of its own: wait for the sorted order.
    const auto sorted = [&] {
        return model->rowCount(parent) == 61 && model->fileName(model->index(0, 0, parent)) == QLatin1String("a00") &&
               model->fileName(model->index(60, 0, parent)) == QLatin1String("zz");
    };
    ASSERT_TRUE(QTest::qWaitFor(sorted, 20000));
    QCoreApplication::processEvents();
    const QModelIndex current = tree.currentIndex();
    EXPECT_EQ(model->filePath(current), target);
    EXPECT_TRUE(tree.viewport()->rect().intersects(tree.visualRect(current))) << "the folder is in sight";
    for (const QString &p : {target, base + QStringLiteral("/zz"), base + QStringLiteral("/a00")}) {
        const QModelIndex i = model->index(p);
        EXPECT_FALSE(qvariant_cast<QIcon>(model->data(i, Qt::DecorationRole)).isNull()) << p.toStdString();
    }
}

} // namespace
