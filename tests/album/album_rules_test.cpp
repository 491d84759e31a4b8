// The album's name rules, statistics texts, navigation and zoom arithmetic.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "album/album_folder.h"
#include "album/album_texts.h"
#include "album/navigation.h"
#include "album/zoom.h"

using namespace vq::album;

namespace {

struct AdmitCase {
    const char *name;
    bool isFolder;
    bool onAlbumPage;
    bool onImagePage;
};

TEST(AlbumRules, FilterAdmitsMediaByNameAndFoldersOnlyOnTheAlbumPage)
{
    const AdmitCase cases[] = {
        {"a.jpg", false, true, true},      {"A.JPG", false, true, true},     {"b.Bmp", false, true, true},
        {"c.avi", false, true, true},      {"d.jpeg", false, false, false},  {"e.png", false, false, false},
        {"f", false, false, false},        {"a.jpg.txt", false, false, false}, {"g.jpg ", false, false, false},
        {"sub", true, true, false},        {"x.jpg", true, true, true},      {"i.jpg", false, true, true},
    };
    for (const AdmitCase &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(admitToAlbum(name, c.isFolder, true), c.onAlbumPage) << c.name;
        EXPECT_EQ(admitToAlbum(name, c.isFolder, false), c.onImagePage) << c.name;
    }
}

TEST(AlbumRules, ExtensionIsUpperCasedByAsciiRulesFromTheLastDot)
{
    EXPECT_EQ(upperExtension(QStringLiteral("/a.b/photo.jpg")), QStringLiteral(".JPG"));
    EXPECT_EQ(upperExtension(QStringLiteral("/a.b/photo")), QString());
    EXPECT_EQ(upperExtension(QStringLiteral("movie.tar.avi")), QStringLiteral(".AVI"));
    // A dotless capital I must not come out of a Turkish-style mapping.
    EXPECT_EQ(upperExtension(QStringLiteral("x.\u0131mg")), QStringLiteral(".\u0131MG"));
}

TEST(AlbumRules, StatisticsTexts)
{
    const struct {
        qint64 bytes;
        const char *text;
    } kb[] = {{0, "0 Kb"}, {1, "1 Kb"}, {1024, "1 Kb"}, {1025, "2 Kb"}, {3221225473LL, "3145729 Kb"}};
    for (const auto &c : kb)
        EXPECT_EQ(kbText(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    EXPECT_EQ(sizeText(640, 480), QStringLiteral("640x480"));
    EXPECT_EQ(countText(2, 5), QStringLiteral("3 from 5"));
}

TEST(AlbumRules, SaveNamesAndExtensions)
{
    EXPECT_EQ(proposedSaveName(QStringLiteral("a.b.jpg")), QStringLiteral("a"));
    EXPECT_EQ(proposedSaveName(QStringLiteral("noext")), QStringLiteral("noext"));
    const struct {
        const char *chosen;
        int filter;
        const char *path;
    } cases[] = {
        {"/p/x", 1, "/p/x.jpg"},
        {"/p/x", 2, "/p/x.bmp"},
        {"/p/x.png", 1, "/p/x.png"},
        {"/my.photos/x", 1, "/my.photos/x.jpg"}, // a dot in a folder name is not an extension
        {"/p/x.", 2, "/p/x."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withSaveExtension(QString::fromLatin1(c.chosen), c.filter), QString::fromLatin1(c.path)) << c.chosen;
    EXPECT_EQ(fileNamePart(QStringLiteral("/p/q/a.jpg")), QStringLiteral("a.jpg"));
    EXPECT_EQ(folderPart(QStringLiteral("/p/q/a.jpg")), QStringLiteral("/p/q"));
    EXPECT_EQ(folderPart(QStringLiteral("/a.jpg")), QStringLiteral("/"));
}

TEST(AlbumRules, DefaultFolderIsMadeOneLevelDeepOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString made = defaultAlbumFolder(dir.path());
    EXPECT_EQ(made, dir.path() + QStringLiteral("/My Pictures"));
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(defaultAlbumFolder(dir.path() + QStringLiteral("/")), made) << "a second call finds it";
    EXPECT_TRUE(defaultAlbumFolder(dir.path() + QStringLiteral("/missing/deeper")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/missing")));
    // A file standing where the folder should be is not a folder to open.
    const QString other = dir.path() + QStringLiteral("/other");
    QDir().mkdir(other);
    QFile f(other + QStringLiteral("/My Pictures"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(defaultAlbumFolder(other).isEmpty());
}

// ---- navigation over five files ----

struct NavState {
    int selected = -1;
    bool first = true, prev = true, next = true, last = true;
    void apply(const NavMove &m)
    {
        if (!m.display)
            return;
        selected = m.select;
        if (m.enabled.first) first = *m.enabled.first;
        if (m.enabled.prev) prev = *m.enabled.prev;
        if (m.enabled.next) next = *m.enabled.next;
        if (m.enabled.last) last = *m.enabled.last;
    }
};

class Navigation : public ::testing::Test {
protected:
    NavList files{5, [](int) { return false; }};
    NavState s;
};

TEST_F(Navigation, NextAtTheEndStaysAndSwitchesNextAndLastOff)
{
    s.apply(navigateLast(files));
    EXPECT_EQ(s.selected, 4);
    s.apply(navigateNext(files, s.selected));
    EXPECT_EQ(s.selected, 4);
    EXPECT_FALSE(s.next);
    EXPECT_FALSE(s.last);
    EXPECT_TRUE(s.first);
    EXPECT_TRUE(s.prev);
}

TEST_F(Navigation, PrevAtTheStartStaysAndSwitchesPrevAndFirstOff)
{
    s.apply(navigateFirst(files));
    s.apply(navigatePrev(files, s.selected));
    EXPECT_EQ(s.selected, 0);
    EXPECT_FALSE(s.prev);
    EXPECT_FALSE(s.first);
    EXPECT_TRUE(s.next);
}

TEST_F(Navigation, ReachingTheLastByNextKeepsNextOnUntilTheNextStep)
{
    s.selected = 3;
    s.apply(navigateNext(files, s.selected));
    EXPECT_EQ(s.selected, 4);
    EXPECT_TRUE(s.next);
    s.apply(navigateNext(files, s.selected));
    EXPECT_FALSE(s.next);
}

TEST_F(Navigation, NothingSelectedStartsAtTheFirstAndEnablesAll)
{
    const NavEnabled e = navigationUpdate(-1, 5);
    EXPECT_TRUE(*e.first && *e.prev && *e.next && *e.last);
    s.apply(navigateNext(files, -1));
    EXPECT_EQ(s.selected, 1);
    EXPECT_FALSE(navigateNext(NavList{0, {}}, -1).display) << "an empty list does nothing";
}

TEST_F(Navigation, FoldersAreSkipped)
{
    const NavList mixed{5, [](int i) { return i == 0 || i == 4; }};
    EXPECT_EQ(navigateFirst(mixed).select, 1);
    EXPECT_EQ(navigateLast(mixed).select, 3);
}

TEST_F(Navigation, SlideShowWrapsWithoutTouchingTheActions)
{
    const NavMove wrap = slideStep(files, 4);
    EXPECT_EQ(wrap.select, 0);
    EXPECT_TRUE(wrap.display);
    EXPECT_FALSE(wrap.enabled.first || wrap.enabled.prev || wrap.enabled.next || wrap.enabled.last);
    EXPECT_EQ(slideStep(files, 1).select, 2);
}

// ---- zoom ----

TEST(Zoom, SizesInExtendedPrecision)
{
    const struct {
        int base;
        int at[5]; // +5, +10, -5, -45, -50
    } table[] = {
        {640, {672, 704, 607, 351, 319}}, {480, {504, 528, 455, 263, 239}}, {320, {336, 352, 303, 175, 159}},
        {240, {252, 264, 227, 131, 119}}, {352, {369, 387, 334, 193, 175}}, {2, {2, 2, 1, 1, 0}},
    };
    const int levels[] = {5, 10, -5, -45, -50};
    for (const auto &row : table)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(zoomSize(row.base, levels[i]), row.at[i]) << row.base << " at " << levels[i];
    EXPECT_EQ(zoomSize(640, 0), 640);
}

TEST(Zoom, DecreaseSkipsLevelZeroAndIsRefusedBelowOnePixel)
{
    ZoomResult r = zoomOut(5, 5, 640, 480);
    EXPECT_TRUE(r.applied);
    EXPECT_EQ(r.level, -5);
    EXPECT_EQ(r.width, 607);
    EXPECT_EQ(r.height, 455);
    EXPECT_EQ(zoomIn(-5, 5, 640, 480).level, 0);

    int level = 0;
    for (int i = 0; i < 20; ++i) { // bounded: a 2x2 picture stops at -45
        const ZoomResult d = zoomOut(level, 5, 2, 2);
        if (!d.applied)
            break;
        level = d.level;
    }
    EXPECT_EQ(level, -45);
    EXPECT_EQ(zoomSize(2, -45), 1);
    const ZoomResult refused = zoomOut(-45, 5, 2, 2);
    EXPECT_FALSE(refused.applied);
    EXPECT_EQ(refused.level, -45);
}

TEST(Zoom, IncreaseIsCappedBeforeTheBitmapGetsHuge)
{
    const ZoomResult r = zoomIn(0, 5, 16000, 1);
    EXPECT_FALSE(r.applied);
    EXPECT_EQ(r.level, 0);
    EXPECT_FALSE(zoomIn(0, 5, 8000, 8000).applied) << "past 64 Mpixel";
    EXPECT_TRUE(zoomIn(0, 5, 640, 480).applied);
}

} // namespace
