// The AVI player of the Album and Image pages on the real main window: videos made by the
// program's own recorder, a fake clock for play, the handlers called as the window calls them.
#include <QClipboard>
#include <QGuiApplication>
#include <QSlider>

#include "album/avi_page.h"
#include "album/frame_clock.h"
#include "album_form_fixture.h"

using namespace vq::album::test;
using vq::album::AviPageSet;
using vq::album::bit;
using vq::album::PlayerButton;
using vq::album::PlayerMode;

namespace {

class AlbumPlayerForm : public AlbumForm {
protected:
    void SetUp() override
    {
        AlbumForm::SetUp();
        for (AviPageSet *s : {&albums(), &images()}) {
            s->player.setClock(&clock);
            s->player.setSoundEnabled(false);
        }
        QDir().mkdir(album);
    }
    AviPageSet &albums() { return form->albumMedia().album; }
    AviPageSet &images() { return form->albumMedia().image; }
    void click(AviPageSet &s, PlayerButton b) { s.bar->click(b); }
    bool enabled(AviPageSet &s, PlayerButton b) { return s.bar->enabledButtons() & bit(b); }
    QColor still(AviPageSet &s)
    {
        const QImage p = vq::imaging::toQImage(s.stop->model().picture());
        return p.isNull() ? QColor() : p.pixelColor(p.width() / 2, p.height() / 2);
    }
    /// Plays on to `ms` on the fake clock, then one tick of the album timer.
    void playTo(AviPageSet &s, qint64 ms)
    {
        clock.now = ms;
        s.player.advance();
        module->TimerAlbumTimer(nullptr);
        QCoreApplication::processEvents();
    }
    FakeFrameClock clock;
};

TEST_F(AlbumPlayerForm, SelectingAVideoPlaysItInTheAlbumPanel)
{
    writeAvi(at(QStringLiteral("v.avi")), 320, 240, 20);
    openAlbum();
    select(QStringLiteral("v.avi"));
    AviPageSet &s = albums();
    EXPECT_EQ(s.player.mode(), PlayerMode::Playing);
    EXPECT_TRUE(module->TimerAlbum->enabled());
    EXPECT_FALSE(module->ActionImageEffects->isEnabled());
    EXPECT_EQ(s.size->text(), QStringLiteral("320x240"));
    EXPECT_EQ(s.kb->text(), vq::album::kbText(QFileInfo(at(QStringLiteral("v.avi"))).size()));
    EXPECT_EQ(s.name->text(), QStringLiteral("v.avi"));
    EXPECT_EQ(s.player.displayRect(), QRect(0, 30, 120, 90));
    EXPECT_EQ(s.trackBar->maximum(), 20);
    EXPECT_FALSE(enabled(s, PlayerButton::Play));
    EXPECT_TRUE(enabled(s, PlayerButton::Pause));
    for (QWidget *w : {s.panel, static_cast<QWidget *>(s.trackBar), static_cast<QWidget *>(s.bar), s.statistics})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(form->fcImagerAlbumPreview->isHidden());
    EXPECT_TRUE(form->fcPanelStatisticsImage->isHidden());

    // The track bar and the labels follow play; the end rewinds to a still first frame.
    qint64 last = 0;
    for (int tick = 1; tick <= 10; ++tick) {
        playTo(s, tick * 150);
        EXPECT_GT(s.player.position(), last) << tick;
        last = s.player.position();
        EXPECT_EQ(s.trackBar->value(), std::min<qint64>(last, 20)) << tick;
        if (last < 20) {
            EXPECT_EQ(s.positionLabel->text(), QString::number(last)) << tick;
        }
        if (last == 20 || s.player.mode() != PlayerMode::Playing)
            break;
    }
    playTo(s, 5000);
    EXPECT_EQ(s.player.position(), 0);
    EXPECT_EQ(s.trackBar->value(), 0);
    EXPECT_FALSE(module->TimerAlbum->enabled());
    EXPECT_EQ(still(s), frameColour(0));
    EXPECT_TRUE(enabled(s, PlayerButton::Play));
    for (PlayerButton b : {PlayerButton::Stop, PlayerButton::Pause, PlayerButton::Back})
        EXPECT_FALSE(enabled(s, b));
    EXPECT_EQ(s.lengthLabel->text(), QStringLiteral("20"));
}

TEST_F(AlbumPlayerForm, StepBackPauseAndTheTrackBarMoveByFrames)
{
    writeAvi(at(QStringLiteral("v.avi")), 32, 24, 6);
    openAlbum();
    select(QStringLiteral("v.avi"));
    AviPageSet &s = albums();
    click(s, PlayerButton::Stop);
    EXPECT_EQ(s.player.position(), 0);
    click(s, PlayerButton::Step);
    EXPECT_EQ(s.player.position(), 1) << "a step from the first frame shows the second";
    EXPECT_EQ(still(s), frameColour(1));
    EXPECT_EQ(s.trackBar->value(), 1);
    for (int i = 0; i < 4; ++i)
        click(s, PlayerButton::Step);
    EXPECT_EQ(s.player.position(), 5);
    EXPECT_TRUE(enabled(s, PlayerButton::Step));
    click(s, PlayerButton::Step);
    EXPECT_EQ(s.player.position(), 6);
    EXPECT_FALSE(enabled(s, PlayerButton::Step)) << "the end disables Step";
    click(s, PlayerButton::Back);
    EXPECT_EQ(s.player.position(), 4) << "back from the end goes two frames back";
    EXPECT_EQ(still(s), frameColour(4));
    for (int i = 0; i < 4; ++i)
        click(s, PlayerButton::Back);
    EXPECT_EQ(s.player.position(), 0);
    EXPECT_FALSE(enabled(s, PlayerButton::Back));
    EXPECT_EQ(still(s), frameColour(0));

    // A track bar move while stopped seeks and shows the frame without playing.
    s.trackBar->setValue(3);
    EXPECT_EQ(s.player.position(), 3);
    EXPECT_EQ(s.player.mode(), PlayerMode::Stopped);
    EXPECT_EQ(still(s), frameColour(3));

    // Play, pause at the frame on screen, play again from there without opening the file anew.
    click(s, PlayerButton::Play);
    EXPECT_EQ(s.player.mode(), PlayerMode::Playing);
    clock.now += 200;
    s.player.advance();
    ASSERT_EQ(s.player.position(), 5);
    click(s, PlayerButton::Pause);
    EXPECT_EQ(s.player.position(), 5);
    EXPECT_EQ(still(s), frameColour(5));
    EXPECT_FALSE(module->TimerAlbum->enabled());
    click(s, PlayerButton::Play);
    EXPECT_EQ(s.player.mode(), PlayerMode::Playing);
    EXPECT_EQ(s.player.position(), 5) << "play goes on where it paused";

    // A track bar move while playing seeks and plays on.
    s.trackBar->setValue(1);
    EXPECT_EQ(s.player.position(), 1);
    EXPECT_EQ(s.player.mode(), PlayerMode::Playing);
    EXPECT_TRUE(module->TimerAlbum->enabled());
}

TEST_F(AlbumPlayerForm, ANewVideoStartsAtItsFirstFrame)
{
    writeAvi(at(QStringLiteral("a.avi")), 16, 16, 12);
    writeAvi(at(QStringLiteral("b.avi")), 16, 16, 5);
    openAlbum();
    select(QStringLiteral("a.avi"));
    AviPageSet &s = albums();
    s.trackBar->setValue(12);
    ASSERT_EQ(s.player.position(), 12);
    select(QStringLiteral("b.avi"));
    EXPECT_EQ(s.player.position(), 0);
    EXPECT_EQ(s.trackBar->value(), 0);
    EXPECT_EQ(s.trackBar->maximum(), 5);
    EXPECT_EQ(s.player.mode(), PlayerMode::Playing);
}

TEST_F(AlbumPlayerForm, LeavingThePageClosesAPlayingPlayerOnly)
{
    writeAvi(at(QStringLiteral("v.avi")), 16, 16, 8);
    openAlbum();
    select(QStringLiteral("v.avi"));
    AviPageSet &s = albums();
    click(s, PlayerButton::Pause);
    form->PageControl1->setCurrentWidget(form->TabSheetWebCam);
    EXPECT_TRUE(s.player.isOpen()) << "a paused player stays open";
    openAlbum();
    select(QStringLiteral("v.avi"));
    ASSERT_EQ(s.player.mode(), PlayerMode::Playing);
    form->fcButtonGroupTitlefcShapeBtnWebCam->setChecked(true);
    form->fcButtonGroupTitlefcShapeBtnWebCamClick(nullptr);
    EXPECT_FALSE(s.player.isOpen());
    EXPECT_FALSE(module->TimerAlbum->enabled());
    EXPECT_TRUE(enabled(s, PlayerButton::Play));
    EXPECT_FALSE(enabled(s, PlayerButton::Stop));

    // Play opens the file again.
    form->fcButtonGroupTitlefcShapeBtnAlbum->setChecked(true);
    click(s, PlayerButton::Play);
    EXPECT_EQ(s.player.mode(), PlayerMode::Playing);
}

TEST_F(AlbumPlayerForm, ABrokenVideoIsLoggedAndHidesThePreviews)
{
    writeAvi(at(QStringLiteral("good.avi")), 16, 16, 3);
    writeBytes(at(QStringLiteral("text.avi")), "RIFF not really");
    QFile good(at(QStringLiteral("good.avi")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    writeBytes(at(QStringLiteral("cut.avi")), good.read(100));
    QStringList names = {QStringLiteral("text.avi"), QStringLiteral("cut.avi")};
    if (writeAviWithFfmpeg(at(QStringLiteral("mpeg4.avi")), 16, 16, 3, QStringLiteral("mpeg4")))
        names << QStringLiteral("mpeg4.avi"); // a codec the program does not record
    for (bool albumPage : {true, false}) {
        albumPage ? openAlbum() : openImagePage();
        for (const QString &n : names) {
            const QByteArray name = n.toLatin1();
            select(QStringLiteral("good.avi"));
            select(n);
            for (AviPageSet *s : {&albums(), &images()}) {
                EXPECT_FALSE(s->player.isOpen()) << name.constData();
                EXPECT_TRUE(s->panel->isHidden()) << name.constData();
                EXPECT_TRUE(s->bar->isHidden()) << name.constData();
            }
            EXPECT_EQ(form->fcLabelName->text(), n);
        }
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("Open album avi file failed")));
}

TEST_F(AlbumPlayerForm, TheImagePageShowsTheVideoAtItsSizeWithoutTheViewersEffects)
{
    writeAvi(at(QStringLiteral("v.avi")), 320, 240, 10);
    writeJpeg(at(QStringLiteral("a.jpg")), 20, 20);
    openImagePage();
    select(QStringLiteral("a.jpg"));
    form->InspectorImageEffects->FindItemByTagString(QStringLiteral("Enable Image Effects"))->SetOptionOn(true);
    form->InspectorImageEffects->FindItemByTagString(QStringLiteral("Image Effects Gray Scale"))->SetOptionOn(true);
    form->InspectorImageEffectsItems0Items16ItemChanged(QStringLiteral("True"));
    ASSERT_TRUE(form->AlbumViewer()->model().options().grayScale());
    select(QStringLiteral("v.avi"));
    AviPageSet &s = images();
    EXPECT_EQ(s.panel->size(), QSize(320, 240));
    EXPECT_EQ(s.trackBar->width(), 330);
    EXPECT_EQ(s.count->text(), QStringLiteral("2 from 2"));
    EXPECT_TRUE(form->AlbumViewer()->isHidden());
    EXPECT_TRUE(form->Splitter3->isHidden());
    click(s, PlayerButton::Stop);
    EXPECT_EQ(still(s), frameColour(0)) << "a grey effect does not reach the video";

    // Copy of a playing video copies the frame it stopped at, at the size shown, and plays on.
    click(s, PlayerButton::Play);
    clock.now += 300;
    s.player.advance();
    ASSERT_EQ(s.player.position(), 3);
    module->ActionCopyImageExecute(nullptr);
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(320, 240));
    EXPECT_EQ(copied.pixelColor(160, 120), frameColour(3));
    EXPECT_EQ(s.player.mode(), PlayerMode::Playing);
    EXPECT_EQ(s.player.position(), 3);

    // Save writes the frame it stands at; the effects of the viewer stay out of it.
    saveDialog->choice = vq::album::SaveChoice{at(QStringLiteral("frame")), 2};
    module->ActionSaveImageExecute(nullptr);
    const QImage saved(at(QStringLiteral("frame.bmp")));
    ASSERT_EQ(saved.size(), QSize(320, 240));
    EXPECT_EQ(saved.pixelColor(10, 10), frameColour(3));
}

TEST_F(AlbumPlayerForm, ZoomAndRealSizeOfAVideoKeepItsPlace)
{
    writeAvi(at(QStringLiteral("v.avi")), 320, 240, 10);
    openImagePage();
    select(QStringLiteral("v.avi"));
    AviPageSet &s = images();
    click(s, PlayerButton::Stop);
    module->ActionIncImageExecute(nullptr);
    EXPECT_EQ(s.panel->size(), QSize(336, 252));
    EXPECT_EQ(s.player.displayRect(), QRect(0, 0, 336, 252));
    EXPECT_EQ(s.size->text(), QStringLiteral("336x252"));
    EXPECT_TRUE(s.kb->text().isEmpty());
    EXPECT_EQ(s.trackBar->width(), 346);

    click(s, PlayerButton::Step);
    click(s, PlayerButton::Step);
    module->ActionRealImageExecute(nullptr);
    EXPECT_EQ(s.panel->size(), QSize(320, 240));
    EXPECT_EQ(s.player.position(), 2) << "a stepped video stands where it stood";
    EXPECT_EQ(s.player.mode(), PlayerMode::Stopped);
    EXPECT_FALSE(module->TimerAlbum->enabled());
    EXPECT_EQ(still(s), frameColour(2));
    EXPECT_FALSE(s.kb->text().isEmpty());
}

} // namespace
