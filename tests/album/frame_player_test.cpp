// The album's video player on AVIs written by the program's own recorder and by the ffmpeg tool,
// paced by a fake clock; the still-frame reader and its BMP wrapper; the button and geometry rules.
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include "album/album_fixtures.h"
#include "album/avi_still.h"
#include "album/frame_player.h"
#include "album/player_rules.h"
#include "album/player_widgets.h"

using namespace vq::album;
using namespace vq::album::test;
using vq::video::VideoCodec;

namespace {

constexpr int kFrames = 10; // at 10 frames a second
constexpr int kW = 48;
constexpr int kH = 32;

struct Source {
    const char *name;
    int tolerance;
    std::function<bool(const QString &)> write;
};

const Source kSources[] = {
    {"own-raw", 0, [](const QString &p) { writeAvi(p, kW, kH, kFrames); return !::testing::Test::HasFatalFailure(); }},
    {"own-mjpeg", 6,
     [](const QString &p) { writeAvi(p, kW, kH, kFrames, VideoCodec::MotionJpeg); return !::testing::Test::HasFatalFailure(); }},
    {"ffmpeg-raw", 0, [](const QString &p) { return writeAviWithFfmpeg(p, kW, kH, kFrames, "rawvideo"); }},
    {"ffmpeg-mjpeg", 6, [](const QString &p) { return writeAviWithFfmpeg(p, kW, kH, kFrames, "mjpeg"); }},
};

QColor centre(const QImage &frame) { return frame.pixelColor(frame.width() / 2, frame.height() / 2); }

class Player : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("v.avi"));
        if (!GetParam().write(path))
            GTEST_SKIP() << "the ffmpeg tool is not installed";
        player.setSoundEnabled(false);
        player.setClock(&clock);
        ASSERT_TRUE(player.open(path));
    }
    ::testing::AssertionResult shows(int k)
    {
        const QColor got = centre(player.currentFrame());
        if (near(got, frameColour(k), GetParam().tolerance))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows " << got.name().toStdString() << ", frame " << k << " is "
                                             << frameColour(k).name().toStdString();
    }
    void at(qint64 ms)
    {
        clock.now = ms;
        player.advance();
    }

    QTemporaryDir dir;
    QString path;
    FakeFrameClock clock;
    FramePlayer player;
};

TEST_P(Player, OpensStoppedAtTheFirstFrameWithTheVideosSize)
{
    EXPECT_EQ(player.length(), kFrames);
    EXPECT_EQ(player.position(), 0);
    EXPECT_EQ(player.mode(), PlayerMode::Stopped);
    EXPECT_EQ(player.displayRect(), QRect(0, 0, kW, kH));
    EXPECT_EQ(player.currentFrame().size(), QSize(kW, kH));
    EXPECT_TRUE(shows(0));
}

TEST_P(Player, PlayShowsTheFramesThatAreDueAndStopsAtTheLast)
{
    QSignalSpy reports(&player, &FramePlayer::notify);
    player.setNotify(true);
    ASSERT_EQ(player.play(), 0);
    EXPECT_EQ(player.mode(), PlayerMode::Playing);
    at(99);
    EXPECT_EQ(player.position(), 0) << "frame 1 is due at 100 ms";
    at(100);
    EXPECT_EQ(player.position(), 1);
    EXPECT_TRUE(shows(1));
    at(450);
    EXPECT_EQ(player.position(), 4) << "late frames are skipped";
    EXPECT_TRUE(shows(4));
    EXPECT_EQ(reports.count(), 0) << "play reports when it ends";
    at(1000);
    EXPECT_EQ(player.position(), kFrames);
    EXPECT_EQ(player.mode(), PlayerMode::Stopped);
    EXPECT_TRUE(shows(kFrames - 1)) << "the end shows the last frame";
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.count(), 1);
    EXPECT_EQ(reports[0][0].value<NotifyValue>(), NotifyValue::Successful);
    player.play();
    EXPECT_EQ(player.mode(), PlayerMode::Stopped) << "play at the end ends at once";
}

TEST_P(Player, PauseHoldsAndResumesWhereItPaused)
{
    player.play();
    at(300);
    ASSERT_EQ(player.position(), 3);
    player.pause();
    EXPECT_EQ(player.mode(), PlayerMode::Paused);
    at(800);
    EXPECT_EQ(player.position(), 3);
    EXPECT_TRUE(shows(3));
    player.pause();
    EXPECT_EQ(player.mode(), PlayerMode::Playing);
    at(899);
    EXPECT_EQ(player.position(), 3);
    at(900);
    EXPECT_EQ(player.position(), 4);
    player.stop();
    player.pause();
    EXPECT_EQ(player.mode(), PlayerMode::Stopped) << "pause leaves a stopped player alone";
    EXPECT_EQ(player.position(), 4) << "stop stays where it is";
}

TEST_P(Player, SeekClampsShowsTheFrameAndLeavesThePlayerStopped)
{
    player.play();
    for (const auto &[to, pos, frame] : {std::tuple{6, 6, 6}, {-5, 0, 0}, {1000, kFrames, kFrames - 1}, {9, 9, 9}}) {
        player.seek(to);
        EXPECT_EQ(player.position(), pos) << to;
        EXPECT_EQ(player.mode(), PlayerMode::Stopped) << to;
        EXPECT_TRUE(shows(frame)) << to;
    }
}

INSTANTIATE_TEST_SUITE_P(Recordings, Player, ::testing::ValuesIn(kSources),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

class PlayerFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString at(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(PlayerFiles, NotificationsReportOnceForTheNextCommand)
{
    writeAvi(at("v.avi"), 16, 16, 5);
    FakeFrameClock clock;
    FramePlayer player;
    player.setClock(&clock);
    ASSERT_TRUE(player.open(at("v.avi")));
    QSignalSpy reports(&player, &FramePlayer::notify);
    player.setNotify(true);
    player.seek(2);
    player.seek(3);
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.count(), 1) << "one report, for the first seek";
    EXPECT_EQ(reports[0][0].value<NotifyValue>(), NotifyValue::Successful);

    player.setNotify(true);
    player.play();
    player.stop();
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.count(), 2);
    EXPECT_EQ(reports[1][0].value<NotifyValue>(), NotifyValue::Aborted) << "stop cuts a reporting play";

    player.setNotify(true);
    player.play();
    player.setNotify(true);
    player.play();
    QCoreApplication::processEvents();
    ASSERT_EQ(reports.count(), 3);
    EXPECT_EQ(reports[2][0].value<NotifyValue>(), NotifyValue::Superseded);
}

TEST_F(PlayerFiles, BrokenFilesDoNotOpenAndAClosedPlayerIgnoresCommands)
{
    writeBytes(at("text.avi"), "RIFF but not really an AVI file");
    writeAvi(at("good.avi"), 16, 16, 3);
    QFile good(at("good.avi"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    writeBytes(at("cut.avi"), good.read(100));
    writeAvi(at("other.avi"), 16, 16, 3);
    FramePlayer player;
    for (const char *n : {"text.avi", "cut.avi", "missing.avi", ""}) {
        ASSERT_TRUE(player.open(at("other.avi")));
        EXPECT_FALSE(player.open(at(n))) << n;
        EXPECT_FALSE(player.isOpen()) << n << ": a failed open leaves the player closed";
        EXPECT_EQ(player.mode(), PlayerMode::NotOpen) << n;
        for (int code : {player.play(), player.pause(), player.stop(), player.seek(1)})
            EXPECT_EQ(code, kPlayerNotOpen) << n;
        EXPECT_EQ(player.position(), 0);
        EXPECT_TRUE(player.currentFrame().isNull());
    }
}

TEST_F(PlayerFiles, AFileCutAmongItsFramesPlaysTheFramesPresent)
{
    writeAvi(at("v.avi"), 32, 24, 30);
    QFile full(at("v.avi"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    writeBytes(at("cut.avi"), bytes.left(bytes.size() / 2));
    FramePlayer player;
    player.setSoundEnabled(false);
    ASSERT_TRUE(player.open(at("cut.avi")));
    ASSERT_GT(player.length(), 5);
    ASSERT_LT(player.length(), 30);
    // The header counts the frames the cut split: the last whole frame before them stands in.
    player.seek(player.length());
    const QColor shown = centre(player.currentFrame());
    const int last = static_cast<int>(player.length()) - 1;
    bool recent = false;
    for (int k = last; k > last - 4; --k)
        recent = recent || shown == frameColour(k);
    EXPECT_TRUE(recent) << shown.name().toStdString();
    const QImage still = aviStillFrame(at("cut.avi"), player.length());
    EXPECT_EQ(centre(still), shown) << "the still frame is the frame shown";
    player.seek(3);
    EXPECT_EQ(centre(player.currentFrame()), frameColour(3));
}

// ---- still frames ----

TEST_F(PlayerFiles, TheStillFrameIsTheDecodedFrameByteForByte)
{
    writeAvi(at("v.avi"), 33, 7, 4, VideoCodec::RawBgr24, true); // 99-byte rows: 1 byte of padding
    FramePlayer player;
    ASSERT_TRUE(player.open(at("v.avi")));
    for (int k : {0, 2, 3, 4, 100}) {
        const int frame = std::min(k, 3);
        const std::optional<QByteArray> dib = packedDibAt(at("v.avi"), k);
        ASSERT_TRUE(dib) << k;
        ASSERT_EQ(dib->size(), 40 + 100 * 7) << k;
        EXPECT_EQ(qFromLittleEndian<qint32>(dib->constData() + 8), 7) << "bottom-up";
        const QImage source = noisyFrame(33, 7, frame).convertToFormat(QImage::Format_BGR888);
        for (int y = 0; y < 7; ++y) // row 0 of the DIB is the bottom row of the picture
            EXPECT_EQ(QByteArray(dib->constData() + 40 + (6 - y) * 100, 99),
                      QByteArray(reinterpret_cast<const char *>(source.constScanLine(y)), 99))
                << "frame " << k << " row " << y;
        player.seek(k);
        EXPECT_EQ(aviStillFrame(at("v.avi"), k).convertToFormat(QImage::Format_BGR888),
                  player.currentFrame().convertToFormat(QImage::Format_BGR888))
            << "the still frame is the frame the player shows, " << k;
    }
}

QByteArray header(int size, int w, int h, int bits, int compression, int sizeImage, int used)
{
    QByteArray b(size, '\0');
    qToLittleEndian<quint32>(size, b.data());
    qToLittleEndian<qint32>(w, b.data() + 4);
    qToLittleEndian<qint32>(h, b.data() + 8);
    qToLittleEndian<quint16>(1, b.data() + 12);
    qToLittleEndian<quint16>(bits, b.data() + 14);
    qToLittleEndian<quint32>(compression, b.data() + 16);
    qToLittleEndian<quint32>(sizeImage, b.data() + 20);
    qToLittleEndian<quint32>(used, b.data() + 32);
    return b;
}

TEST(BmpWrapper, HeaderSizesAndOffsetsFollowTheDib)
{
    struct Case {
        const char *name;
        QByteArray head;
        int table; // colour-table bytes
        int image;
    };
    const Case cases[] = {
        {"24-bit, image size 0", header(40, 5, 3, 24, 0, 0, 0), 0, 16 * 3},
        {"24-bit, image size set", header(40, 5, 3, 24, 0, 48, 0), 0, 48},
        {"8-bit, all colours", header(40, 4, 2, 8, 0, 0, 0), 256 * 4, 4 * 2},
        {"8-bit, 3 colours used", header(40, 4, 2, 8, 0, 0, 3), 3 * 4, 4 * 2},
        {"bit fields, 40-byte header", header(40, 2, 2, 16, 3, 0, 0), 12, 4 * 2},
        {"bit fields, 124-byte header", header(124, 2, 2, 16, 3, 0, 0), 0, 4 * 2},
        {"negative height", header(40, 5, -3, 24, 0, 0, 0), 0, 16 * 3},
    };
    for (const Case &c : cases) {
        const int head = static_cast<int>(c.head.size());
        const QByteArray dib = c.head + QByteArray(c.table + c.image, '\x5a') + QByteArray(7, '\x01');
        const QByteArray bmp = buildBmpFile(dib);
        ASSERT_EQ(bmp.size(), 14 + head + c.table + c.image) << c.name << ": trailing bytes are not copied";
        EXPECT_EQ(bmp.left(2), QByteArray("BM")) << c.name;
        EXPECT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 2), quint32(bmp.size())) << c.name;
        EXPECT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 6), 0u) << c.name;
        EXPECT_EQ(qFromLittleEndian<quint32>(bmp.constData() + 10), quint32(14 + head + c.table)) << c.name;
        EXPECT_EQ(bmp.mid(14), dib.left(head + c.table + c.image)) << c.name;
    }
    const QByteArray good = header(40, 5, 3, 24, 0, 0, 0) + QByteArray(48, '\0');
    EXPECT_TRUE(buildBmpFile(good.left(39)).isEmpty()) << "a header shorter than 40 bytes";
    EXPECT_TRUE(buildBmpFile(good.left(87)).isEmpty()) << "pixels past the buffer";
    EXPECT_TRUE(buildBmpFile(header(4000, 5, 3, 24, 0, 0, 0).left(40)).isEmpty()) << "a header past the buffer";
    EXPECT_TRUE(buildBmpFile(header(40, 5, 3, 24, 0, 0x7fffffff, 0)).isEmpty());
    EXPECT_TRUE(buildBmpFile(header(40, 5, 3, 8, 0, 0, 0xffffffff)).isEmpty()) << "a colour count past the buffer";
}

// ---- rules ----

TEST(PlayerRules, ButtonSetsChangeTheCurrentSet)
{
    using B = PlayerButton;
    const ButtonSet all = kAllButtons;
    const auto without = [](ButtonSet s, std::initializer_list<B> bs) {
        for (B b : bs)
            s &= ~bit(b);
        return s;
    };
    struct Case {
        const char *name;
        ButtonSet from;
        ButtonChange change;
        qint64 position, length;
        ButtonSet expected;
    };
    const Case cases[] = {
        {"playing", all, ButtonChange::Playing, 0, 9, without(all, {B::Play})},
        {"stopped", all, ButtonChange::Stopped, 0, 9, without(all, {B::Stop, B::Pause, B::Back})},
        {"paused", without(all, {B::Play}), ButtonChange::Paused, 4, 9, without(all, {B::Pause})},
        {"step in the middle", without(all, {B::Back, B::Play}), ButtonChange::AfterStep, 4, 9,
         without(all, {B::Stop, B::Pause})},
        {"step to the end", all, ButtonChange::AfterStep, 9, 9, without(all, {B::Stop, B::Pause, B::Step})},
        {"back in the middle", without(all, {B::Step}), ButtonChange::AfterBack, 4, 9, without(all, {B::Stop, B::Pause})},
        {"back to 0", all, ButtonChange::AfterBack, 0, 9, without(all, {B::Stop, B::Pause, B::Back})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(changeButtons(c.from, c.change, c.position, c.length), c.expected) << c.name;
}

TEST(PlayerRules, TheVideoFillsThePanelsWidthOnItsBottomEdge)
{
    struct Case {
        int w, h, left, top, width, height;
    };
    for (const Case c : {Case{320, 240, 0, 30, 120, 90}, {640, 480, 0, 30, 120, 90}, {160, 120, 0, 30, 120, 90},
                         {352, 288, 0, 22, 120, 98}, {120, 240, 0, -120, 120, 240}, {7, 7, 0, 1, 120, 119},
                         {0, 5, 0, 120, 120, 0}}) {
        const VideoRect r = aviGeometry(120, 120, c.w, c.h);
        EXPECT_EQ((std::array{r.left, r.top, r.width, r.height}), (std::array{c.left, c.top, c.width, c.height}))
            << c.w << "x" << c.h;
    }
}

// ---- widgets ----

TEST_F(PlayerFiles, TheBarRunsItsHandlerBeforeThePlayersOwnAction)
{
    writeAvi(at("v.avi"), 16, 16, 5);
    FramePlayer player;
    ASSERT_TRUE(player.open(at("v.avi")));
    PlayerButtonBar bar;
    bar.setPlayer(&player);
    EXPECT_EQ(bar.size(), QSize(141, 20));
    for (PlayerButton b : {PlayerButton::Next, PlayerButton::Prev})
        EXPECT_TRUE(bar.button(b)->isHidden());
    QList<PlayerButton> seen;
    bool suppress = false;
    bar.setClickHandler([&](PlayerButton b, bool &doDefault) {
        seen << b;
        EXPECT_TRUE(doDefault);
        doDefault = !suppress;
    });
    bar.click(PlayerButton::Step);
    EXPECT_EQ(player.position(), 1);
    suppress = true;
    bar.click(PlayerButton::Step);
    EXPECT_EQ(player.position(), 1) << "a cleared flag keeps the player's own step";
    bar.setEnabledButtons(kAllButtons & ~bit(PlayerButton::Play));
    EXPECT_FALSE(bar.button(PlayerButton::Play)->isEnabled());
    bar.click(PlayerButton::Play);
    EXPECT_EQ(seen, (QList<PlayerButton>{PlayerButton::Step, PlayerButton::Step})) << "a disabled button does nothing";
}

TEST_F(PlayerFiles, TheSurfacePaintsTheFrameInsideTheDisplayRectangle)
{
    writeAvi(at("v.avi"), 32, 24, 3);
    FramePlayer player;
    ASSERT_TRUE(player.open(at("v.avi")));
    QWidget panel;
    panel.resize(120, 120);
    panel.setAutoFillBackground(true);
    QPalette pal = panel.palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel.setPalette(pal);
    VideoSurface surface(player, panel);
    player.setDisplayRect(0, 30, 120, 90);
    player.seek(2);
    const QImage shot = panel.grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 75), frameColour(2));
    EXPECT_EQ(shot.pixelColor(60, 10), QColor(Qt::white));
}

} // namespace
