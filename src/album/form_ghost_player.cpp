// The AVI player of the Album and Image pages: opening a selected video, the player buttons,
// the track bar, the timer that follows play, the page exits and the still frames.
#include "album/form_ghost_player.h"

#include <QApplication>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "album/album_list_model.h"
#include "album/album_list_view.h"
#include "album/album_texts.h"
#include "album/avi_page.h"
#include "album/avi_still.h"
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "imaging/imager_widget.h"

using vq::album::AviPageSet;
using vq::album::ButtonChange;
using vq::album::PlayerButton;
using vq::album::PlayerMode;
using vq::forms::kTableColour;
using vq::forms::Panel;

namespace {

constexpr int kTrackBarHeight = 20;

using vq::album::player::statisticsLabel;
using vq::album::player::statisticsPanel;

void buildSet(TFormGhost &f, AviPageSet &s, QWidget *page, const char *const names[], bool album)
{
    auto *panel = new Panel(QString::fromLatin1(names[0]), page, kTableColour);
    panel->resize(120, 120);
    panel->hide();
    s.panel = panel;
    s.stop = new vq::imaging::ImagerWidget(panel);
    s.stop->setObjectName(QString::fromLatin1(names[1]));
    s.stop->applyPreset(*vq::imaging::findImagerPreset(names[1]));
    s.stop->setStatusTip(album ? QStringLiteral("Double-click to Image page") : QStringLiteral("Double-click to Album page"));
    s.stop->show();
    s.surface = new vq::album::VideoSurface(s.player, *panel);
    s.trackBar = new QSlider(Qt::Horizontal, page);
    s.trackBar->setObjectName(QString::fromLatin1(names[2]));
    s.trackBar->setPageStep(1);
    s.trackBar->setSingleStep(1);
    s.trackBar->setTickPosition(QSlider::NoTicks);
    s.trackBar->setFocusPolicy(Qt::NoFocus);
    s.trackBar->setRange(0, 0);
    s.trackBar->resize(130, kTrackBarHeight);
    s.trackBar->hide();
    s.bar = new vq::album::PlayerButtonBar(page);
    s.bar->setObjectName(QString::fromLatin1(names[3]));
    s.bar->setPlayer(&s.player);
    s.bar->hide();
    Panel *stats = statisticsPanel(names[4], page);
    s.statistics = stats;
    s.name = statisticsLabel(names[5], stats);
    s.size = statisticsLabel(names[6], stats);
    s.positionLabel = statisticsLabel(names[7], stats);
    s.lengthLabel = statisticsLabel(names[8], stats);
    if (!album)
        s.count = statisticsLabel(names[9], stats);
    s.kb = statisticsLabel(names[10], stats);

    QObject::connect(s.trackBar, &QSlider::valueChanged, &f, [&f] { f.TrackBarAlbumChange(nullptr); });
    QObject::connect(&s.player, &vq::album::FramePlayer::notify, &f, [&f, &s] {
        if (&vq::album::player::pageSet(f) == &s)
            f.MediaPlayerAlbumNotify(nullptr);
    });
    s.bar->setClickHandler([&f](PlayerButton b, bool &doDefault) { f.MediaPlayerAlbumClick(nullptr, b, doDefault); });
    const auto back = album ? &TFormGhost::fcImagerAlbumPreviewDblClick : &TFormGhost::fcImagerAlbumImageDblClick;
    for (QObject *w : {static_cast<QObject *>(s.stop), static_cast<QObject *>(s.surface)}) {
        if (auto *imager = qobject_cast<vq::imaging::ImagerWidget *>(w))
            QObject::connect(imager, &vq::imaging::ImagerWidget::doubleClicked, &f, [&f, back] { (f.*back)(nullptr); });
        else
            QObject::connect(static_cast<vq::album::VideoSurface *>(w), &vq::album::VideoSurface::doubleClicked, &f,
                             [&f, back] { (f.*back)(nullptr); });
    }
}

bool inside(const QWidget *w, const QWidget *page)
{
    return w && (w == page || page->isAncestorOf(w));
}

void startTimer(TFormGhost &f, bool on)
{
    f.DataModule.TimerAlbum->setEnabled(on);
}

} // namespace

namespace vq::album::player {

QLabel *statisticsLabel(const char *name, QWidget *panel)
{
    auto *label = new QLabel(panel);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    panel->layout()->addWidget(label);
    return label;
}

vq::forms::Panel *statisticsPanel(const char *name, QWidget *parent)
{
    auto *panel = new Panel(QString::fromLatin1(name), parent, kTableColour);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    column->setSizeConstraint(QLayout::SetFixedSize); // the panel follows its labels
    panel->hide();
    return panel;
}

void build(TFormGhost &f)
{
    vq::album::AlbumMedia &m = f.albumMedia();
    static const char *const albumNames[] = {"fcPanelAVIPreview", "fcImagerAlbumStop", "TrackBarAlbum",
                                             "MediaPlayerAlbum", "fcPanelStatisticsAVI", "fcLabelAVIName",
                                             "fcLabelAVISize", "fcLabelAVILength", "fcLabelAVICurrent", nullptr,
                                             "fcLabelAVIKB"};
    static const char *const imageNames[] = {"fcPanelAVIImage", "fcImagerImageStop", "TrackBarImage",
                                             "MediaPlayerImage", "fcPanelStatisticsAVIImage", "fcLabelAVIImageName",
                                             "fcLabelAVIImageSize", "fcLabelAVIImageLength", "fcLabelAVIImageCurrent",
                                             "fcLabelAVIImageCount", "fcLabelAVIImageKB"};
    buildSet(f, m.album, f.fcPanelAlbumLeft, albumNames, true);
    buildSet(f, m.image, f.fcPanelAlbumImage, imageNames, false);
    // The still frame fills the Image page's panel.
    QObject::connect(static_cast<Panel *>(m.image.panel), &Panel::resized, &f,
                     [&m] { m.image.stop->setControlGeometry(m.image.panel->rect()); });
    QObject::connect(f.DataModule.TimerAlbum, &vq::platform::AppTimer::tick, &m.hooks,
                     [&f] { f.DataModule.TimerAlbumTimer(nullptr); });

    // Leaving a page while its video plays closes the player: by the title buttons, or by the
    // focus moving to another control of the window.
    auto shown = std::make_shared<QWidget *>(f.PageControl1->currentWidget());
    QObject::connect(f.PageControl1, &QStackedWidget::currentChanged, &m.hooks, [&f, shown] {
        QWidget *left = *shown;
        *shown = f.PageControl1->currentWidget();
        if (left == f.TabSheetAlbum)
            f.TabSheetAlbumExit(nullptr);
        else if (left == f.TabSheetImage)
            f.TabSheetImageExit(nullptr);
    });
    QObject::connect(qApp, &QApplication::focusChanged, &m.hooks, [&f](QWidget *old, QWidget *now) {
        if (!now || now->window() != &f)
            return; // another window or a box took the activation: no exit
        if (inside(old, f.TabSheetAlbum) && !inside(now, f.TabSheetAlbum))
            f.TabSheetAlbumExit(nullptr);
        if (inside(old, f.TabSheetImage) && !inside(now, f.TabSheetImage))
            f.TabSheetImageExit(nullptr);
    });
}

AviPageSet &pageSet(TFormGhost &f)
{
    vq::album::AlbumMedia &m = f.albumMedia();
    return f.fcButtonGroupTitlefcShapeBtnAlbum->Down() ? m.album : m.image;
}

void hideAll(TFormGhost &f)
{
    for (AviPageSet *s : {&f.albumMedia().album, &f.albumMedia().image})
        if (s->panel)
            for (QWidget *w : {s->panel, static_cast<QWidget *>(s->trackBar), static_cast<QWidget *>(s->bar), s->statistics})
                w->hide();
}

bool showVideo(TFormGhost &f, const QString &path, int index)
{
    if (vq::forms::TagAction *a = f.DataModule.ActionImageEffects)
        a->setEnabled(false);
    const QString kb = vq::album::kbText(QFileInfo(path).size());
    const bool album = f.fcButtonGroupTitlefcShapeBtnAlbum->Down();
    AviPageSet &s = pageSet(f);
    s.stop->setPicture(QImage());
    if (!s.player.open(path)) {
        f.WriteErrorLog(QString::fromLatin1(vq::album::kAviOpenFailed));
        return false;
    }
    const int w = s.player.displayRect().width();
    const int h = s.player.displayRect().height();
    s.size->setText(vq::album::sizeText(w, h));
    s.kb->setText(kb);
    if (s.count)
        s.count->setText(vq::album::countText(index, f.AlbumList->count()));
    s.player.stepSize = s.trackBar->pageStep();
    // A new video starts at its first frame, whatever the previous one stood at.
    s.setTrackBarQuietly(0);
    {
        const QSignalBlocker quiet(s.trackBar);
        s.trackBar->setMaximum(static_cast<int>(std::min<qint64>(s.player.length(), INT_MAX)));
    }
    startTimer(f, true);
    f.LoadedAviIndex = index; // Play after Pause goes on where it paused
    if (!album) {
        s.panel->resize(w, h);
        s.stop->setControlGeometry(QRect(0, 0, w, h));
        s.trackBar->resize(w + 10, kTrackBarHeight);
    }
    s.player.setNotify(true);
    const vq::album::VideoRect r = vq::album::aviGeometry(s.panel->width(), s.panel->height(), w, h);
    s.player.setDisplayRect(r.left, r.top, r.width, r.height);
    s.player.play();
    s.changeButtons(ButtonChange::Playing);
    s.showTimes();
    if (album) {
        f.fcImagerAlbumPreview->hide();
        f.fcPanelStatisticsImage->hide();
    } else {
        f.AlbumViewer()->hide();
        f.fcPanelStatisticsImageImage->hide();
    }
    for (QWidget *c : {s.panel, static_cast<QWidget *>(s.trackBar), static_cast<QWidget *>(s.bar), s.statistics})
        c->show();
    return true;
}

QImage takeStillFrame(TFormGhost &f, bool &wasPlaying)
{
    AviPageSet &s = f.albumMedia().image;
    wasPlaying = s.player.mode() == PlayerMode::Playing;
    if (wasPlaying)
        s.player.stop();
    startTimer(f, false);
    if (!s.player.isOpen())
        return {};
    s.setTrackBarQuietly(s.player.position());
    s.showStillFrame();
    const QImage frame = vq::album::aviStillFrame(s.player.fileName(), s.player.position());
    if (frame.isNull() || s.stop->width() < 1 || s.stop->height() < 1)
        return {};
    return frame.scaled(s.stop->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

void resume(TFormGhost &f)
{
    AviPageSet &s = f.albumMedia().image;
    if (!s.player.isOpen())
        return;
    startTimer(f, true);
    s.player.play();
}

void showStopped(TFormGhost &f)
{
    AviPageSet &s = f.albumMedia().image;
    s.player.setNotify(false);
    s.changeButtons(ButtonChange::Stopped);
}

void realSize(TFormGhost &f)
{
    AviPageSet &s = f.albumMedia().image;
    const qint64 at = s.player.position();
    const ButtonSet buttons = s.bar->enabledButtons();
    const bool playing = s.player.mode() == PlayerMode::Playing;
    const bool stopped = !playing && at == 0 && !(buttons & vq::album::bit(PlayerButton::Stop));
    f.ShellListView1Click(nullptr); // opens the file again at its own size and plays
    if (!s.player.isOpen())
        return;
    if (playing) {
        if (at > 0) {
            s.player.seek(at);
            s.player.play();
        }
        return;
    }
    startTimer(f, false);
    s.player.seek(stopped ? 0 : at);
    s.setTrackBarQuietly(s.player.position());
    s.showStillFrame();
    if (stopped)
        s.changeButtons(ButtonChange::Stopped);
    else
        s.bar->setEnabledButtons(buttons);
    s.showTimes();
}

void leavePage(TFormGhost &f, AviPageSet &s)
{
    if (s.player.mode() != PlayerMode::Playing)
        return;
    startTimer(f, false);
    s.closePlayer();
    s.changeButtons(ButtonChange::Stopped);
}

QSize zoomBase(TFormGhost &f)
{
    const AviPageSet &s = f.albumMedia().image;
    const vq::imaging::TfcBitmap &p = s.stop->model().picture();
    if (p.width() > 0 && p.height() > 0)
        return QSize(p.width(), p.height());
    return s.stop->size();
}

void applyZoom(TFormGhost &f, int width, int height)
{
    AviPageSet &s = f.albumMedia().image;
    s.player.setDisplayRect(0, 0, width, height);
    s.panel->resize(width, height);
    s.stop->setControlGeometry(QRect(0, 0, width, height));
    s.kb->clear();
    s.size->setText(vq::album::sizeText(width, height));
    s.trackBar->resize(width + 10, kTrackBarHeight);
    f.Splitter3Moved(nullptr);
}

} // namespace vq::album::player

// ---- handlers ----

vq::album::AlbumMedia &TFormGhost::albumMedia()
{
    if (!albumMedia_)
        albumMedia_ = std::make_unique<vq::album::AlbumMedia>();
    return *albumMedia_;
}

void TFormGhost::closeMediaPlayers()
{
    DataModule.TimerAlbum->setEnabled(false);
    if (!albumMedia_)
        return;
    albumMedia_->image.closePlayer();
    albumMedia_->album.closePlayer();
}

void TFormGhost::OpenAlbumAvi(int index)
{
    const int selected = ShellListView1->itemIndex();
    if (selected < 0 || vq::album::upperExtension(AlbumList->folderAt(selected).pathName.trimmed()) != QLatin1String(".AVI"))
        return;
    AviPageSet &s = vq::album::player::pageSet(*this);
    s.player.setNotify(false);
    if (s.player.mode() == PlayerMode::Playing)
        s.player.stop();
    const QString path = AlbumList->folderAt(index).pathName;
    if (!s.player.open(path)) {
        WriteErrorLog(QString::fromLatin1(vq::album::kAviOpenFailed));
        HideAlbumPreviews();
        return;
    }
    s.player.stepSize = s.trackBar->pageStep();
    s.player.setNotify(true);
    LoadedAviIndex = index;
    const vq::album::VideoRect r =
        vq::album::aviGeometry(s.panel->width(), s.panel->height(), s.player.width(), s.player.height());
    s.player.setDisplayRect(r.left, r.top, r.width, r.height);
    s.setTrackBarQuietly(0);
    {
        const QSignalBlocker quiet(s.trackBar);
        s.trackBar->setMaximum(static_cast<int>(std::min<qint64>(s.player.length(), INT_MAX)));
    }
    const QString name = vq::album::fileNamePart(AlbumList->folderAt(selected).pathName);
    for (QLabel *l : {albumMedia().album.name, fcLabelName, albumMedia().image.name, fcLabelImageName})
        l->setToolTip(name);
    ArrangeControls(); // fits the names to their panels
}

void TFormGhost::MediaPlayerAlbumClick(QObject *, vq::album::PlayerButton Button, bool &DoDefault)
{
    AviPageSet &s = vq::album::player::pageSet(*this);
    switch (Button) {
    case PlayerButton::Play: {
        DataModule.TimerAlbum->setEnabled(true);
        if (ShellListView1->itemIndex() < 0 && AlbumList->count() > 0)
            ShellListView1->setItemIndex(0);
        s.changeButtons(ButtonChange::Playing);
        const int selected = ShellListView1->itemIndex();
        if (selected >= 0 && (selected != LoadedAviIndex || !s.player.isOpen()))
            OpenAlbumAvi(selected);
        break;
    }
    case PlayerButton::Pause:
        DataModule.TimerAlbum->setEnabled(false);
        s.setTrackBarQuietly(s.player.position()); // it holds at the frame on screen
        s.player.seek(s.trackBar->value());
        ShowAviStillFrame();
        s.changeButtons(ButtonChange::Paused);
        break;
    case PlayerButton::Stop:
        DataModule.TimerAlbum->setEnabled(false);
        s.player.seek(0);
        s.setTrackBarQuietly(0);
        ShowAviStillFrame();
        s.changeButtons(ButtonChange::Stopped);
        break;
    case PlayerButton::Step:
        DataModule.TimerAlbum->setEnabled(false);
        DoDefault = false;
        s.player.seek(std::min(s.player.position() + s.player.stepSize, s.player.length()));
        s.setTrackBarQuietly(s.player.position());
        ShowAviStillFrame();
        s.changeButtons(ButtonChange::AfterStep);
        break;
    case PlayerButton::Back:
        DataModule.TimerAlbum->setEnabled(false);
        DoDefault = false;
        if (s.player.position() == s.player.length())
            s.player.seek(s.player.length() - s.player.stepSize);
        s.player.seek(std::max<qint64>(0, s.player.position() - s.player.stepSize));
        s.setTrackBarQuietly(s.player.position());
        ShowAviStillFrame();
        s.changeButtons(ButtonChange::AfterBack);
        break;
    default:
        break;
    }
}

void TFormGhost::MediaPlayerAlbumNotify(QObject *)
{
    AviPageSet &s = vq::album::player::pageSet(*this);
    if (s.player.notifyValue() == vq::album::NotifyValue::Failure || !s.player.isOpen())
        return;
    s.showTimes();
    s.player.setNotify(true);
}

void TFormGhost::TrackBarAlbumChange(QObject *)
{
    if (!albumMedia_)
        return;
    AviPageSet &s = vq::album::player::pageSet(*this);
    if (!s.player.isOpen() || s.trackBar->isHidden() || s.bar->isHidden())
        return;
    DataModule.TimerAlbum->setEnabled(false);
    const bool moved = s.player.position() != s.trackBar->value();
    const bool wasPlaying = s.player.mode() == PlayerMode::Playing;
    s.player.seek(s.trackBar->value());
    if (moved)
        ShowAviStillFrame();
    if (wasPlaying) {
        DataModule.TimerAlbum->setEnabled(true);
        s.player.play();
    }
}

void TFormGhost::ShowAviStillFrame()
{
    vq::album::player::pageSet(*this).showStillFrame();
}

void TFormGhost::TabSheetAlbumExit(QObject *)
{
    vq::album::player::leavePage(*this, albumMedia().album);
}

void TFormGhost::TabSheetImageExit(QObject *)
{
    vq::album::player::leavePage(*this, albumMedia().image);
}

void TDataModule1::TimerAlbumTimer(QObject *)
{
    if (!FormGhost)
        return;
    TFormGhost &f = *FormGhost;
    AviPageSet &s = vq::album::player::pageSet(f);
    if (!s.player.isOpen())
        return;
    s.setTrackBarQuietly(s.player.position()); // following play must not seek it back
    s.showTimes();
    if (s.player.position() != s.player.length())
        return;
    TimerAlbum->setEnabled(false);
    s.player.seek(0);
    s.setTrackBarQuietly(0);
    f.ShowAviStillFrame();
    s.player.setNotify(false);
    s.changeButtons(ButtonChange::Stopped);
    s.showTimes();
}
