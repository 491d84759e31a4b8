// The Album and Image pages of the main window: the folder combo, tree and file list, the
// preview and viewer with their statistics, the display of the selected entry and the list input.
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "album/album_delete.h"
#include "album/album_folder.h"
#include "album/album_list_model.h"
#include "album/album_list_view.h"
#include "album/album_picture.h"
#include "album/album_ports.h"
#include "album/album_texts.h"
#include "album/folder_tree.h"
#include "album/form_ghost_player.h"
#include "album/avi_page.h"
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "imaging/imager_widget.h"
#include "imaging/qimage_bridge.h"

using vq::album::AlbumEntry;
using vq::forms::Panel;

namespace {

constexpr int kImageNameRoom = 300;

using vq::album::player::statisticsLabel;
using vq::album::player::statisticsPanel;

vq::imaging::ImagerWidget *imager(const char *name, QWidget *parent)
{
    auto *w = new vq::imaging::ImagerWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (const vq::imaging::ImagerPreset *preset = vq::imaging::findImagerPreset(name))
        w->applyPreset(*preset);
    w->hide();
    return w;
}

bool isPictureExtension(const QString &ext)
{
    return ext == QLatin1String(".JPG") || ext == QLatin1String(".BMP");
}

void setImageEffectsEnabled(TDataModule1 &module, bool on)
{
    if (vq::forms::TagAction *a = module.action(QStringLiteral("ActionImageEffects")))
        a->setEnabled(on);
}

// The Image page's option panel is open exactly while a picture is shown.
void collapseImageOptions(TFormGhost &f)
{
    if (f.Splitter3->isHidden())
        return;
    if (TwwInspectorItem *item = f.InspectorOptions->FindItemByTagString(QStringLiteral("PanelImageWidth")))
        item->setEditText(QString::number(f.fcPanelImage->width()));
    f.fcPanelImage->setFixedWidth(1);
    f.Splitter3->hide();
    f.fcImageBtnImageHide->hide();
    f.Splitter3->setCursor(Qt::ArrowCursor);
    f.Splitter3Moved(nullptr);
}

void reopenImageOptions(TFormGhost &f)
{
    if (!f.Splitter3->isHidden())
        return;
    int width = 230;
    if (TwwInspectorItem *item = f.InspectorOptions->FindItemByTagString(QStringLiteral("PanelImageWidth"))) {
        bool ok = false;
        const int stored = item->EditText().trimmed().toInt(&ok);
        if (ok)
            width = stored;
    }
    f.fcPanelImage->setFixedWidth(std::clamp(width, 1, std::max(1, f.width())));
    f.Splitter3->show();
    f.fcImageBtnImageHide->show();
    f.Splitter3->setCursor(Qt::SplitHCursor);
    f.Splitter3Moved(nullptr);
}

void showStatistics(TFormGhost &f, int width, int height, qint64 bytes, int index, int count)
{
    const QString size = vq::album::sizeText(width, height);
    f.fcLabelSize->setText(size);
    f.fcLabelImageSize->setText(size);
    const QString kb = vq::album::kbText(bytes);
    f.fcLabelImageKB->setText(kb);
    f.fcLabelKB->setText(kb);
    f.fcLabelImageCount->setText(vq::album::countText(index, count));
}

// No stale pixels stay behind a failed or missing file: Copy and Save find nothing to act on.
void forgetShownPicture(TFormGhost &f)
{
    f.fcImagerAlbumPreview->model().setPicture(nullptr);
    f.AlbumViewer()->model().setPicture(nullptr);
}

void showPreviewSet(TFormGhost &f)
{
    vq::album::player::hideAll(f);
    f.fcImagerAlbumPreview->show();
    f.AlbumViewer()->show();
    f.fcPanelStatisticsImage->show();
    f.fcPanelStatisticsImageImage->show();
}

// A picture into the preview and the viewer; false when it cannot be read.
bool showAlbumPicture(TFormGhost &f, const QString &path, int index)
{
    setImageEffectsEnabled(f.DataModule, true);
    f.AlbumViewer()->hide();
    vq::imaging::TfcBitmap picture;
    QString reason;
    if (!vq::album::loadAlbumPicture(path, picture, &reason)) {
        f.WriteErrorLog(QString::fromLatin1(vq::album::kLoadFailed));
        forgetShownPicture(f);
        return false;
    }
    f.fcImagerAlbumPreview->model().setPicture(&picture);
    const QPoint at = f.AlbumViewer()->pos();
    f.AlbumViewer()->setControlGeometry(QRect(at, QSize(picture.width(), picture.height())));
    f.AlbumViewer()->model().setPicture(&picture);
    showStatistics(f, f.AlbumViewer()->width(), f.AlbumViewer()->height(), QFileInfo(path).size(), index,
                   f.AlbumList->count());
    showPreviewSet(f);
    reopenImageOptions(f);
    return true;
}

// A long name is elided to what its panel has room for, whole in its hint; the numbers below it
// are never cut (a too wide panel would slide out of the page on the left).
void fitNames(TFormGhost &f)
{
    const int albumRoom = std::max(40, f.fcPanelAlbumLeft->width() - 120 - 30);
    const struct {
        QLabel *label;
        int room;
    } names[] = {{f.fcLabelName, albumRoom},
                 {f.albumMedia().album.name, albumRoom},
                 {f.fcLabelImageName, kImageNameRoom},
                 {f.albumMedia().image.name, kImageNameRoom}};
    for (const auto &n : names) {
        if (!n.label)
            continue;
        const QString text = n.label->fontMetrics().elidedText(n.label->toolTip(), Qt::ElideMiddle, n.room);
        if (text != n.label->text())
            n.label->setText(text);
    }
}

void setNames(TFormGhost &f, const QString &name)
{
    for (QLabel *l : {f.fcLabelName, f.fcLabelImageName, f.albumMedia().album.name, f.albumMedia().image.name})
        l->setToolTip(name);
    fitNames(f);
    f.fcPanelStatisticsImage->adjustSize();
    f.fcPanelStatisticsImageImage->adjustSize();
}

// With no entry selected nothing of the last one stays shown, playing or up for deletion.
void showNoEntry(TFormGhost &f)
{
    f.DataModule.TimerAlbum->setEnabled(false);
    f.closeMediaPlayers();
    f.HideAlbumPreviews();
    setNames(f, QString());
    f.DataModule.ActionDelete->setEnabled(false);
}

vq::album::IConfirm &confirmOf(TFormGhost &f)
{
    if (!f.AlbumConfirm)
        f.AlbumConfirm = std::make_shared<vq::album::QtConfirm>(&f);
    return *f.AlbumConfirm;
}

vq::album::IFileOps &fileOpsOf(TFormGhost &f)
{
    if (!f.AlbumFileOps)
        f.AlbumFileOps = std::make_shared<vq::album::QtFileOps>();
    return *f.AlbumFileOps;
}

} // namespace

// ---- building ----

vq::imaging::ImagerWidget *TFormGhost::AlbumViewer() const
{
    return fcPanelAlbumImage->findChild<vq::imaging::ImagerWidget *>(QStringLiteral("fcImagerAlbumImage"),
                                                                      Qt::FindDirectChildrenOnly);
}

void TFormGhost::bindAlbumHandlers()
{
    AlbumList = new vq::album::AlbumListModel(this);
    AlbumList->setObjectName(QStringLiteral("AlbumList"));
    AlbumList->setFilter([this](const QFileInfo &fi) {
        return vq::album::admitToAlbum(fi.fileName(), fi.isDir(), fcButtonGroupTitlefcShapeBtnAlbum->Down());
    });

    ShellComboBox1 = new vq::album::FolderCombo(fcPanelAlbumLeft);
    ShellComboBox1->setObjectName(QStringLiteral("ShellComboBox1"));
    ShellTreeView1 = new vq::album::FolderTree(fcPanelAlbumLeft);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    fcImagerAlbumPreview = imager("fcImagerAlbumPreview", fcPanelAlbumLeft);
    fcImagerAlbumPreview->setStatusTip(QStringLiteral("Double-click to Image page"));
    fcPanelStatisticsImage = statisticsPanel("fcPanelStatisticsImage", fcPanelAlbumLeft);
    fcLabelName = statisticsLabel("fcLabelName", fcPanelStatisticsImage);
    fcLabelSize = statisticsLabel("fcLabelSize", fcPanelStatisticsImage);
    fcLabelKB = statisticsLabel("fcLabelKB", fcPanelStatisticsImage);

    ActionToolBar3 = new QToolBar(fcPanelAlbumMain);
    ActionToolBar3->setObjectName(QStringLiteral("ActionToolBar3"));
    ShellListView1 = new vq::album::AlbumListView(*AlbumList, fcPanelAlbumMain);
    ShellListView1->setObjectName(QStringLiteral("ShellListView1"));
    ShellListView1->setStatusTip(QStringLiteral("Double-click or Enter to Image page"));

    if (!AlbumViewer()) // the viewer's effect handlers may have made it already
        imager("fcImagerAlbumImage", fcPanelAlbumImage);
    AlbumViewer()->hide();
    AlbumViewer()->setStatusTip(QStringLiteral("Double-click to Album page"));
    fcPanelStatisticsImageImage = statisticsPanel("fcPanelStatisticsImageImage", fcPanelAlbumImage);
    fcLabelImageName = statisticsLabel("fcLabelImageName", fcPanelStatisticsImageImage);
    fcLabelImageSize = statisticsLabel("fcLabelImageSize", fcPanelStatisticsImageImage);
    fcLabelImageCount = statisticsLabel("fcLabelImageCount", fcPanelStatisticsImageImage);
    fcLabelImageKB = statisticsLabel("fcLabelImageKB", fcPanelStatisticsImageImage);
    // The tool bars' buttons are added with the window's other tool bars (forms/tool_bars.cpp).

    connect(fcPanelAlbumLeft, &Panel::resized, this, [this] {
        ShellComboBox1->setGeometry(0, 0, fcPanelAlbumLeft->width(), 24);
        ShellTreeView1->setGeometry(0, 24, fcPanelAlbumLeft->width(), 139);
        ArrangeControls();
    });
    connect(fcPanelAlbumMain, &Panel::resized, this, [this] {
        ActionToolBar3->setGeometry(0, 0, fcPanelAlbumMain->width(), 25);
        ShellListView1->setGeometry(0, 25, fcPanelAlbumMain->width(), std::max(0, fcPanelAlbumMain->height() - 25));
    });
    connect(fcPanelAlbumImage, &Panel::resized, this, [this] { ArrangeControls(); });

    // Combo, tree and list show one folder.
    auto syncing = std::make_shared<bool>(false);
    const auto follow = [this, syncing](const QString &folder, bool tree, bool combo, bool list) {
        if (*syncing)
            return;
        *syncing = true;
        if (tree)
            ShellTreeView1->setPath(folder);
        if (combo)
            ShellComboBox1->setPath(folder);
        if (list)
            AlbumList->setFolder(folder);
        *syncing = false;
        DataModule.UpdateAlbumActions();
    };
    connect(AlbumList, &vq::album::AlbumListModel::folderChanged, this,
            [follow](const QString &folder) { follow(folder, true, true, false); });
    connect(AlbumList, &vq::album::AlbumListModel::folderChanged, this, [this] {
        if (ShellListView1->itemIndex() < 0)
            showNoEntry(*this);
    });
    connect(ShellComboBox1, &vq::album::FolderCombo::folderChosen, this,
            [follow](const QString &folder) { follow(folder, true, false, true); });
    connect(ShellTreeView1, &vq::album::FolderTree::folderClicked, this, [this, follow] {
        follow(ShellTreeView1->selectedFolder(), false, true, true);
        ShellTreeView1Click(nullptr);
    });
    connect(ShellTreeView1, &vq::album::FolderTree::folderDoubleClicked, this, [this, follow] {
        follow(ShellTreeView1->selectedFolder(), false, true, true);
        ShellTreeView1DblClick(nullptr);
    });

    connect(ShellListView1, &vq::album::AlbumListView::clicked, this, [this] { ShellListView1Click(nullptr); });
    connect(ShellListView1, &vq::album::AlbumListView::doubleClicked, this,
            [this] { ShellListView1DblClick(nullptr); });
    connect(ShellListView1, &vq::album::AlbumListView::focusLost, this, [this] { ShellListView1Exit(nullptr); });
    ShellListView1->onKeyDown = [this](int key, Qt::KeyboardModifiers mods, bool &consumed) {
        int k = key;
        ShellListView1KeyDown(nullptr, k, mods);
        consumed = k == 0;
    };
    ShellListView1->onKeyUp = [this](int key) { ShellListView1KeyUp(nullptr, key); };
    ShellListView1->onKeyPress = [this](QChar ch, bool &consumed) {
        ShellListView1KeyPress(nullptr, ch);
        consumed = ch.isNull();
    };
    connect(fcImagerAlbumPreview, &vq::imaging::ImagerWidget::doubleClicked, this,
            [this] { fcImagerAlbumPreviewDblClick(nullptr); });
    connect(AlbumViewer(), &vq::imaging::ImagerWidget::doubleClicked, this,
            [this] { fcImagerAlbumImageDblClick(nullptr); });
    connect(fcPanelAlbumImage, &Panel::doubleClicked, this, [this] { fcPanelAlbumImageDblClick(nullptr); });
    // The list is read again once a drag ends, not at every step of it.
    connect(Splitter2, &vq::forms::PanelSplitter::moveEnded, this, [this] { Splitter2Moved(nullptr); });
    vq::album::player::build(*this);
}

// ---- layout ----

void TFormGhost::fillArrangeInput(vq::shell::ArrangeInput &in)
{
    if (!AlbumList)
        return;
    fitNames(*this);
    in.albumLeft = {fcPanelAlbumLeft->width(), fcPanelAlbumLeft->height()};
    in.treeTop = ShellTreeView1->y();
    in.treeHeight = ShellTreeView1->height();
    in.albumPreview = {fcImagerAlbumPreview->width(), fcImagerAlbumPreview->height()};
    fcPanelStatisticsImage->adjustSize();
    in.statisticsImage = {fcPanelStatisticsImage->width(), fcPanelStatisticsImage->height()};
    in.albumImagePanel = {fcPanelAlbumImage->width(), fcPanelAlbumImage->height()};
    in.albumImage = {AlbumViewer()->width(), AlbumViewer()->height()};
    fcPanelStatisticsImageImage->adjustSize();
    in.statisticsImageImage = {fcPanelStatisticsImageImage->width(), fcPanelStatisticsImageImage->height()};
    if (!albumMedia().album.panel)
        return; // the players are made last
    const auto sizeOf = [](const QWidget *w) { return vq::shell::Size{w->width(), w->height()}; };
    vq::album::AviPageSet &a = albumMedia().album;
    a.statistics->adjustSize();
    in.aviPreview = sizeOf(a.panel);
    in.statisticsAvi = sizeOf(a.statistics);
    in.trackBarAlbumHeight = a.trackBar->height();
    in.mediaPlayerAlbum = sizeOf(a.bar);
    in.albumDisplayTop = a.player.displayRect().top();
    vq::album::AviPageSet &i = albumMedia().image;
    i.statistics->adjustSize();
    in.aviImage = sizeOf(i.panel);
    in.statisticsAviImage = sizeOf(i.statistics);
    in.trackBarImageHeight = i.trackBar->height();
    in.mediaPlayerImage = sizeOf(i.bar);
    in.imageDisplayTop = i.player.displayRect().top();
}

void TFormGhost::applyArrangeResult(const vq::shell::ArrangeResult &r)
{
    if (!AlbumList)
        return;
    fcImagerAlbumPreview->move(r.albumPreview.left, r.albumPreview.top);
    fcPanelStatisticsImage->move(r.statisticsImage.left, r.statisticsImage.top);
    AlbumViewer()->move(r.albumImage.left, r.albumImage.top);
    fcPanelStatisticsImageImage->move(r.statisticsImageImage.left, r.statisticsImageImage.top);
    if (!albumMedia().album.panel)
        return;
    vq::album::AviPageSet &a = albumMedia().album;
    a.panel->move(r.aviPreview.left, r.aviPreview.top);
    a.stop->setControlGeometry(QRect(r.albumStop.left, r.albumStop.top, a.stop->width(), a.stop->height()));
    a.statistics->move(r.statisticsAvi.left, r.statisticsAvi.top);
    a.trackBar->move(r.trackBarAlbum.left, r.trackBarAlbum.top);
    a.bar->setGeometry(r.mediaPlayerAlbum.left, r.mediaPlayerAlbum.top, r.mediaPlayerAlbum.width,
                       r.mediaPlayerAlbum.height);
    vq::album::AviPageSet &i = albumMedia().image;
    i.panel->move(r.aviImage.left, r.aviImage.top);
    i.statistics->move(r.statisticsAviImage.left, r.statisticsAviImage.top);
    i.trackBar->move(r.trackBarImage.left, r.trackBarImage.top);
    i.bar->setGeometry(r.mediaPlayerImage.left, r.mediaPlayerImage.top, r.mediaPlayerImage.width,
                       r.mediaPlayerImage.height);
}

void TFormGhost::Splitter2Moved(QObject *)
{
    ArrangeControls();
    TrackBarAlbumChange(nullptr);
    AlbumSplitterLeft = Splitter2->x();
    AlbumList->refresh();
    ReselectSelectedPath();
}

// ---- start-up and shut-down ----

void TFormGhost::applyAlbumList()
{
    TwwInspectorItem *sorted = InspectorOptions->FindItemByTagString(QStringLiteral("AlbumSorted"));
    AlbumList->setSorted(!sorted || sorted->EditText() != QLatin1String("False"));
    int style = 3;
    if (TwwInspectorItem *item = InspectorOptions->FindItemByTagString(QStringLiteral("AlbumViewStyle"))) {
        bool ok = false;
        const int v = item->EditText().trimmed().toInt(&ok);
        if (ok && v >= 0 && v <= 3)
            style = v;
    }
    ShellListView1->setViewStyle(style);
    AlbumList->refresh();
    ReselectSelectedPath(); // the selection restored at start-up stays
    DataModule.UpdateAlbumActions();
}

void TFormGhost::storeAlbumLayout()
{
    const auto store = [this](const char *tag, const QString &value) {
        if (TwwInspectorItem *item = InspectorOptions->FindItemByTagString(QString::fromLatin1(tag)))
            item->setEditText(value);
    };
    store("AlbumSorted", AlbumList->sorted() ? QStringLiteral("True") : QStringLiteral("False"));
    store("AlbumViewStyle", QString::number(ShellListView1->viewStyle()));
    const QString folder = ShellTreeView1->selectedFolder();
    if (AlbumOpened && !folder.isEmpty() && QFileInfo(folder).isDir())
        store("AlbumPathName", folder);
}


// ---- pages ----

void TFormGhost::OpenAlbumRoot()
{
    if (AlbumOpened)
        return;
    QString folder;
    if (TwwInspectorItem *item = InspectorOptions->FindItemByTagString(QStringLiteral("AlbumPathName")))
        folder = item->EditText();
    if (folder.isEmpty())
        folder = vq::album::defaultAlbumFolder(ProgramFolder);
    // A stored folder is only browsed, never made.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        ShellComboBox1->setPath(folder);
        ShellTreeView1->setPath(folder);
        AlbumList->setFolder(folder);
    }
    AlbumOpened = true;
}

void TFormGhost::ReselectSelectedPath()
{
    const int i = AlbumList->indexOfPath(SelectedPath);
    if (i >= 0)
        ShellListView1->setItemIndex(i);
}

void TFormGhost::fcButtonGroupTitlefcShapeBtnAlbumClick(QObject *)
{
    AlbumList->beginUpdate();
    OpenAlbumRoot();
    AlbumList->refresh();
    ReselectSelectedPath();
    PageControl1->setCurrentWidget(TabSheetAlbum);
    if (Initialized)
        ShellListView1->focusList();
    AlbumList->endUpdate();
    ReselectSelectedPath();
    DataModule.UpdateAlbumActions();
    ShellListView1Click(nullptr);
}

void TFormGhost::fcButtonGroupTitlefcShapeBtnImageClick(QObject *)
{
    AlbumList->beginUpdate();
    OpenAlbumRoot();
    PageControl1->setCurrentWidget(TabSheetImage);
    AlbumList->refresh(); // with the Album button up only files are listed
    AlbumList->endUpdate();
    ReselectSelectedPath();
    ShellTreeView1DblClick(nullptr);
    ShellListView1Click(nullptr);
}

void TFormGhost::ShellTreeView1Click(QObject *)
{
    ShellTreeView1DblClick(nullptr);
}

void TFormGhost::ShellTreeView1DblClick(QObject *)
{
    TDataModule1 &m = DataModule;
    const int count = AlbumList->count();
    QAction *const all[] = {m.ActionSlideImage, m.ActionIncImage, m.ActionDecImage, m.ActionRealImage,
                            m.ActionCopyImage, m.ActionSaveImage, m.ActionDeleteImage};
    for (QAction *a : all)
        a->setEnabled(count > 0);
    setImageEffectsEnabled(m, count > 0);
    if (count == 0) {
        for (QAction *a : {m.ActionFirstImage, m.ActionPrevImage, m.ActionNextImage, m.ActionLastImage})
            a->setEnabled(false);
        return;
    }
    const int selected = ShellListView1->itemIndex();
    const bool notLast = selected + 1 != count;
    const bool notFirst = selected != 0;
    m.ActionNextImage->setEnabled(notLast);
    m.ActionLastImage->setEnabled(notLast);
    m.ActionPrevImage->setEnabled(notFirst);
    m.ActionFirstImage->setEnabled(notFirst);
}

void TFormGhost::fcImagerAlbumPreviewDblClick(QObject *)
{
    ShellListView1DblClick(nullptr);
}

void TFormGhost::fcImagerAlbumImageDblClick(QObject *)
{
    fcButtonGroupTitlefcShapeBtnAlbum->setDown(true);
    fcButtonGroupTitlefcShapeBtnAlbumClick(nullptr);
}

void TFormGhost::fcPanelAlbumImageDblClick(QObject *)
{
    fcImagerAlbumImageDblClick(nullptr);
}

// ---- the display routine ----

void TFormGhost::HideAlbumPreviews()
{
    collapseImageOptions(*this);
    for (QWidget *w : {static_cast<QWidget *>(fcImagerAlbumPreview), static_cast<QWidget *>(AlbumViewer()),
                       static_cast<QWidget *>(fcPanelStatisticsImage),
                       static_cast<QWidget *>(fcPanelStatisticsImageImage)})
        w->hide();
    vq::album::player::hideAll(*this);
}

void TFormGhost::ShellListView1Click(QObject *)
{
    try {
        int selected = ShellListView1->itemIndex();
        if (selected < 0 && !RestoreSelection) {
            collapseImageOptions(*this); // a click on empty space keeps what is shown
            return;
        }
        DataModule.TimerAlbum->setEnabled(false);
        TabSheetAlbumExit(nullptr);
        DataModule.AviZoomPercent = 0;
        DataModule.ImageZoomPercent = 0;
        if (RestoreSelection && !SelectedPath.isEmpty()) {
            ReselectSelectedPath();
            selected = ShellListView1->itemIndex();
        }
        const AlbumEntry entry = AlbumList->folderAt(selected);
        // The path is used as listed: a name may begin or end with blanks on this system.
        const QString path = RestoreSelection ? SelectedPath : entry.pathName;
        const bool folder = RestoreSelection ? QFileInfo(path).isDir() : entry.isFolder;
        const QString ext = vq::album::upperExtension(path);
        closeMediaPlayers();
        bool shown = true;
        if (!folder && isPictureExtension(ext) && QFileInfo(path).isFile())
            shown = showAlbumPicture(*this, path, selected);
        else if (!folder && isPictureExtension(ext)) {
            forgetShownPicture(*this); // a missing picture: nothing of another file stays shown
            shown = false;
        } else if (!folder && ext == QLatin1String(".AVI")) {
            shown = vq::album::player::showVideo(*this, path, selected);
            if (shown && !fcButtonGroupTitlefcShapeBtnAlbum->Down())
                collapseImageOptions(*this); // the viewer's effects are for pictures
        }
        if (!shown)
            HideAlbumPreviews(); // the failed entry is still the one named and deleted
        if (!folder) {
            setNames(*this, vq::album::fileNamePart(path));
            DataModule.ActionDelete->setEnabled(true);
        } else {
            setNames(*this, QString());
            DataModule.ActionDelete->setEnabled(false);
            setImageEffectsEnabled(DataModule, false);
            HideAlbumPreviews();
        }
        if (!RestoreSelection)
            SelectedPath = entry.pathName;
        ArrangeControls();
    } catch (const std::exception &) {
        WriteErrorLog(QString::fromLatin1(vq::album::kLoadFailed));
        HideAlbumPreviews();
    }
}

// ---- list input ----

void TFormGhost::ShellListView1DblClick(QObject *)
{
    const int selected = ShellListView1->itemIndex();
    if (selected < 0)
        return;
    const AlbumEntry entry = AlbumList->folderAt(selected);
    if (entry.isFolder) {
        SelectedPath.clear(); // the list opens the folder itself
        return;
    }
    fcButtonGroupTitlefcShapeBtnImage->setDown(true);
    SelectedPath = entry.pathName;
    fcButtonGroupTitlefcShapeBtnImageClick(nullptr);
}

void TFormGhost::ShellListView1KeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    const int selected = ShellListView1->itemIndex();
    if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && !(Shift & Qt::AltModifier)) {
        if (selected < 0)
            return;
        const AlbumEntry entry = AlbumList->folderAt(selected);
        if (entry.isFolder) {
            SelectedPath.clear();
            return;
        }
        // Enter shows the entry that is selected now, as a double-click does.
        fcButtonGroupTitlefcShapeBtnImage->setDown(true);
        SelectedPath = entry.pathName;
        fcButtonGroupTitlefcShapeBtnImageClick(nullptr);
        Key = 0;
    } else if (Key == Qt::Key_Delete) {
        if (selected < 0 || AlbumList->folderAt(selected).isFolder)
            return;
        DeleteSelectedAlbumFile();
        Key = 0;
    }
}

void TFormGhost::ShellListView1KeyUp(QObject *, int Key)
{
    switch (Key) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Home:
    case Qt::Key_End:
        ShellListView1Click(nullptr);
        break;
    case Qt::Key_Left:
    case Qt::Key_Right: // in the icon styles these move the selection too
        if (AlbumList->folderAt(ShellListView1->itemIndex()).pathName != SelectedPath)
            ShellListView1Click(nullptr);
        break;
    default:
        break;
    }
}

void TFormGhost::ShellListView1KeyPress(QObject *, QChar &Key)
{
    const int count = AlbumList->count();
    if (count > 0 && ShellListView1->itemIndex() == count - 1)
        Key = QChar();
}

void TFormGhost::ShellListView1Exit(QObject *)
{
    DataModule.ActionDelete->setEnabled(false);
}

void TFormGhost::DeleteSelectedAlbumFile()
{
    using Kind = vq::album::DeleteOutcome::Kind;
    const vq::album::DeleteOutcome out = vq::album::deleteListedFile(
        *AlbumList, ShellListView1->itemIndex(), confirmOf(*this), fileOpsOf(*this), [this] { closeMediaPlayers(); });
    if (out.kind == Kind::Nothing || out.kind == Kind::Cancelled)
        return;
    if (out.kind == Kind::Failed) {
        const QString text = QString::fromLatin1(vq::album::kDeleteFailed);
        WriteErrorLog(text);
        confirmOf(*this).report(text + QLatin1Char('\n') + vq::album::fileNamePart(out.path),
                                QString::fromLatin1(vq::album::kCaption));
        SelectedPath = out.path;
    } else {
        SelectedPath = out.neighbour;
    }
    AlbumList->refresh();
    if (SelectedPath.isEmpty()) {
        HideAlbumPreviews();
        setNames(*this, QString());
        DataModule.ActionDelete->setEnabled(false);
    } else {
        RestoreSelection = true;
        ShellListView1Click(nullptr);
        RestoreSelection = false;
    }
    ShellTreeView1DblClick(nullptr);
}
