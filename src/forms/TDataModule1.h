#pragma once
// The data module: the timers, the actions of the three pages and the tray icon. Handlers are
// defined with their subsystem (src/<subsystem>/data_module_<subsystem>.cpp).
#include <QObject>

#include <memory>
#include <string>

#include "forms/form_widgets.h"
#include "platform/timer/app_timer.h"

namespace vq::desktop {
class TrayService;
}

namespace vq::http {
struct HttpRequest;
struct HttpResponse;
} // namespace vq::http

class TDataModule1 : public QObject {
    Q_OBJECT
public:
    /// The tray service is owned by the data module.
    explicit TDataModule1(std::unique_ptr<vq::desktop::TrayService> tray, QObject *parent = nullptr);
    ~TDataModule1() override;

    // ---- tray (src/shell/data_module_shell.cpp) ----
    void TrayIconMinimize(QObject *Sender);
    void TrayIconRestore(QObject *Sender);
    void Open1Click(QObject *Sender);
    void Close1Click(QObject *Sender);
    void PopupMenuTrayPopup(QObject *Sender);
    /// The menu closed, with or without a choice: the preview grabs again.
    void PopupMenuTrayClose(QObject *Sender);
    void ActionEffectsExecute(QObject *Sender);

    vq::desktop::TrayService *TrayIcon = nullptr;

    // ---- timers ----
    vq::platform::AppTimer *TimerPreview = nullptr;
    vq::platform::AppTimer *Timer1 = nullptr;
    vq::platform::AppTimer *TimerFTP = nullptr;
    vq::platform::AppTimer *TimerSaveLocally = nullptr;
    vq::platform::AppTimer *TimerMotion = nullptr;
    vq::platform::AppTimer *TimerMovie = nullptr;
    vq::platform::AppTimer *TimerHTTPConnections = nullptr;
    vq::platform::AppTimer *TimerIconInfo = nullptr;
    vq::platform::AppTimer *TimerRefreshMain = nullptr;
    vq::platform::AppTimer *TimerDelayPreview = nullptr;
    vq::platform::AppTimer *TimerDelayPicture = nullptr;
    vq::platform::AppTimer *TimerAlbum = nullptr;
    vq::platform::AppTimer *TimerImageSlide = nullptr;

    // ---- actions ----
    vq::forms::TagAction *ActionEffects = nullptr;
    vq::forms::TagAction *ActionVideoOptions = nullptr;
    vq::forms::TagAction *ActionHTTPServer = nullptr;
    vq::forms::TagAction *ActionExit = nullptr;
    // ---- effects of the Image page (src/imaging/form_ghost_effects.cpp) ----
    void ActionImageEffectsExecute(QObject *Sender);
    vq::forms::TagAction *ActionImageEffects = nullptr;
    // ---- publishing (src/publishing/data_module_publishing.cpp) ----
    void TimerFTPTimer(QObject *Sender);
    /// One upload step; its end (the tick's end) comes when the network half is done.
    void UploadPictureByFtp();
    void TimerSaveLocallyTimer(QObject *Sender);
    void SavePictureLocally();
    /// A data transfer of the FTP client begins or ends (FtpTransferring). Main thread.
    void IdFTP1WorkBegin(QObject *Sender);
    void IdFTP1WorkEnd(QObject *Sender);
    /// The end of an FTP tick, once its step is done: clears the busy state and re-arms the timer.
    void FtpUploadFinished();
    /// The motion action once per tick of the one-shot TimerMotion; none while one runs.
    void TimerMotionTimer(QObject *Sender);
    /// Upload and save at once on motion, and the motion video or the movie. Throws on failure.
    void RunMotionAction();
    /// The end of the motion action, once its recording (if any) has ended. Main thread.
    void MotionActionFinished(bool ok);
    // ---- picture server (src/server/data_module_server.cpp) ----
    /// The request, connect and disconnect events of the server; any thread.
    vq::http::HttpResponse HTTPServerCommandGet(const vq::http::HttpRequest &request);
    void HTTPServerConnect(const std::string &peer);
    void HTTPServerDisconnect(const std::string &peer);
    void TimerHTTPConnectionsTimer(QObject *Sender);
    void TimerDelayPictureTimer(QObject *Sender);
    /// Shows the server's client list in "Connections IP" and "Connections Qty".
    void UpdateConnectionsDisplay();
    void ActionHTTPServerExecute(QObject *Sender);
    void ActionRunBrowserExecute(QObject *Sender);
    void ActionHTTPCopyClipboardExecute(QObject *Sender);
    vq::forms::TagAction *ActionRunBrowser = nullptr;
    vq::forms::TagAction *ActionHTTPCopyClipboard = nullptr;
    // ---- live picture, driver dialogs, capture-now and movies (src/capture/data_module_preview.cpp) ----
    void TimerPreviewTimer(QObject *Sender);
    void TimerRefreshImageMain(QObject *Sender);
    void TimerRefreshMainTimer(QObject *Sender);
    void TimerDelayPreviewTimer(QObject *Sender);
    void TimerMovieTimer(QObject *Sender);
    void ActionMovieExecute(QObject *Sender);
    void ActionCaptureImageExecute(QObject *Sender);
    void ActionVideoWindowSizeExecute(QObject *Sender);
    void ActionVideoOptionsExecute(QObject *Sender);
    void ActionFormatSetupExecute(QObject *Sender);
    void ActionSourceSetupExecute(QObject *Sender);
    void ActionVideoOutputExecute(QObject *Sender);
    void ActionVideoCompressionExecute(QObject *Sender);
    vq::forms::TagAction *ActionVideoWindowSize = nullptr;
    vq::forms::TagAction *ActionCaptureImage = nullptr;
    vq::forms::TagAction *ActionMovie = nullptr;
    vq::forms::TagAction *ActionFormatSetup = nullptr;
    vq::forms::TagAction *ActionSourceSetup = nullptr;
    vq::forms::TagAction *ActionVideoCompression = nullptr;
    vq::forms::TagAction *ActionVideoOutput = nullptr;
    /// The last-saved view instead of the live picture (auto-check; enabled by the first upload or save).
    void ActionLastSavedExecute(QObject *Sender);
    vq::forms::TagAction *ActionLastSaved = nullptr;
    /// The watermark switch (auto-check), Ctrl+W.
    void ActionMarkExecute(QObject *Sender);
    vq::forms::TagAction *ActionMark = nullptr;

    // ---- album and image pages (src/album/data_module_album.cpp) ----
    void ActionHomeExecute(QObject *Sender);
    void ActionBackExecute(QObject *Sender);
    void ActionBackUpdate(QObject *Sender);
    void ActionRefreshExecute(QObject *Sender);
    void ActionDeleteExecute(QObject *Sender);
    void ActionViewAlbumExecute(QObject *Sender);
    void ActionIconExecute(QObject *Sender);
    void ActionIconUpdate(QObject *Sender);
    void ActionSmallIconExecute(QObject *Sender);
    void ActionListExecute(QObject *Sender);
    void ActionReportExecute(QObject *Sender);
    void ActionSortedExecute(QObject *Sender);
    void ActionSortedUpdate(QObject *Sender);
    void ActionFirstImageExecute(QObject *Sender);
    void ActionPrevImageExecute(QObject *Sender);
    void ActionNextImageExecute(QObject *Sender);
    void ActionLastImageExecute(QObject *Sender);
    void ActionSlideImageExecute(QObject *Sender);
    void TimerImageSlideTimer(QObject *Sender);
    void TimerAlbumTimer(QObject *Sender);
    /// Increase and Decrease of the shown picture or video.
    void zoomShownItem(bool in);
    void ActionIncImageExecute(QObject *Sender);
    void ActionDecImageExecute(QObject *Sender);
    void ActionRealImageExecute(QObject *Sender);
    void ActionCopyImageExecute(QObject *Sender);
    void ActionSaveImageExecute(QObject *Sender);
    void ActionDeleteImageExecute(QObject *Sender);
    /// The update handlers of the album actions, run after each change they follow.
    void UpdateAlbumActions();
    int AviZoomStep = 5;
    int ImageZoomStep = 5;
    int AviZoomPercent = 0;
    int ImageZoomPercent = 0;
    vq::forms::TagAction *ActionHome = nullptr;
    vq::forms::TagAction *ActionBack = nullptr;
    vq::forms::TagAction *ActionRefresh = nullptr;
    vq::forms::TagAction *ActionDelete = nullptr;
    vq::forms::TagAction *ActionViewAlbum = nullptr;
    vq::forms::TagAction *ActionIcon = nullptr;
    vq::forms::TagAction *ActionSmallIcon = nullptr;
    vq::forms::TagAction *ActionList = nullptr;
    vq::forms::TagAction *ActionReport = nullptr;
    vq::forms::TagAction *ActionSorted = nullptr;
    vq::forms::TagAction *ActionFirstImage = nullptr;
    vq::forms::TagAction *ActionPrevImage = nullptr;
    vq::forms::TagAction *ActionNextImage = nullptr;
    vq::forms::TagAction *ActionLastImage = nullptr;
    vq::forms::TagAction *ActionSlideImage = nullptr;
    vq::forms::TagAction *ActionIncImage = nullptr;
    vq::forms::TagAction *ActionDecImage = nullptr;
    vq::forms::TagAction *ActionRealImage = nullptr;
    vq::forms::TagAction *ActionSaveImage = nullptr;
    vq::forms::TagAction *ActionCopyImage = nullptr;
    vq::forms::TagAction *ActionDeleteImage = nullptr;
    // ---- end of album and image pages ----

    /// Any action by its object name; null when there is none.
    vq::forms::TagAction *action(const QString &name) const;

private:
    vq::platform::AppTimer *timer(const char *name, int intervalMs, bool enabled);
    vq::forms::TagAction *makeAction(const char *name, const char *caption, bool checkable = false);
    void bindAlbumHandlers();
    void bindPublishingHandlers();
    void bindPreviewHandlers();
    void bindServerHandlers();
    std::unique_ptr<vq::desktop::TrayService> tray_;
};

extern TDataModule1 *DataModule1;
