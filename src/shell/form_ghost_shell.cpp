// Start-up, close handling and shut-down of the main window, its page layout and the apply-all
// routine of the main option table.
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>

#include <exception>

#include "album/album_folder.h"
#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "platform/desktop/desktop_services.h"
#include "platform/desktop/tray_service.h"
#include "platform/desktop/window_effects.h"
#include "capture/caption_options.h"
#include "capture/idle_picture.h"
#include "imaging/imager_widget.h"
#include "shell/arrange.h"
#include "shell/convert.h"
#include "shell/window_place.h"

using vq::shell::Convert;
using vq::shell::half;

namespace {

// The item-changed handlers that turn main-table options into running state, in the order the
// apply-all routine re-runs them. Colour entries run the colour editor's change handler.
struct ApplyStep {
    const char *tagString;
    bool editorChange;
};
constexpr ApplyStep kApplyAll[] = {
    {"Picture transperarency", false},
    {"Video Window Size", false},
    {"EnableFTP", false},
    {"Enable HTTP Server", false},
    {"Enable Picture", false},
    {"Enable motion detection", false},
    {"Enable picture stamp", false},
    {"FTPCaptureValue", false},
    {"Picture Value", false},
    {"Transparency", false},
    {"Translucent", false},
    {"Image Effects Embossed", false},
    {"Image Effects Horizontally Flipped", false},
    {"Image Effects Vertically Flipped", false},
    {"Image Effects Rotation", false},
    {"Image Effects Alpha Blend", false},
    {"Image Effects Color", true},
    {"Image Effects TintColor", true},
    {"Image Effects Contrast", false},
    {"Image Effects Gray Scale", false},
    {"Image Effects Inverted", false},
    {"Image Effects Lightness", false},
    {"Image Effects Saturation", false},
    {"Image Effects Sharpen", false},
    {"Image Effects Sponge", false},
    {"Image Effects Gaussian Blur", false},
    {"Image Effects Wave", false},
};

TwwInspectorItem *itemByEditor(const TwwDataInspector &table, const QString &editorName)
{
    for (TwwInspectorItem *item : table.allItems())
        if (item->editorName() == editorName)
            return item;
    return nullptr;
}

QString text(const TwwDataInspector &table, const char *tagString)
{
    const TwwInspectorItem *item = table.FindItemByTagString(QString::fromLatin1(tagString));
    return item ? item->EditText() : QString();
}

bool isOn(const TwwDataInspector &table, const char *tagString)
{
    const TwwInspectorItem *item = table.FindItemByTagString(QString::fromLatin1(tagString));
    return item && item->IsOptionOn();
}

void setText(TwwDataInspector &table, const char *tagString, const QString &value)
{
    if (TwwInspectorItem *item = table.FindItemByTagString(QString::fromLatin1(tagString)))
        item->setEditText(value);
}

} // namespace

int TFormGhost::miscInt(const char *tagString, int fallback)
{
    const auto value = Convert::toInt(text(*InspectorOptions, tagString));
    if (value)
        return *value;
    // As for any stored value that does not convert: the default, and one line naming the item.
    WriteErrorLog(QStringLiteral("Invalid option value: ") + QString::fromLatin1(tagString));
    setMiscInt(tagString, fallback);
    return fallback;
}

void TFormGhost::setMiscInt(const char *tagString, int value)
{
    setText(*InspectorOptions, tagString, QString::number(value));
}

namespace {
// Thrown between start-up steps once a real end has run inside a nested wait of a step (a
// message box, a capture connect): nothing more may start after the shut-down.
struct StartUpEnded {};
} // namespace

void TFormGhost::runStartupStep(const char *name, const std::function<void()> &step)
{
    if (lifeCycle.endBegun())
        throw StartUpEnded{};
    if (startupProbe)
        startupProbe(name);
    step();
}

void TFormGhost::FormCreate(QObject *)
{
    TwwDataInspector &opts = *InspectorOptions;
    try {
        runStartupStep("working objects", [&] {
            fcLabelBuildAbout->setText(QStringLiteral("Jun 20 2003"));
            IdlePicture = vq::capture::makeIdlePicture();
            VideoFormatSize = 40;
        });
        // Without a file the form defaults stay; a file that is there but cannot be read is logged.
        runStartupStep("settings file", [&] { LoadOptionTables(); });
        runStartupStep("charset and preview rate", [&] {
            // The editor holds the stored name first, so a stored character set applies from the start.
            if (TwwInspectorItem *charset = opts.FindItemByTagString(QStringLiteral("Charset")))
                charset->setEditorText(charset->EditText());
            wwDBComboBoxCharSetChange(nullptr);
            wwDBSpinEditPreviewRateChange(nullptr);
        });
        runStartupStep("editor copies", [&] { copyOptionsIntoEditors(); });
        runStartupStep("stored layout", [&] { applyStoredLayout(); });
        runStartupStep("album file and title page", [&] {
            // A stored path decides what is shown and deleted: only a listed file of the album folder.
            SelectedPath = vq::album::restorableSelection(text(opts, "SelectedPathName"), text(opts, "AlbumPathName"),
                                                          ProgramFolder);
            RestoreSelection = !SelectedPath.isEmpty();
            int id = miscInt("TitleActiveButton", 0);
            if (!fcButtonGroupTitle->button(id))
                id = 0;
            fcButtonGroupTitle->button(id)->setChecked(true);
            fcButtonGroupTitle->button(id)->click();
            RestoreSelection = false;
        });
        runStartupStep("time formats", [&] {
            TwwInspectorItem *format = opts.FindItemByTagString(QStringLiteral("Time Format"));
            if (format && !format->PickList().items.isEmpty())
                format->setComboItems(format->PickList().items);
        });
        runStartupStep("hide buttons", [&] {
            fcImageBtnHide->setDown(fcImageBtnHide->Tag != 0);
            fcImageBtnHide->setHint(fcImageBtnHide->Tag != 0 ? QStringLiteral("Restore Options F8")
                                                             : QStringLiteral("Hide Options F8"));
            fcImageBtnImageHide->setDown(fcImageBtnImageHide->Tag != 0);
            fcImageBtnImageHide->setHint(fcImageBtnImageHide->Tag != 0
                                             ? QStringLiteral("Restore Image Options F8")
                                             : QStringLiteral("Hide Image Options F8"));
        });
        runStartupStep("window place", [&] { applyWindowPlace(); });
        runStartupStep("addresses and drivers", [&] {
            ListHostAddresses();
            FillDriverList();
        });
        runStartupStep("picture-server clients", [&] {
            setText(opts, "Connections Qty", QString());
            setText(opts, "Connections IP", QString());
            {
                std::lock_guard lock(ConnectionLock);
                ConnectionList.clear();
            }
            DataModule.TimerHTTPConnections->setEnabled(true);
        });
        runStartupStep("combo positions", [&] { positionCombos(); });
        runStartupStep("platform rows", [&] {
            // Only rows the window system can apply are offered.
            const vq::desktop::WindowEffects *effects = Services.windowEffects;
            if (TwwInspectorItem *item = opts.FindItemByTagString(QStringLiteral("Translucent")))
                item->setVisible(effects && effects->supportsOpacity());
            if (TwwInspectorItem *item = opts.FindItemByTagString(QStringLiteral("Transparency")))
                item->setVisible(effects && effects->supportsSeeThrough());
            // The quality row belongs to the JPEG format only, also after a restart with BMP stored.
            if (TwwInspectorItem *quality = opts.FindItemByTagString(QStringLiteral("Jpeg Quality")))
                quality->setVisible(text(opts, "JPEG") == QLatin1String("JPEG"));
        });
        runStartupStep("tray and first show", [&] { showAtStart(); });
        runStartupStep("always on top and hints", [&] {
            InspectorOptionsItems1Items8ItemChanged(QStringLiteral("0"));
            InspectorOptionsItems1Items11ItemChanged(QStringLiteral("0"));
        });
        runStartupStep("page and watermark", [&] {
            BuildPageTemplate();
            LoadWatermark();
        });
        runStartupStep("apply all", [&] {
            InspectorOptionsItems10Items16ItemChanged(QStringLiteral("0"));
            opts.SuspendRedraw();
            opts.ResumeRedraw(true);
        });
        runStartupStep("viewer apply all", [&] {
            InspectorImageEffectsItems0Items16ItemChanged(QStringLiteral("0"));
            InspectorImageEffects->SuspendRedraw();
            InspectorImageEffects->ResumeRedraw(true);
        });
        runStartupStep("connect capture", [&] { ConnectCapture(); });
        runStartupStep("album list", [&] { applyAlbumList(); });
        runStartupStep("idle timer", [&] { DataModule.Timer1->setEnabled(true); });
        runStartupStep("initialized", [&] { Initialized = true; });
    } catch (const StartUpEnded &) {
    } catch (const std::exception &e) {
        if (Services.errors)
            Services.errors->show(QString::fromUtf8(e.what()));
    }
}

void TFormGhost::copyOptionsIntoEditors()
{
    TwwDataInspector &opts = *InspectorOptions;
    const auto copyText = [&](const char *editor, const char *tagString) {
        if (TwwInspectorItem *item = itemByEditor(opts, QString::fromLatin1(editor)))
            item->setEditorText(text(opts, tagString));
    };
    copyText("wwDBEditFTPPassword", "FTPPassword");
    copyText("wwDBEditHTTPPassword", "Picture Server Password  Protection");
    for (const char *tag : {"FTP Schedule From", "FTP Schedule To", "Picture Schedule From", "Picture Schedule To"})
        if (TwwInspectorItem *item = opts.FindItemByTagString(QString::fromLatin1(tag)))
            if (const auto time = Convert::toTime(item->EditText()))
                item->setTime(*time);
    const auto placement = [&](const char *tag) {
        return static_cast<float>(miscInt(tag, 0));
    };
    TextStampX = placement("Text horisontal placement");
    TextStampY = placement("Text vertical placement");
    TimeStampX = placement("Time horisontal placement");
    TimeStampY = placement("Time vertical placement");
    PictureStampX = placement("Picture horisontal placement");
    PictureStampY = placement("Picture vertical placement");
    for (const char *tag : {"Font Text Stamp", "Font Time Stamp"})
        if (TwwInspectorItem *item = opts.FindItemByTagString(QString::fromLatin1(tag)))
            item->setFontFamily(item->EditText());
    const auto colours = [](TwwDataInspector &table, std::initializer_list<const char *> tags) {
        for (const char *tag : tags)
            if (TwwInspectorItem *item = table.FindItemByTagString(QString::fromLatin1(tag)))
                if (const auto colour = Convert::colourFromName(item->EditText()))
                    item->setColour(*colour);
    };
    colours(opts, {"Color Text Stamp", "Color Time Stamp", "Shadow Color Text Stamp", "Shadow Color Time Stamp",
                   "Image Effects Color", "Image Effects TintColor"});
    colours(*InspectorImageEffects, {"Image Effects Color", "Image Effects TintColor"});
}

void TFormGhost::applyStoredLayout()
{
    // The picture is allocated at this size: a stored size beyond any camera's is no size.
    for (auto [tag, side, fallback] : {std::tuple{"PanelWidth", &VideoWidth, 320}, {"PanelHeight", &VideoHeight, 240}}) {
        *side = miscInt(tag, fallback);
        if (*side < 1 || *side > vq::capture::kMaxVideoSide) {
            WriteErrorLog(QStringLiteral("Invalid option value: ") + QString::fromLatin1(tag));
            setMiscInt(tag, fallback);
            *side = fallback;
        }
    }
    SavedInspectorWidth = miscInt("SplitterLeft", 230);
    SavedImagePanelWidth = miscInt("SplitterImageLeft", 230);
    AlbumSplitterLeft = miscInt("SplitterAlbum", 230);
    fcImageBtnHide->Tag = miscInt("BtnHideTag", 1);
    fcImageBtnImageHide->Tag = miscInt("BtnImageHideTag", 1);
    fcPanelInspector->setFixedWidth(std::max(1, miscInt("PanelInspectorWidth", 230)));
    fcPanelImage->setFixedWidth(std::max(1, miscInt("PanelImageWidth", 230)));
    DataModule.ActionVideoOptions->Tag = miscInt("VideoOptionsTag", 0);
    DataModule.ActionHTTPServer->Tag = miscInt("HTTPServerTag", 0);
    fcPanelAlbumLeft->setFixedWidth(std::max(1, AlbumSplitterLeft));
    int outlook = miscInt("OutlookBarActiveButton", 0);
    if (outlook < 0 || outlook >= fcOutlookBar1->count())
        outlook = 0;
    fcOutlookBar1->setCurrentIndex(outlook);
    layoutPages();
}

void TFormGhost::positionCombos()
{
    TwwDataInspector &opts = *InspectorOptions;
    if (TwwInspectorItem *driver = opts.FindItemByTagString(QStringLiteral("Select driver"))) {
        const QStringList entries = driver->comboItems();
        int found = -1;
        for (int i = 0; i < entries.size() && found < 0; ++i)
            if (entries[i].compare(driver->EditText(), Qt::CaseInsensitive) == 0)
                found = i;
        driver->setComboIndex(found);
        driver->setEditorReadOnly(true);
    }
    // The caption formats: the editor's edit text is what the composition formats with.
    for (const char *tag : {"Time Format", "Text Format"})
        if (TwwInspectorItem *format = opts.FindItemByTagString(QString::fromLatin1(tag))) {
            format->setComboIndex(format->comboItems().indexOf(format->EditText()));
            format->setEditorText(format->EditText());
        }
    if (TwwInspectorItem *addresses = itemByEditor(opts, QStringLiteral("wwDBComboBoxIPAddresses"))) {
        const auto index = Convert::toInt(text(opts, "IndexIpAddresses"));
        if (index && *index >= 0 && *index < addresses->comboItems().size())
            addresses->setComboIndex(*index);
        addresses->setEditorReadOnly(true);
    }
}

void TFormGhost::showAtStart()
{
    TwwDataInspector &opts = *InspectorOptions;
    vq::desktop::TrayService &tray = *DataModule.TrayIcon;
    tray.setWindow(this);
    tray.setVisible(isOn(opts, "Show WebCam icon in system tray")); // a failure leaves no icon
    tray.setHideTaskbar(isOn(opts, "Hide minimized window"));
    tray.update();
    Minimized = isOn(opts, "Minimize on start");
    if (Minimized)
        tray.minimize();
    else
        tray.restore();
}

void TFormGhost::applyWindowPlace()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    vq::shell::StoredPlace stored;
    const auto part = [&](const char *tag, std::optional<int> &value) {
        if (text(*InspectorOptions, tag) != QLatin1String("-1"))
            value = miscInt(tag, -1);
        if (value == -1)
            value.reset();
    };
    part("FormWidth", stored.width);
    part("FormHeight", stored.height);
    part("FormLeft", stored.left);
    part("FormTop", stored.top);
    QList<QRect> available;
    for (QScreen *s : QGuiApplication::screens())
        available << s->availableGeometry();
    const QRect place = vq::shell::windowPlace(area, size(), stored, available);
    resize(place.size());
    move(place.topLeft());
    // The stored panel widths were taken before the window had its size: now hold them to it, so
    // the video and album areas stay within reach (F8 brings back the held width too).
    const auto within = [this](int w) { return vq::shell::panelWidthWithin(w, width(), Splitter1->width()); };
    fcPanelInspector->setFixedWidth(within(fcPanelInspector->width()));
    fcPanelImage->setFixedWidth(within(fcPanelImage->width()));
    fcPanelAlbumLeft->setFixedWidth(within(fcPanelAlbumLeft->width()));
    SavedInspectorWidth = within(SavedInspectorWidth);
    SavedImagePanelWidth = within(SavedImagePanelWidth);
    AlbumSplitterLeft = within(AlbumSplitterLeft);
    layoutPages();
}

bool TFormGhost::FormClose(QObject *)
{
    if (!SessionEnding) {
        fcShapeBtnExitClick(this);
        return false;
    }
    storeLayout();
    storeTimeFormats();
    SessionEnding = false;
    fcPanelTitle->setFocus();
    SaveOptionTables();
    closeMediaPlayers();
    ComposeBusy = FtpBusy = LocalBusy = MotionBusy = ConnectBusy = PreviewBusy = true;
    stopHttpServer();
    try {
        stopFtp();
    } catch (const std::exception &) {
        // An FTP failure at exit ends only this step.
    }
    // A recording ends now and leaves no file; the camera goes next.
    stopMotionAction();
    DisconnectCapture();
    closeDecompressor();
    WriteErrorLog(QStringLiteral("\r\n"));
    lifeCycle.markShutDownDone();
    return true;
}

void TFormGhost::storeLayout()
{
    setMiscInt("PanelWidth", VideoWidth);
    setMiscInt("PanelHeight", VideoHeight);
    setMiscInt("FormWidth", width());
    setMiscInt("FormHeight", height());
    setMiscInt("FormLeft", x());
    setMiscInt("FormTop", y());
    setMiscInt("SplitterLeft", SavedInspectorWidth);
    setMiscInt("SplitterImageLeft", SavedImagePanelWidth);
    setMiscInt("SplitterAlbum", AlbumSplitterLeft);
    setMiscInt("BtnHideTag", fcImageBtnHide->Tag);
    setMiscInt("BtnImageHideTag", fcImageBtnImageHide->Tag);
    setMiscInt("PanelInspectorWidth", fcPanelInspector->width());
    if (Splitter3->isVisible())
        setMiscInt("PanelImageWidth", fcPanelImage->width());
    setMiscInt("OutlookBarActiveButton", fcOutlookBar1->currentIndex());
    setMiscInt("TitleActiveButton", std::max(0, fcButtonGroupTitle->checkedId()));
    if (TwwInspectorItem *addresses = itemByEditor(*InspectorOptions, QStringLiteral("wwDBComboBoxIPAddresses")))
        setMiscInt("IndexIpAddresses", addresses->comboIndex());
    setText(*InspectorOptions, "SelectedPathName", SelectedPath);
    setMiscInt("VideoOptionsTag", DataModule.ActionVideoOptions->Tag);
    setMiscInt("HTTPServerTag", DataModule.ActionHTTPServer->Tag);
    storeAlbumLayout();
}

void TFormGhost::storeTimeFormats()
{
    TwwInspectorItem *format = InspectorOptions->FindItemByTagString(QStringLiteral("Time Format"));
    if (!format)
        return;
    QStringList entries = format->comboItems();
    if (!entries.contains(format->editorText()))
        entries << format->editorText();
    format->setComboItems(entries);
    vq::shell::PickList pick = format->PickList();
    pick.items = entries;
    format->setPickList(pick);
}

void TFormGhost::FormDestroy(QObject *)
{
    std::lock_guard lock(ConnectionLock);
    ConnectionList.clear();
    PageTemplate.clear();
}

void TFormGhost::WMEndSession()
{
    SessionEnding = true;
    close();
}

void TFormGhost::fcShapeBtnExitClick(QObject *)
{
    if (lifeCycle.endBegun())
        return;
    DataModule.TrayIcon->minimize();
    fcShapeBtnExit->setDown(false);
}

void TFormGhost::requestRealEnd()
{
    if (!lifeCycle.beginEnd())
        return;
    // The loop ends even when a shut-down step fails; the last-line save then keeps the settings.
    const auto endTheLoop = qScopeGuard([this] {
        if (endLoop)
            endLoop();
        else
            QCoreApplication::exit(0);
    });
    SessionEnding = true;
    close();
    // A window hidden in the tray may get no close event: run the shut-down all the same.
    if (!lifeCycle.shutDownDone() && SessionEnding)
        FormClose(this);
}

void TFormGhost::commitSessionData()
{
    storeLayout();
    storeTimeFormats();
    SaveOptionTables();
}

// ---- layout ----

void TFormGhost::ArrangeControls()
{
    vq::shell::ArrangeInput in;
    in.videoWidth = VideoWidth;
    in.videoHeight = VideoHeight;
    in.groupBoxButtons = {fcGroupBoxButtons->width(), fcGroupBoxButtons->height()};
    in.panelVideo = {fcPanelVideo->width(), fcPanelVideo->height()};
    in.toolBarHeight = ActionToolBar1->height();
    fillArrangeInput(in);
    const vq::shell::ArrangeResult r = vq::shell::arrange(in);
    fcPanel1->setGeometry(r.panel1.left, r.panel1.top, r.panel1.width, r.panel1.height);
    // The imagers take the frame's size at once, shown or not: the next composition renders at it.
    for (QWidget *w : {ImageMain, ImageLastShot})
        if (auto *imager = qobject_cast<vq::imaging::ImagerWidget *>(w))
            imager->setControlGeometry(QRect(0, 0, r.panel1.width, r.panel1.height));
    fcPanelContain->setGeometry(r.panelContain.left, r.panelContain.top, r.panelContain.width,
                                r.panelContain.height);
    fcGroupBoxButtons->move(r.groupBoxButtons.left, r.groupBoxButtons.top);
    applyArrangeResult(r);
    fcPanel1->update();
    updateSeeThrough();
}

void TFormGhost::FormResize(QObject *)
{
    if (!fcPanelInspector)
        return;
    layoutPages();
    Splitter1Moved(nullptr);
    Splitter3Moved(nullptr);
    fcShapeBtnExit->setVisible(vq::shell::exitButtonShown(fcShapeBtnExit->x()));
}

void TFormGhost::Splitter1Moved(QObject *)
{
    layoutPages();
    fcImageBtnHide->move(Splitter1->x() + half(Splitter1->width()) - half(fcImageBtnHide->width()),
                         half(fcPanelInspector->height() - fcImageBtnHide->height()));
    if (fcPanelInspector->width() != 1) {
        fcImageBtnHide->Tag = 0;
        fcImageBtnHide->setDown(false);
        fcImageBtnHide->setHint(QStringLiteral("Hide Options F8"));
        SavedInspectorWidth = fcPanelInspector->width();
    }
    ArrangeControls();
}

void TFormGhost::Splitter3Moved(QObject *)
{
    layoutPages();
    fcImageBtnImageHide->move(Splitter3->x() + half(Splitter3->width()) - half(fcImageBtnImageHide->width()),
                              half(fcPanelImage->height() + ActionToolBarImage->height() -
                                   fcImageBtnImageHide->height()));
    if (fcPanelImage->width() != 1) {
        fcImageBtnImageHide->Tag = 0;
        fcImageBtnImageHide->setDown(false);
        fcImageBtnImageHide->setHint(QStringLiteral("Hide Image Options F8"));
        SavedImagePanelWidth = fcPanelImage->width();
    }
    ArrangeControls();
    TrackBarAlbumChange(nullptr);
}

namespace {
// Hide or restore an options panel. A panel dragged down to 1 pixel keeps its last useful width
// to restore, so F8 can always bring it back.
void toggleHidden(vq::forms::TagButton &button, QWidget &panel, int splitterWidth, int &savedWidth,
                  const QString &restoreHint, const QString &hideHint)
{
    button.Tag = button.Tag == 0 ? 1 : 0;
    if (button.Tag != 0) {
        button.setDown(true);
        button.setHint(restoreHint);
        if (panel.width() > 1)
            savedWidth = panel.width();
        panel.setFixedWidth(1);
    } else {
        button.setDown(false);
        button.setHint(hideHint);
        const int page = panel.parentWidget() ? panel.parentWidget()->width() : savedWidth;
        panel.setFixedWidth(vq::shell::panelWidthWithin(savedWidth > 1 ? savedWidth : 230, page, splitterWidth));
    }
}
} // namespace

void TFormGhost::fcImageBtnHideClick(QObject *)
{
    toggleHidden(*fcImageBtnHide, *fcPanelInspector, Splitter1->width(), SavedInspectorWidth, QStringLiteral("Restore Options F8"),
                 QStringLiteral("Hide Options F8"));
    Splitter1Moved(nullptr);
}

void TFormGhost::fcImageBtnImageHideClick(QObject *)
{
    toggleHidden(*fcImageBtnImageHide, *fcPanelImage, Splitter3->width(), SavedImagePanelWidth,
                 QStringLiteral("Restore Image Options F8"), QStringLiteral("Hide Image Options F8"));
    Splitter3Moved(nullptr);
}

namespace {
void expandAll(TwwDataInspector &table, bool expand, const QString &keepExpanded)
{
    table.SuspendRedraw();
    for (TwwInspectorItem *item = table.FirstItem(true); item; item = item->NextItem(true, false))
        item->setExpanded(expand || (!keepExpanded.isEmpty() && item->TagString() == keepExpanded));
    table.ResumeRedraw(true);
}
} // namespace

void TFormGhost::fcImageBtnExpandClick(QObject *)
{
    if (Initialized) {
        fcPanelTitle->setFocus();
        if (fcOutlookBar1->currentIndex() == 0)
            InspectorOptionsView->setFocus();
    }
    fcImageBtnExpand->Tag = fcImageBtnExpand->Tag == 0 ? 1 : 0;
    expandAll(*InspectorOptions, fcImageBtnExpand->Tag != 0, QString());
    const bool expanded = fcImageBtnExpand->Tag != 0;
    fcImageBtnExpand->setHint(expanded ? QStringLiteral("Collapse Options F9") : QStringLiteral("Expand Options F9"));
    fcImageBtnExpand->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
}

void TFormGhost::fcImageBtnImageExpandClick(QObject *)
{
    if (Initialized) {
        fcPanelTitle->setFocus();
        if (Splitter3->isVisible() && fcOutlookBarImage->currentIndex() == 0)
            InspectorImageEffectsView->setFocus();
    }
    fcImageBtnImageExpand->Tag = fcImageBtnImageExpand->Tag == 0 ? 1 : 0;
    const bool expanded = fcImageBtnImageExpand->Tag != 0;
    expandAll(*InspectorImageEffects, expanded, QStringLiteral("Image Effects"));
    fcImageBtnImageExpand->setHint(expanded ? QStringLiteral("Collapse Image Options F9")
                                            : QStringLiteral("Expand Image Options F9"));
    fcImageBtnImageExpand->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
}

void TFormGhost::fcOutlookBar1Change(QObject *)
{
    fcImageBtnExpand->setVisible(fcOutlookBar1->currentIndex() == 0);
}

void TFormGhost::fcOutlookBarImageChange(QObject *)
{
    fcImageBtnImageExpand->setVisible(fcOutlookBarImage->currentIndex() == 0);
}

void TFormGhost::fcButtonGroupTitlefcShapeBtnWebCamClick(QObject *)
{
    PageControl1->setCurrentWidget(TabSheetWebCam);
}

void TFormGhost::ImageMainDblClick(QObject *)
{
    fcButtonGroupTitlefcShapeBtnAlbum->setChecked(true);
    fcButtonGroupTitlefcShapeBtnAlbumClick(nullptr);
}

void TFormGhost::openGroup(TwwDataInspector &table, const QString &tagString)
{
    vq::forms::TagButton *button = &table == InspectorOptions.get() ? fcImageBtnExpand : fcImageBtnImageExpand;
    button->Tag = 1;
    if (button == fcImageBtnExpand)
        fcImageBtnExpandClick(nullptr);
    else
        fcImageBtnImageExpandClick(nullptr);
    if (TwwInspectorItem *group = table.FindItemByTagString(tagString)) {
        group->setExpanded(true);
        scrollGroupToTop(table, *group);
    }
}

// ---- apply-all ----

void TFormGhost::InspectorOptionsItems10Items16ItemChanged(const QString &)
{
    DataModule.ActionEffects->setChecked(isOn(*InspectorOptions, "Enable Image Effects"));
    for (const ApplyStep &step : kApplyAll) {
        const QString tag = QString::fromLatin1(step.tagString);
        if (step.editorChange)
            InspectorOptions->callEditorChanged(tag);
        else
            InspectorOptions->callItemChanged(tag, QStringLiteral("0"));
    }
}

void TFormGhost::bindShellHandlers()
{
    InspectorOptions->registerItemChanged(
        QStringLiteral("Enable Image Effects"),
        [this](TwwDataInspector &, TwwInspectorItem &, const QString &value) {
            InspectorOptionsItems10Items16ItemChanged(value);
        });
}

void TFormGhost::scrollGroupToTop(TwwDataInspector &table, TwwInspectorItem &group)
{
    vq::shell::OptionTreeView *view = &table == InspectorOptions.get() ? InspectorOptionsView : InspectorImageEffectsView;
    // The group's index minus one lines down from the top, as the table always scrolled.
    view->scrollRowAboveToTop(group);
}
