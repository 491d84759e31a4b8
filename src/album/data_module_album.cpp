// The actions of the Album and Image pages and the slide-show timer.
#include <QActionGroup>
#include <QFileInfo>

#include <optional>

#include "album/album_folder.h"
#include "album/album_list_model.h"
#include "album/album_list_view.h"
#include "album/album_picture.h"
#include "album/album_ports.h"
#include "album/album_texts.h"
#include "album/folder_tree.h"
#include "album/form_ghost_player.h"
#include "album/navigation.h"
#include "album/zoom.h"
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "imaging/imager_widget.h"

using vq::forms::TagAction;

namespace {

struct ActionSpec {
    TagAction *TDataModule1::*member;
    const char *name;
    const char *caption;
    const char *hint;
    void (TDataModule1::*execute)(QObject *);
};

vq::album::NavList navList(const TFormGhost &f)
{
    return vq::album::NavList{f.AlbumList->count(), [&f](int i) { return f.AlbumList->folderAt(i).isFolder; }};
}

bool isAvi(const QString &path)
{
    return vq::album::upperExtension(path) == QLatin1String(".AVI");
}

void setIf(QAction *a, const std::optional<bool> &on)
{
    if (on)
        a->setEnabled(*on);
}

void runMove(TDataModule1 &m, const vq::album::NavMove &move)
{
    if (!move.display)
        return;
    FormGhost->ShellListView1->setItemIndex(move.select);
    FormGhost->ShellListView1Click(nullptr);
    setIf(m.ActionFirstImage, move.enabled.first);
    setIf(m.ActionPrevImage, move.enabled.prev);
    setIf(m.ActionNextImage, move.enabled.next);
    setIf(m.ActionLastImage, move.enabled.last);
}

// The real size of the shown picture, or the viewer's size while it has none.
QSize zoomBase(const TFormGhost &f)
{
    const vq::imaging::TfcBitmap &p = f.AlbumViewer()->model().picture();
    if (p.width() > 0 && p.height() > 0)
        return QSize(p.width(), p.height());
    return f.AlbumViewer()->size();
}

void applyZoom(TFormGhost &f, const vq::album::ZoomResult &r)
{
    f.AlbumViewer()->setControlGeometry(QRect(f.AlbumViewer()->pos(), QSize(r.width, r.height)));
    f.fcLabelImageKB->clear();
    f.fcLabelImageSize->setText(vq::album::sizeText(r.width, r.height));
    f.Splitter3Moved(nullptr);
}

void reportSaveFailure(TFormGhost &f)
{
    const QString text = QString::fromLatin1(vq::album::kSaveFailed);
    f.WriteErrorLog(text);
    if (!f.AlbumConfirm)
        f.AlbumConfirm = std::make_shared<vq::album::QtConfirm>(&f);
    f.AlbumConfirm->report(text, QString::fromLatin1(vq::album::kCaption));
}

} // namespace

void TDataModule1::bindAlbumHandlers()
{
    AviZoomStep = 5;
    ImageZoomStep = 5;
    AviZoomPercent = 0;
    ImageZoomPercent = 0;
    const ActionSpec specs[] = {
        {&TDataModule1::ActionHome, "ActionHome", "&Home", "Go to home directory \"My Pictures\" Ctl+Alt+H",
         &TDataModule1::ActionHomeExecute},
        {&TDataModule1::ActionBack, "ActionBack", "&Back", "Back to previous directory Ctl+Alt+B",
         &TDataModule1::ActionBackExecute},
        {&TDataModule1::ActionRefresh, "ActionRefresh", "&Refresh", "Refresh table contents Ctl+Alt+R",
         &TDataModule1::ActionRefreshExecute},
        {&TDataModule1::ActionDelete, "ActionDelete", "&Delete", "Delete file or directory Del",
         &TDataModule1::ActionDeleteExecute},
        {&TDataModule1::ActionViewAlbum, "ActionViewAlbum", "&View", "Select view style",
         &TDataModule1::ActionViewAlbumExecute},
        {&TDataModule1::ActionIcon, "ActionIcon", "&Icon", "Icon table style  Ctl+Alt+C",
         &TDataModule1::ActionIconExecute},
        {&TDataModule1::ActionList, "ActionList", "&List", "List table style Ctl+Alt+L",
         &TDataModule1::ActionListExecute},
        {&TDataModule1::ActionReport, "ActionReport", "&Report", "Report table style Ctl+Alt+P",
         &TDataModule1::ActionReportExecute},
        {&TDataModule1::ActionSmallIcon, "ActionSmallIcon", "&Small icon ", "Small icon table style Ctl+Alt+S",
         &TDataModule1::ActionSmallIconExecute},
        {&TDataModule1::ActionSorted, "ActionSorted", "Sorted", "Sort table content", &TDataModule1::ActionSortedExecute},
        {&TDataModule1::ActionFirstImage, "ActionFirstImage", "First Image", "First Image. Home",
         &TDataModule1::ActionFirstImageExecute},
        {&TDataModule1::ActionPrevImage, "ActionPrevImage", "Prev Image", "Prev Image. Left Arrow",
         &TDataModule1::ActionPrevImageExecute},
        {&TDataModule1::ActionNextImage, "ActionNextImage", "Next Image", "Next Image. Right Arrow",
         &TDataModule1::ActionNextImageExecute},
        {&TDataModule1::ActionLastImage, "ActionLastImage", "Last Image", "Last Image. End",
         &TDataModule1::ActionLastImageExecute},
        {&TDataModule1::ActionSlideImage, "ActionSlideImage", "Image Slide", "Image Slide. Alt+S",
         &TDataModule1::ActionSlideImageExecute},
        {&TDataModule1::ActionIncImage, "ActionIncImage", "Increase Image", "Increase image size. NumPad +",
         &TDataModule1::ActionIncImageExecute},
        {&TDataModule1::ActionDecImage, "ActionDecImage", "Decrease  Image", "Decrease  image size. NumPad -",
         &TDataModule1::ActionDecImageExecute},
        {&TDataModule1::ActionRealImage, "ActionRealImage", "Real Image", "Real image size. NumPad /",
         &TDataModule1::ActionRealImageExecute},
        {&TDataModule1::ActionSaveImage, "ActionSaveImage", "Save Image", "Save image or movie frame.  Alt+I",
         &TDataModule1::ActionSaveImageExecute},
        {&TDataModule1::ActionCopyImage, "ActionCopyImage", "Copy Image",
         "Copy image or movie frame to clipboard.  Alt+C", &TDataModule1::ActionCopyImageExecute},
        {&TDataModule1::ActionDeleteImage, "ActionDeleteImage", "Delete Image", "Delete image or movie.  Del",
         &TDataModule1::ActionDeleteImageExecute},
    };
    for (const ActionSpec &s : specs) {
        TagAction *a = makeAction(s.name, s.caption);
        a->setStatusTip(QString::fromLatin1(s.hint));
        a->setToolTip(QString::fromLatin1(s.hint));
        this->*s.member = a;
        const auto execute = s.execute;
        if (s.member == &TDataModule1::ActionSlideImage)
            continue; // connected below
        connect(a, &QAction::triggered, this, [this, execute] {
            if (FormGhost)
                (this->*execute)(nullptr);
        });
    }
    auto *styles = new QActionGroup(this);
    styles->setExclusive(true);
    const struct {
        TagAction *a;
        int tag;
    } tags[] = {{ActionIcon, 0}, {ActionSmallIcon, 1}, {ActionList, 2}, {ActionReport, 3}};
    for (const auto &t : tags) {
        t.a->Tag = t.tag;
        t.a->setCheckable(true);
        styles->addAction(t.a);
    }
    ActionReport->setChecked(true);
    ActionSorted->setCheckable(true);
    ActionSorted->setChecked(true);
    ActionSlideImage->setCheckable(true);
    // The handler toggles the flag itself, also when the keys call it directly.
    connect(ActionSlideImage, &QAction::triggered, this, [this](bool checked) {
        ActionSlideImage->setChecked(!checked);
        if (FormGhost)
            ActionSlideImageExecute(nullptr);
    });
    ActionDelete->setEnabled(false);
    connect(TimerImageSlide, &vq::platform::AppTimer::tick, this, [this] { TimerImageSlideTimer(nullptr); });
}

void TDataModule1::UpdateAlbumActions()
{
    ActionBackUpdate(nullptr);
    ActionIconUpdate(nullptr);
    ActionSortedUpdate(nullptr);
}

// ---- Album page ----

void TDataModule1::ActionHomeExecute(QObject *)
{
    TFormGhost &f = *FormGhost;
    const QString home = vq::album::defaultAlbumFolder(f.ProgramFolder);
    if (!home.isEmpty()) {
        f.ShellComboBox1->setPath(home);
        f.ShellTreeView1->setPath(home);
        f.AlbumList->setFolder(home);
    }
    f.ShellTreeView1DblClick(nullptr);
}

void TDataModule1::ActionBackExecute(QObject *)
{
    FormGhost->AlbumList->back();
    FormGhost->ShellTreeView1DblClick(nullptr);
}

void TDataModule1::ActionBackUpdate(QObject *)
{
    ActionBack->setEnabled(FormGhost && FormGhost->ShellTreeView1->nestingLevel() != 0);
}

void TDataModule1::ActionRefreshExecute(QObject *)
{
    FormGhost->AlbumList->refresh();
    FormGhost->ReselectSelectedPath();
    FormGhost->ShellTreeView1DblClick(nullptr);
}

void TDataModule1::ActionDeleteExecute(QObject *)
{
    TFormGhost &f = *FormGhost;
    const bool focused = f.AlbumListHasFocus ? f.AlbumListHasFocus() : f.ShellListView1->hasListFocus();
    if (!focused || f.SelectedPath.isEmpty())
        return;
    f.DeleteSelectedAlbumFile();
}

void TDataModule1::ActionViewAlbumExecute(QObject *) {}

void TDataModule1::ActionIconExecute(QObject *)
{
    FormGhost->ShellListView1->setViewStyle(ActionIcon->Tag);
    ActionIconUpdate(nullptr);
}

void TDataModule1::ActionSmallIconExecute(QObject *)
{
    FormGhost->ShellListView1->setViewStyle(ActionSmallIcon->Tag);
    ActionIconUpdate(nullptr);
}

void TDataModule1::ActionListExecute(QObject *)
{
    FormGhost->ShellListView1->setViewStyle(ActionList->Tag);
    ActionIconUpdate(nullptr);
}

void TDataModule1::ActionReportExecute(QObject *)
{
    FormGhost->ShellListView1->setViewStyle(ActionReport->Tag);
    ActionIconUpdate(nullptr);
}

void TDataModule1::ActionIconUpdate(QObject *)
{
    if (!FormGhost)
        return;
    const int style = FormGhost->ShellListView1->viewStyle();
    for (TagAction *a : {ActionIcon, ActionSmallIcon, ActionList, ActionReport})
        if (a->Tag == style)
            a->setChecked(true);
}

void TDataModule1::ActionSortedExecute(QObject *)
{
    FormGhost->AlbumList->setSorted(!FormGhost->AlbumList->sorted());
    FormGhost->ReselectSelectedPath();
    ActionSortedUpdate(nullptr);
}

void TDataModule1::ActionSortedUpdate(QObject *)
{
    if (FormGhost)
        ActionSorted->setChecked(FormGhost->AlbumList->sorted());
}

// ---- Image page: navigation and slide show ----

void TDataModule1::ActionFirstImageExecute(QObject *)
{
    runMove(*this, vq::album::navigateFirst(navList(*FormGhost)));
}

void TDataModule1::ActionLastImageExecute(QObject *)
{
    runMove(*this, vq::album::navigateLast(navList(*FormGhost)));
}

void TDataModule1::ActionNextImageExecute(QObject *)
{
    runMove(*this, vq::album::navigateNext(navList(*FormGhost), FormGhost->ShellListView1->itemIndex()));
}

void TDataModule1::ActionPrevImageExecute(QObject *)
{
    runMove(*this, vq::album::navigatePrev(navList(*FormGhost), FormGhost->ShellListView1->itemIndex()));
}

void TDataModule1::ActionSlideImageExecute(QObject *)
{
    ActionSlideImage->setChecked(!ActionSlideImage->isChecked());
    TimerImageSlide->setEnabled(false);
    if (ActionSlideImage->isChecked())
        TimerImageSlide->setEnabled(true);
}

void TDataModule1::TimerImageSlideTimer(QObject *)
{
    TFormGhost &f = *FormGhost;
    if (!ActionSlideImage->isChecked() || !f.fcButtonGroupTitlefcShapeBtnImage->Down()) {
        TimerImageSlide->setEnabled(false);
        ActionSlideImage->setChecked(false);
        return;
    }
    const vq::album::NavMove move = vq::album::slideStep(navList(f), f.ShellListView1->itemIndex());
    runMove(*this, move);
}

// ---- Image page: zoom ----

void TDataModule1::ActionIncImageExecute(QObject *)
{
    zoomShownItem(true);
}

void TDataModule1::ActionDecImageExecute(QObject *)
{
    zoomShownItem(false);
}

void TDataModule1::zoomShownItem(bool in)
{
    TFormGhost &f = *FormGhost;
    const bool avi = isAvi(f.SelectedPath);
    const QSize base = avi ? vq::album::player::zoomBase(f) : zoomBase(f);
    int &level = avi ? AviZoomPercent : ImageZoomPercent;
    const int step = avi ? AviZoomStep : ImageZoomStep;
    const vq::album::ZoomResult r = in ? vq::album::zoomIn(level, step, base.width(), base.height())
                                       : vq::album::zoomOut(level, step, base.width(), base.height());
    if (!r.applied) { // past the caps, or below a pixel
        (in ? ActionIncImage : ActionDecImage)->setEnabled(false);
        return;
    }
    (in ? ActionDecImage : ActionIncImage)->setEnabled(true);
    level = r.level;
    if (avi)
        vq::album::player::applyZoom(f, r.width, r.height);
    else
        applyZoom(f, r);
}

void TDataModule1::ActionRealImageExecute(QObject *)
{
    TFormGhost &f = *FormGhost;
    AviZoomPercent = 0;
    ImageZoomPercent = 0;
    ActionIncImage->setEnabled(true);
    ActionDecImage->setEnabled(true);
    f.RestoreSelection = true;
    if (isAvi(f.SelectedPath))
        vq::album::player::realSize(f);
    else
        f.ShellListView1Click(nullptr);
    f.RestoreSelection = false;
}

// ---- Image page: copy, save, delete ----

void TDataModule1::ActionCopyImageExecute(QObject *)
{
    TFormGhost &f = *FormGhost;
    const QString ext = vq::album::upperExtension(f.SelectedPath);
    if (ext == QLatin1String(".AVI")) {
        bool wasPlaying = false;
        vq::album::copyPictureToClipboard(vq::album::player::takeStillFrame(f, wasPlaying));
        if (wasPlaying)
            vq::album::player::resume(f);
    } else if ((ext == QLatin1String(".JPG") || ext == QLatin1String(".BMP")) &&
               !f.AlbumViewer()->model().pictureEmpty()) {
        vq::album::copyPictureToClipboard(f.AlbumViewer()->workImage());
    }
}

void TDataModule1::ActionSaveImageExecute(QObject *)
{
    TFormGhost &f = *FormGhost;
    // A movie frame as shown; a picture zoomed and with the viewer's effects. Nothing while
    // nothing of SelectedPath is shown.
    QImage picture;
    if (isAvi(f.SelectedPath)) {
        bool wasPlaying = false;
        picture = vq::album::player::takeStillFrame(f, wasPlaying);
        vq::album::player::showStopped(f);
    } else if (!f.AlbumViewer()->model().pictureEmpty()) {
        picture = f.AlbumViewer()->workImage();
    }
    if (picture.isNull())
        return;
    const QString name = vq::album::fileNamePart(f.SelectedPath);
    if (!f.AlbumSaveDialog)
        f.AlbumSaveDialog = std::make_shared<vq::album::QtSaveImageDialog>(&f);
    if (!f.AlbumConfirm)
        f.AlbumConfirm = std::make_shared<vq::album::QtConfirm>(&f);
    const std::optional<vq::album::SaveChoice> choice =
        f.AlbumSaveDialog->run(vq::album::folderPart(f.SelectedPath), vq::album::proposedSaveName(name));
    if (!choice || choice->path.isEmpty())
        return;
    const int filter = choice->filterIndex == 2 ? 2 : 1;
    const QString path = vq::album::withSaveExtension(choice->path, filter);
    int quality = 90;
    if (TwwInspectorItem *item = f.InspectorOptions->FindItemByTagString(QStringLiteral("Jpeg Quality"))) {
        bool ok = false;
        const double q = item->EditText().trimmed().toDouble(&ok);
        if (ok)
            quality = static_cast<int>(q);
    }
    const vq::album::SaveResult result = vq::album::saveAlbumPicture(picture, path, filter, quality, *f.AlbumConfirm);
    if (result == vq::album::SaveResult::Failed) {
        reportSaveFailure(f);
        return;
    }
    if (result != vq::album::SaveResult::Written)
        return;
    TwwInspectorItem *effects = f.InspectorImageEffects->FindItemByTagString(QStringLiteral("Enable Image Effects"));
    if (effects)
        effects->SetOptionOn(false);
    // A copy written into the shown folder becomes the shown picture, effects in its pixels.
    const QString written = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(written).absolutePath() == f.AlbumList->folder()) {
        f.SelectedPath = written;
        f.AlbumList->refresh();
        f.ReselectSelectedPath();
        f.RestoreSelection = true;
        f.ShellListView1Click(nullptr);
        f.RestoreSelection = false;
        f.ShellTreeView1DblClick(nullptr);
    }
    if (effects && !effects->IsOptionOn())
        f.InspectorImageEffectsItems0Items16ItemChanged(QStringLiteral("0"));
    if (f.InspectorImageEffectsView)
        f.InspectorImageEffectsView->viewport()->update();
}

void TDataModule1::ActionDeleteImageExecute(QObject *)
{
    if (FormGhost->SelectedPath.isEmpty())
        return;
    FormGhost->DeleteSelectedAlbumFile();
}
