#include "forms/tool_bars.h"

#include <QEvent>
#include <QMenu>

#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"

// Resources of a static library are registered by hand, outside any namespace.
static void registerIconResources() { Q_INIT_RESOURCE(icons); }

namespace vq::forms {

namespace {

// Pop-up hints stay off on the tool bars: the hint shows in the status bar.
class ToolTipBlocker : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::ToolTip; }
};

void blockToolTips(QToolBar &bar, QWidget *button)
{
    const QString name = QStringLiteral("toolTipBlocker");
    auto *blocker = bar.findChild<QObject *>(name, Qt::FindDirectChildrenOnly);
    if (!blocker) {
        blocker = new ToolTipBlocker(&bar);
        blocker->setObjectName(name);
        bar.installEventFilter(blocker);
    }
    button->installEventFilter(blocker);
    button->setFocusPolicy(Qt::NoFocus);
}

struct IconSpec {
    const char *action;
    const char *theme;
    const char *fallback;
};

constexpr IconSpec kIcons[] = {
    {"ActionCaptureImage", "camera-photo", "capture"},
    {"ActionMovie", "media-record", "movie"},
    {"ActionLastSaved", "document-open-recent", "last-saved"},
    {"ActionVideoWindowSize", "zoom-fit-best", "video-size"},
    {"ActionVideoOptions", "camera-video", "video-options"},
    {"ActionFormatSetup", "document-properties", "video-format"},
    {"ActionSourceSetup", "camera-web", "video-source"},
    {"ActionVideoCompression", "media-tape", "video-compression"},
    {"ActionVideoOutput", "video-display", "video-output"},
    {"ActionHTTPServer", "emblem-web", "http-server"},
    {"ActionRunBrowser", "web-browser", "browser"},
    {"ActionHTTPCopyClipboard", "edit-copy", "copy"},
    {"ActionEffects", "applications-graphics", "effects"},
    {"ActionMark", "insert-image", "watermark"},
    {"ActionHome", "go-home", "home"},
    {"ActionBack", "go-previous", "back"},
    {"ActionRefresh", "view-refresh", "refresh"},
    {"ActionDelete", "edit-delete", "delete"},
    {"ActionViewAlbum", "view-list-details", "view"},
    {"ActionIcon", "view-list-icons", "icons"},
    {"ActionSmallIcon", "view-list-tree", "small-icons"},
    {"ActionList", "view-list-text", "list"},
    {"ActionReport", "view-list-details", "report"},
    {"ActionFirstImage", "go-first", "first"},
    {"ActionPrevImage", "go-previous", "prev"},
    {"ActionNextImage", "go-next", "next"},
    {"ActionLastImage", "go-last", "last"},
    {"ActionSlideImage", "media-playback-start", "slide"},
    {"ActionIncImage", "zoom-in", "zoom-in"},
    {"ActionDecImage", "zoom-out", "zoom-out"},
    {"ActionRealImage", "zoom-original", "zoom-real"},
    {"ActionImageEffects", "applications-graphics", "effects"},
    {"ActionSaveImage", "document-save-as", "save"},
    {"ActionCopyImage", "edit-copy", "copy"},
    {"ActionDeleteImage", "edit-delete", "delete"},
};

void prepareIcons()
{
    static const bool ready = [] {
        registerIconResources();
        // A bare X session names no theme; the freedesktop default theme is the next best.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
            QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)ready;
}

} // namespace

QIcon themedIcon(const char *themeName, const char *fallback)
{
    prepareIcons();
    const QIcon own(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(fallback)));
    return QIcon::fromTheme(QLatin1String(themeName), own);
}

void setActionIcons(TDataModule1 &module)
{
    for (const IconSpec &entry : kIcons)
        if (QAction *a = module.action(QLatin1String(entry.action)))
            a->setIcon(themedIcon(entry.theme, entry.fallback));
}

void addToolActions(QToolBar &bar, std::initializer_list<QAction *> actions)
{
    for (QAction *a : actions) {
        if (!a) {
            bar.addSeparator();
            continue;
        }
        bar.addAction(a);
        if (QWidget *button = bar.widgetForAction(a))
            blockToolTips(bar, button);
    }
}

QToolButton *addDropDown(QToolBar &bar, QAction *action, std::initializer_list<QAction *> items,
                         QToolButton::ToolButtonPopupMode mode)
{
    auto *menu = new QMenu(&bar);
    menu->setObjectName(action->objectName() + QStringLiteral("Menu"));
    for (QAction *item : items)
        menu->addAction(item);
    action->setMenu(menu);
    addToolActions(bar, {action});
    auto *button = qobject_cast<QToolButton *>(bar.widgetForAction(action));
    if (button)
        button->setPopupMode(mode);
    return button;
}

void buildToolBars(TFormGhost &form)
{
    TDataModule1 &m = form.DataModule;
    setActionIcons(m);
    for (QToolBar *bar : {form.ActionToolBar1, form.ActionToolBar3, form.ActionToolBarImage}) {
        bar->setFocusPolicy(Qt::NoFocus);
        bar->setIconSize(QSize(16, 16));
        bar->setMovable(false);
        bar->setFloatable(false);
    }
    // The WebCam bar: the capture commands, the camera's dialogs, the picture server's commands
    // and the two switches of the live picture.
    QToolBar &webcam = *form.ActionToolBar1;
    webcam.setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolActions(webcam, {m.ActionCaptureImage, m.ActionMovie, m.ActionLastSaved, nullptr, m.ActionVideoWindowSize});
    addDropDown(webcam, m.ActionVideoOptions,
                {m.ActionFormatSetup, m.ActionSourceSetup, m.ActionVideoCompression, m.ActionVideoOutput},
                QToolButton::MenuButtonPopup);
    addToolActions(webcam, {nullptr});
    addDropDown(webcam, m.ActionHTTPServer, {m.ActionRunBrowser, m.ActionHTTPCopyClipboard},
                QToolButton::MenuButtonPopup);
    addToolActions(webcam, {nullptr, m.ActionEffects, m.ActionMark});

    QToolBar &album = *form.ActionToolBar3;
    album.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    addToolActions(album, {m.ActionHome, m.ActionBack, m.ActionRefresh, m.ActionDelete, nullptr});
    addDropDown(album, m.ActionViewAlbum, {m.ActionIcon, m.ActionList, m.ActionReport, m.ActionSmallIcon},
                QToolButton::InstantPopup);

    QToolBar &image = *form.ActionToolBarImage;
    image.setToolButtonStyle(Qt::ToolButtonIconOnly);
    addToolActions(image, {m.ActionFirstImage, m.ActionPrevImage, m.ActionNextImage, m.ActionLastImage,
                           m.ActionSlideImage, nullptr, m.ActionIncImage, m.ActionDecImage, m.ActionRealImage, nullptr,
                           m.ActionImageEffects, nullptr, m.ActionSaveImage, m.ActionCopyImage, m.ActionDeleteImage});
}

} // namespace vq::forms
