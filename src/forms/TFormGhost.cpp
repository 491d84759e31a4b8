#include "forms/TFormGhost.h"

#include <QCloseEvent>
#include <QStatusTipEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

#include "album/avi_page.h"
#include "forms/TDataModule1.h"
#include "forms/option_rows.h"
#include "forms/tool_bars.h"
#include "imaging/imager_model.h"
#include "imaging/imager_widget.h"
#include "platform/desktop/tray_service.h"
#include "shell/app_paths.h"
#include "shell/key_filter.h"
#include "shell/option_hint_rule.h"

using vq::forms::kTableColour;
using vq::forms::kWindowColour;
using vq::forms::Panel;
using vq::forms::PanelSplitter;
using vq::forms::TagButton;

TFormGhost *FormGhost = nullptr;

namespace {
constexpr std::uint32_t kVideoColour = 0xFFFBF1;

TagButton *bigButton(const QString &name, const QString &caption, QWidget *parent, int left)
{
    auto *b = new TagButton(name, parent, caption);
    b->setGeometry(left, 8, 75, 30);
    b->setCheckable(false);
    b->setAutoRaise(false);
    return b;
}
} // namespace

TFormGhost::TFormGhost(TDataModule1 &dataModule, FormServices services, QWidget *parent)
    : QMainWindow(parent), DataModule(dataModule), Services(services)
{
    setObjectName(QStringLiteral("FormGhost"));
    setWindowTitle(QStringLiteral("Varnolt WebCam 1.0"));
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    setFont(font);
    QPalette p = palette();
    p.setColor(QPalette::Window, vq::forms::windowsColour(kWindowColour));
    setPalette(p);

    InspectorOptions = vq::forms::makeInspectorOptions();
    InspectorImageEffects = vq::forms::makeInspectorImageEffects();
    ProgramFolder = vq::shell::AppPaths::programFolder();
    bindShellHandlers();
    bindPreferencesHandlers();
    bindCompositionHandlers();

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    buildTitle(central);
    column->addWidget(fcPanelTitle);
    PageControl1 = new QStackedWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    column->addWidget(PageControl1, 1);
    fcStatusBar1 = new vq::shell::StatusPanel(central);
    fcStatusBar1->setObjectName(QStringLiteral("fcStatusBar1"));
    fcStatusBar1->setFixedHeight(19);
    fcStatusBar1->setMessageTimer(DataModule.TimerIconInfo);
    column->addWidget(fcStatusBar1);
    setCentralWidget(central);

    buildWebCamPage();
    buildAlbumPage();
    buildImagePage();
    bindHintHandlers();
    bindEffectHandlers();
    bindPublishingHandlers();
    bindServerHandlers();
    resize(690, 499);
    bindCaptureHandlers();
    bindPreviewHandlers();
    bindAlbumHandlers();
    vq::forms::buildToolBars(*this);
    new vq::shell::KeyFilter(*this, [this](int &key, Qt::KeyboardModifiers m) { FormKeyDown(this, key, m); });
}

TFormGhost::~TFormGhost()
{
    FormDestroy(nullptr);
    if (FormGhost == this)
        FormGhost = nullptr;
}

void TFormGhost::buildTitle(QWidget *central)
{
    fcPanelTitle = new Panel(QStringLiteral("fcPanelTitle"), central, kWindowColour);
    fcPanelTitle->setFixedHeight(110);
    fcPanelTitle->setFocusPolicy(Qt::StrongFocus);
    fcButtonGroupTitle = new QButtonGroup(this);
    fcButtonGroupTitle->setObjectName(QStringLiteral("fcButtonGroupTitle"));
    fcButtonGroupTitle->setExclusive(true);
    struct TitleButton { TagButton *&button; const char *name; const char *caption; const char *hint; };
    const TitleButton buttons[] = {
        {fcButtonGroupTitlefcShapeBtnWebCam, "fcButtonGroupTitlefcShapeBtnWebCam", "WebCam", "Webcam  Shift+W"},
        {fcButtonGroupTitlefcShapeBtnAlbum, "fcButtonGroupTitlefcShapeBtnAlbum", "Album", "Album  Shift+A"},
        {fcButtonGroupTitlefcShapeBtnImage, "fcButtonGroupTitlefcShapeBtnImage", "Image", "Image Viewer  Shift+I"},
    };
    int id = 0;
    for (const TitleButton &b : buttons) {
        b.button = new TagButton(QString::fromLatin1(b.name), fcPanelTitle, QString::fromLatin1(b.caption));
        b.button->setHint(QString::fromLatin1(b.hint));
        b.button->setGeometry(vq::shell::kTitleGroupLeft + id * (80 + 25), 14, 80, 46);
        b.button->setAutoRaise(false);
        fcButtonGroupTitle->addButton(b.button, id++);
    }
    fcButtonGroupTitlefcShapeBtnWebCam->setChecked(true);
    connect(fcButtonGroupTitlefcShapeBtnWebCam, &QToolButton::clicked, this,
            [this] { fcButtonGroupTitlefcShapeBtnWebCamClick(nullptr); });
    connect(fcButtonGroupTitlefcShapeBtnAlbum, &QToolButton::clicked, this,
            [this] { fcButtonGroupTitlefcShapeBtnAlbumClick(nullptr); });
    connect(fcButtonGroupTitlefcShapeBtnImage, &QToolButton::clicked, this,
            [this] { fcButtonGroupTitlefcShapeBtnImageClick(nullptr); });

    fcShapeBtnExit = new TagButton(QStringLiteral("fcShapeBtnExit"), fcPanelTitle, QStringLiteral("_"));
    fcShapeBtnExit->setHint(QStringLiteral("Minimize application  Shift+M"));
    fcShapeBtnExit->setGeometry(615, 17, 55, 41);
    connect(fcShapeBtnExit, &QToolButton::clicked, this, [this] { fcShapeBtnExitClick(nullptr); });

    fcPanelVarnoltWebCam = new Panel(QStringLiteral("fcPanelVarnoltWebCam"), fcPanelTitle, 0xF59676);
    fcLabelVarnoltWebCam = new QLabel(QStringLiteral("Varnolt WebCam"), fcPanelVarnoltWebCam);
    fcLabelVarnoltWebCam->setObjectName(QStringLiteral("fcLabelVarnoltWebCam"));
    QFont banner(QStringLiteral("Verdana"));
    banner.setPixelSize(27);
    banner.setBold(true);
    fcLabelVarnoltWebCam->setFont(banner);
    fcLabelVarnoltWebCam->setStyleSheet(QStringLiteral("color: #D0E9FC;"));
    fcLabelVarnoltWebCam->move(12, 4);
    fcLabelVarnoltWebCam->adjustSize();
    connect(fcPanelTitle, &Panel::resized, this, [this] {
        fcPanelVarnoltWebCam->setGeometry(0, fcPanelTitle->height() - 41, fcPanelTitle->width(), 41);
        fcShapeBtnExit->move(fcPanelTitle->width() - 75, 17); // anchored to the right edge
    });
}

void TFormGhost::buildWebCamPage()
{
    TabSheetWebCam = new Panel(QStringLiteral("TabSheetWebCam"), PageControl1, kWindowColour);
    PageControl1->addWidget(TabSheetWebCam);

    fcPanelInspector = new Panel(QStringLiteral("fcPanelInspector"), TabSheetWebCam, kWindowColour);
    fcPanelInspector->setFixedWidth(230);
    fcOutlookBar1 = new QToolBox(fcPanelInspector);
    fcOutlookBar1->setObjectName(QStringLiteral("fcOutlookBar1"));
    InspectorOptionsView =
        new vq::shell::OptionTreeView(*InspectorOptions, vq::shell::kInspectorOptionsLook, fcOutlookBar1);
    InspectorOptionsView->setObjectName(QStringLiteral("InspectorOptions"));
    fcPanelAbout = new Panel(QStringLiteral("fcPanelAbout"), fcOutlookBar1, kTableColour);
    fcOutlookBar1->addItem(InspectorOptionsView, QStringLiteral("WebCam"));
    fcOutlookBar1->addItem(fcPanelAbout, QStringLiteral("About"));
    buildAboutPage();
    connect(fcOutlookBar1, &QToolBox::currentChanged, this, [this] { fcOutlookBar1Change(nullptr); });
    fcImageBtnExpand = new TagButton(QStringLiteral("fcImageBtnExpand"), fcPanelInspector);
    fcImageBtnExpand->setCheckable(false);
    fcImageBtnExpand->Tag = 1; // expanded: the image that collapses
    fcImageBtnExpand->setArrowType(Qt::UpArrow);
    fcImageBtnExpand->setHint(QStringLiteral("Collapse Options F9"));
    connect(fcImageBtnExpand, &QToolButton::clicked, this, [this] { fcImageBtnExpandClick(nullptr); });
    connect(fcPanelInspector, &Panel::resized, this, [this] {
        fcOutlookBar1->setGeometry(6, 25, fcPanelInspector->width() - 6 + 1, fcPanelInspector->height() - 25);
        fcImageBtnExpand->setGeometry(fcPanelInspector->width() - 22, 8, 13, 9);
    });

    Splitter1 = new PanelSplitter(QStringLiteral("Splitter1"), TabSheetWebCam, fcPanelInspector);
    connect(Splitter1, &PanelSplitter::moved, this, [this] { Splitter1Moved(nullptr); });
    fcImageBtnHide = new vq::forms::HideButton(QStringLiteral("fcImageBtnHide"), TabSheetWebCam);
    fcImageBtnHide->setHint(QStringLiteral("Hide Options F8"));
    fcImageBtnHide->resize(6, 77);
    fcImageBtnHide->setCursor(Qt::PointingHandCursor);
    connect(fcImageBtnHide, &QToolButton::clicked, this, [this] { fcImageBtnHideClick(nullptr); });

    fcPanelVideo = new Panel(QStringLiteral("fcPanelVideo"), TabSheetWebCam, kVideoColour);
    ActionToolBar1 = new QToolBar(fcPanelVideo);
    ActionToolBar1->setObjectName(QStringLiteral("ActionToolBar1"));
    fcPanelContain = new Panel(QStringLiteral("fcPanelContain"), fcPanelVideo, kVideoColour);
    fcPanel1 = new Panel(QStringLiteral("fcPanel1"), fcPanelContain, kVideoColour);
    fcPanel1->setStatusTip(QStringLiteral("Double-click to Album page"));
    connect(fcPanel1, &Panel::doubleClicked, this, [this] { ImageMainDblClick(nullptr); });
    // The live picture and the last saved one fill the picture frame; the live one renders
    // through the live effects.
    for (auto [slot, name] : {std::pair{&ImageMain, "ImageMain"}, std::pair{&ImageLastShot, "ImageLastShot"}}) {
        auto *imager = new vq::imaging::ImagerWidget(fcPanel1);
        imager->setObjectName(QString::fromLatin1(name));
        if (const vq::imaging::ImagerPreset *preset = vq::imaging::findImagerPreset(name))
            imager->applyPreset(*preset);
        imager->setStatusTip(QStringLiteral("Double-click to Album page"));
        connect(imager, &vq::imaging::ImagerWidget::doubleClicked, this, [this] { ImageMainDblClick(nullptr); });
        *slot = imager;
    }
    ImageLastShot->hide();
    fcGroupBoxButtons = new Panel(QStringLiteral("fcGroupBoxButtons"), fcPanelContain, kVideoColour);
    fcGroupBoxButtons->resize(323, 43);
    fcShapeBtnFtp = bigButton(QStringLiteral("fcShapeBtnFtp"), QStringLiteral("ftp"), fcGroupBoxButtons, 4);
    fcShapeBtnHttp = bigButton(QStringLiteral("fcShapeBtnHttp"), QStringLiteral("http"), fcGroupBoxButtons, 83);
    fcShapeBtnLocally =
        bigButton(QStringLiteral("fcShapeBtnLocally"), QStringLiteral("picture"), fcGroupBoxButtons, 162);
    fcShapeBtnMotion =
        bigButton(QStringLiteral("fcShapeBtnMotion"), QStringLiteral("motion"), fcGroupBoxButtons, 241);
    connect(TabSheetWebCam, &Panel::resized, this, [this] { FormResize(nullptr); });
    connect(fcPanelVideo, &Panel::resized, this, [this] {
        ActionToolBar1->setGeometry(0, 0, fcPanelVideo->width(), 25);
    });
}

void TFormGhost::buildAlbumPage()
{
    TabSheetAlbum = new Panel(QStringLiteral("TabSheetAlbum"), PageControl1, kWindowColour);
    PageControl1->addWidget(TabSheetAlbum);
    fcPanelAlbumLeft = new Panel(QStringLiteral("fcPanelAlbumLeft"), TabSheetAlbum, kTableColour);
    fcPanelAlbumLeft->setFixedWidth(280);
    Splitter2 = new PanelSplitter(QStringLiteral("Splitter2"), TabSheetAlbum, fcPanelAlbumLeft);
    Splitter2->setFixedWidth(5);
    fcPanelAlbumMain = new Panel(QStringLiteral("fcPanelAlbumMain"), TabSheetAlbum, kTableColour);
    connect(TabSheetAlbum, &Panel::resized, this, [this] { layoutPages(); });
    connect(Splitter2, &PanelSplitter::moved, this, [this] {
        AlbumSplitterLeft = fcPanelAlbumLeft->width();
        layoutPages();
    });
}

void TFormGhost::buildImagePage()
{
    TabSheetImage = new Panel(QStringLiteral("TabSheetImage"), PageControl1, kWindowColour);
    PageControl1->addWidget(TabSheetImage);
    ActionToolBarImage = new QToolBar(TabSheetImage);
    ActionToolBarImage->setObjectName(QStringLiteral("ActionToolBarImage"));
    fcPanelImage = new Panel(QStringLiteral("fcPanelImage"), TabSheetImage, kWindowColour);
    fcPanelImage->setFixedWidth(230);
    fcOutlookBarImage = new QToolBox(fcPanelImage);
    fcOutlookBarImage->setObjectName(QStringLiteral("fcOutlookBarImage"));
    InspectorImageEffectsView = new vq::shell::OptionTreeView(*InspectorImageEffects,
                                                          vq::shell::kInspectorImageEffectsLook, fcOutlookBarImage);
    InspectorImageEffectsView->setObjectName(QStringLiteral("InspectorImageEffects"));
    fcOutlookBarImage->addItem(InspectorImageEffectsView, QStringLiteral("Image Effects"));
    connect(fcOutlookBarImage, &QToolBox::currentChanged, this, [this] { fcOutlookBarImageChange(nullptr); });
    fcImageBtnImageExpand = new TagButton(QStringLiteral("fcImageBtnImageExpand"), fcPanelImage);
    fcImageBtnImageExpand->setCheckable(false);
    fcImageBtnImageExpand->Tag = 1;
    fcImageBtnImageExpand->setArrowType(Qt::UpArrow);
    fcImageBtnImageExpand->setHint(QStringLiteral("Collapse Image Options F9"));
    connect(fcImageBtnImageExpand, &QToolButton::clicked, this, [this] { fcImageBtnImageExpandClick(nullptr); });
    connect(fcPanelImage, &Panel::resized, this, [this] {
        fcOutlookBarImage->setGeometry(6, 25, fcPanelImage->width() - 6 + 1, fcPanelImage->height() - 25);
        fcImageBtnImageExpand->setGeometry(fcPanelImage->width() - 22, 8, 13, 9);
    });
    Splitter3 = new PanelSplitter(QStringLiteral("Splitter3"), TabSheetImage, fcPanelImage);
    connect(Splitter3, &PanelSplitter::moved, this, [this] { Splitter3Moved(nullptr); });
    fcImageBtnImageHide = new vq::forms::HideButton(QStringLiteral("fcImageBtnImageHide"), TabSheetImage);
    fcImageBtnImageHide->setHint(QStringLiteral("Hide Image Options F8"));
    fcImageBtnImageHide->resize(6, 77);
    fcImageBtnImageHide->setCursor(Qt::PointingHandCursor);
    connect(fcImageBtnImageHide, &QToolButton::clicked, this, [this] { fcImageBtnImageHideClick(nullptr); });
    fcPanelAlbumImage = new Panel(QStringLiteral("fcPanelAlbumImage"), TabSheetImage, kTableColour);
    connect(TabSheetImage, &Panel::resized, this, [this] { FormResize(nullptr); });
}

// The pages' left-aligned panels, their splitters and the filling panels, as the form's
// alignment keeps them; the hide buttons sit on the splitters (placed by the splitter handlers).
void TFormGhost::layoutPages()
{
    const auto row = [](QWidget *page, int top, QWidget *left, QWidget *splitter, QWidget *fill) {
        const int h = page->height() - top;
        left->setGeometry(0, top, left->width(), h);
        const int splitterLeft = left->width();
        splitter->setGeometry(splitterLeft, top, splitter->width(), h);
        const int fillLeft = splitterLeft + (splitter->isHidden() ? 0 : splitter->width());
        fill->setGeometry(fillLeft, top, std::max(0, page->width() - fillLeft), h);
    };
    row(TabSheetWebCam, 0, fcPanelInspector, Splitter1, fcPanelVideo);
    row(TabSheetAlbum, 0, fcPanelAlbumLeft, Splitter2, fcPanelAlbumMain);
    ActionToolBarImage->setGeometry(0, 0, TabSheetImage->width(), 27);
    row(TabSheetImage, 27, fcPanelImage, Splitter3, fcPanelAlbumImage);
    fcImageBtnHide->raise();
    fcImageBtnImageHide->raise();
}

void TFormGhost::closeEvent(QCloseEvent *event)
{
    // Closing minimises only while a tray icon offers "Exit"; without one the close box is the
    // way out. "_" and Shift+M minimise without closing.
    if (!SessionEnding && !DataModule.TrayIcon->visible()) {
        requestRealEnd();
        event->setAccepted(lifeCycle.shutDownDone());
        return;
    }
    if (FormClose(this))
        event->accept();
    else
        event->ignore();
}

bool TFormGhost::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        fcStatusBar1->setHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TFormGhost::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize(this);
}
