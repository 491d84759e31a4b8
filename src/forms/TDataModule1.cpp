#include "forms/TDataModule1.h"

#include "platform/desktop/tray_service.h"

TDataModule1 *DataModule1 = nullptr;

using vq::platform::AppTimer;

TDataModule1::TDataModule1(std::unique_ptr<vq::desktop::TrayService> tray, QObject *parent)
    : QObject(parent), tray_(std::move(tray))
{
    setObjectName(QStringLiteral("DataModule1"));
    TrayIcon = tray_.get();
    // Started by their owners, except the idle-picture and client-list timers that start-up starts.
    TimerPreview = timer("TimerPreview", 100, false);
    Timer1 = timer("Timer1", 1000, false);
    TimerFTP = timer("TimerFTP", 60000, false);
    TimerSaveLocally = timer("TimerSaveLocally", 60000, false);
    TimerMotion = timer("TimerMotion", 1, false);
    TimerMovie = timer("TimerMovie", 1000, false);
    TimerHTTPConnections = timer("TimerHTTPConnections", 1000, false);
    TimerIconInfo = timer("TimerIconInfo", 10000, false);
    TimerRefreshMain = timer("TimerRefreshMain", 500, false);
    TimerDelayPreview = timer("TimerDelayPreview", 500, false);
    TimerDelayPicture = timer("TimerDelayPicture", 500, false);
    TimerAlbum = timer("TimerAlbum", 500, false);
    TimerImageSlide = timer("TimerImageSlide", 1500, false);
    bindAlbumHandlers();

    ActionEffects = makeAction("ActionEffects", "Image Effects", true);
    ActionVideoOptions = makeAction("ActionVideoOptions", "Video Options");
    ActionHTTPServer = makeAction("ActionHTTPServer", "HTTP Server");
    ActionExit = makeAction("Close1", "Exit");
    connect(ActionExit, &QAction::triggered, this, [this] { Close1Click(nullptr); });
    connect(ActionEffects, &QAction::triggered, this, [this] { ActionEffectsExecute(nullptr); });
    ActionImageEffects = makeAction("ActionImageEffects", "Image Effects", true);
    connect(ActionImageEffects, &QAction::triggered, this, [this] { ActionImageEffectsExecute(nullptr); });
    ActionEffects->setStatusTip(QStringLiteral("Image Effects. Ctrl+E"));
    ActionImageEffects->setStatusTip(QStringLiteral("Image Effects.  Alt+E"));
    bindPublishingHandlers();

    // Live picture, driver dialogs, capture-now and movies.
    ActionVideoWindowSize = makeAction("ActionVideoWindowSize", "Video Window Size");
    ActionCaptureImage = makeAction("ActionCaptureImage", "Image");
    ActionMovie = makeAction("ActionMovie", "Movie", true);
    ActionFormatSetup = makeAction("ActionFormatSetup", "Video Format");
    ActionSourceSetup = makeAction("ActionSourceSetup", "Video Source");
    ActionVideoCompression = makeAction("ActionVideoCompression", "Video Compression");
    ActionVideoOutput = makeAction("ActionVideoOutput", "Video Output");
    ActionLastSaved = makeAction("ActionLastSaved", "Last Saved", true);
    ActionMark = makeAction("ActionMark", "Watermark", true);
    bindPreviewHandlers();

    connect(TrayIcon, &vq::desktop::TrayService::minimized, this, [this] { TrayIconMinimize(nullptr); });
    connect(TrayIcon, &vq::desktop::TrayService::restored, this, [this] { TrayIconRestore(nullptr); });
    connect(TrayIcon, &vq::desktop::TrayService::openChosen, this, [this] { Open1Click(nullptr); });
    connect(TrayIcon, &vq::desktop::TrayService::exitChosen, this, [this] { Close1Click(nullptr); });
    connect(TrayIcon, &vq::desktop::TrayService::menuAboutToShow, this, [this] { PopupMenuTrayPopup(nullptr); });
    connect(TrayIcon, &vq::desktop::TrayService::menuAboutToHide, this, [this] { PopupMenuTrayClose(nullptr); });
    bindServerHandlers();
}

TDataModule1::~TDataModule1()
{
    if (DataModule1 == this)
        DataModule1 = nullptr;
}

AppTimer *TDataModule1::timer(const char *name, int intervalMs, bool enabled)
{
    auto *t = new AppTimer(intervalMs, enabled, this);
    t->setObjectName(QString::fromLatin1(name));
    return t;
}

vq::forms::TagAction *TDataModule1::makeAction(const char *name, const char *caption, bool checkable)
{
    auto *a = new vq::forms::TagAction(QString::fromLatin1(name), QString::fromLatin1(caption), this);
    a->setCheckable(checkable);
    return a;
}

vq::forms::TagAction *TDataModule1::action(const QString &name) const
{
    return findChild<vq::forms::TagAction *>(name, Qt::FindDirectChildrenOnly);
}
