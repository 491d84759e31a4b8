#pragma once
// The main window. Its members keep the names users' settings and the program's handlers use;
// each handler is defined in the folder of the subsystem it belongs to
// (src/<subsystem>/form_ghost_<subsystem>.cpp).
#include <QButtonGroup>
#include <QMainWindow>
#include <QStackedWidget>
#include <QStringList>
#include <QToolBar>
#include <QToolBox>

#include <functional>
#include <memory>
#include <mutex>

#include "capture/watermark.h"
#include "forms/form_widgets.h"
#include "imaging/picture24.h"
#include "shell/arrange.h"
#include "shell/life_cycle.h"
#include "shell/option_model.h"
#include "shell/option_settings.h"
#include "shell/option_view.h"
#include "shell/status_panel.h"

namespace vq::capture { // the capture connection (src/capture/form_ghost_capture.cpp)
class CaptureSystem;
class CaptureWindow;
struct FrameBitmap24;
struct FrameHeader;
} // namespace vq::capture

namespace vq::shell {
class OptionHintRule;
}

namespace vq::desktop {
class DesktopServices;
class ErrorReporter;
class WindowEffects;
class FileChooser;
} // namespace vq::desktop

namespace vq::imaging { // the effect option handlers (src/imaging/form_ghost_effects.cpp)
class EffectHandlers;
class ImagerWidget;
} // namespace vq::imaging

namespace vq::capture {
struct FrameBitmap24;
class LiveImager;
} // namespace vq::capture

namespace vq::capture {
class CaptureWindow;
class DialogHost;
class DialogRunner;
class PreviewHost;
class SoundPlayer;
struct StreamingOptions;
class VideoRecorder;
} // namespace vq::capture

namespace vq::album { // the album and image pages (src/album/form_ghost_album.cpp)
class AlbumListModel;
class AlbumListView;
class FolderCombo;
class FolderTree;
class IConfirm;
class IFileOps;
class ISaveImageDialog;
struct AlbumMedia;
enum class PlayerButton;
} // namespace vq::album
namespace vq::imaging {
class ImagerWidget;
}

class TDataModule1;

namespace vq::publishing { // the publishing steps (src/publishing/form_ghost_publishing.cpp)
class Clock;
class FtpPublisher;
class LocalSaver;
class MotionAction;
} // namespace vq::publishing

namespace vq::server {
class HostInfo;
class PictureServer;
class SteadyClock;
} // namespace vq::server

/// What the window needs from the desktop; tests pass fakes.
struct FormServices {
    vq::desktop::DesktopServices *desktop = nullptr;
    vq::desktop::ErrorReporter *errors = nullptr;
    vq::desktop::WindowEffects *windowEffects = nullptr;
    vq::desktop::FileChooser *files = nullptr;
};

class TFormGhost : public QMainWindow {
    Q_OBJECT
public:
    TFormGhost(TDataModule1 &dataModule, FormServices services, QWidget *parent = nullptr);
    ~TFormGhost() override;

    // ---- life cycle (src/shell/form_ghost_shell.cpp) ----
    void FormCreate(QObject *Sender);
    /// Returns whether the window may really close.
    bool FormClose(QObject *Sender);
    void FormDestroy(QObject *Sender);
    void WMEndSession();
    void fcShapeBtnExitClick(QObject *Sender);
    /// Every real end: sets SessionEnding and closes the window, then ends the loop. Only the
    /// first one acts.
    void requestRealEnd();
    /// The program's end has run (FormClose): its stop flags must stay set.
    bool shutDown() const { return lifeCycle.shutDownDone(); }
    /// The session manager asks for the settings to be saved; the program goes on.
    void commitSessionData();
    /// Called before each start-up step with its name; tests record the order or throw.
    std::function<void(const char *step)> startupProbe;
    /// Ends the message loop after the shut-down; tests replace it.
    std::function<void()> endLoop;
    vq::shell::LifeCycle lifeCycle;

    // ---- settings file (src/shell/form_ghost_settings.cpp) ----
    void LoadOptionTables();
    void SaveOptionTables();

    // ---- log and status (src/shell/) ----
    void WriteErrorLog(const QString &message);
    void ShowStatusText(const QString &message);

    // ---- layout and pages ----
    void ArrangeControls();
    void FormResize(QObject *Sender);
    void Splitter1Moved(QObject *Sender);
    void Splitter3Moved(QObject *Sender);
    void fcImageBtnHideClick(QObject *Sender);
    void fcImageBtnImageHideClick(QObject *Sender);
    void fcImageBtnExpandClick(QObject *Sender);
    void fcImageBtnImageExpandClick(QObject *Sender);
    void fcOutlookBar1Change(QObject *Sender);
    void fcOutlookBarImageChange(QObject *Sender);
    void fcButtonGroupTitlefcShapeBtnWebCamClick(QObject *Sender);
    void fcButtonGroupTitlefcShapeBtnAlbumClick(QObject *Sender);
    void fcButtonGroupTitlefcShapeBtnImageClick(QObject *Sender);
    void ImageMainDblClick(QObject *Sender);
    /// Every keyboard command (src/shell/form_ghost_keys.cpp); sets Key to 0 when it acted.
    void FormKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    /// Collapses every row, expands one group and scrolls it to the top of the table.
    void openGroup(TwwDataInspector &table, const QString &tagString);

    // ---- apply-all ----
    void InspectorOptionsItems10Items16ItemChanged(const QString &NewValue);

    // ---- publishing switches, intervals and steps (src/publishing/form_ghost_publishing.cpp) ----
    void fcShapeBtnFtpClick(QObject *Sender);
    void fcShapeBtnLocallyClick(QObject *Sender);
    void fcShapeBtnMotionClick(QObject *Sender);
    void InspectorOptionsItems6Items0ItemChanged(const QString &NewValue);        // "EnableFTP"
    void InspectorOptionsItems8Items0ItemChanged(const QString &NewValue);        // "Enable Picture"
    void InspectorOptionsItems9Items0ItemChanged(const QString &NewValue);        // "Enable motion detection"
    void InspectorOptionsItems6Items6Items0ItemChanged(const QString &NewValue);  // "FTPCaptureValue"
    void InspectorOptionsItems6Items6Items1ItemChanged(const QString &NewValue);  // "FTPCapturePeriod"
    void InspectorOptionsItems8Items3Items0ItemChanged(const QString &NewValue);  // "Picture Value"
    void InspectorOptionsItems8Items3Items1ItemChanged(const QString &NewValue);  // "Picture Period"
    void wwDBComboDlgLocallyFileCustomDlg(QObject *Sender);
    void wwDBComboDlgMotionCustomDlg(QObject *Sender);
    /// Colours one of the big publishing buttons (a Windows colour value).
    void setPublishButtonColour(vq::forms::TagButton *button, std::uint32_t colour);
    /// The FTP step and the local save, made on first use. Main thread.
    vq::publishing::FtpPublisher &FtpUploader();
    vq::publishing::LocalSaver &LocalPictureSaver();
    vq::publishing::MotionAction &MotionActions();
    /// Read when the steps are made; tests put a fixed clock in. Null: the system's.
    std::shared_ptr<const vq::publishing::Clock> PublishingClock;
    /// The folder chooser: the chosen folder, or empty when cancelled. Null: the system's dialog.
    std::function<QString(const QString &start)> ChooseFolder;
    /// The album's current folder, the chooser's second start folder. Null: none.
    std::function<QString()> AlbumFolderSource;
    /// The picture last published by an upload or save; shown by the last-saved view.
    std::shared_ptr<const vq::imaging::PublishedPicture> LastSavedPicture;
    /// Shows a published picture in the last-saved view; false when that failed. Null: only
    /// LastSavedPicture is kept.
    std::function<bool(const vq::imaging::PublishedPicture &)> ShowLastSaved;

    // ---- handlers of later subsystems that start-up and shut-down call ----
    void wwDBComboBoxCharSetChange(QObject *Sender);
    void wwDBSpinEditPreviewRateChange(QObject *Sender);
    void ListHostAddresses();
    void FillDriverList();
    void InspectorOptionsItems1Items8ItemChanged(const QString &NewValue);
    void InspectorOptionsItems1Items11ItemChanged(const QString &NewValue);  // "Show Hints"

    // ---- option hints (src/shell/form_ghost_hints.cpp) ----
    static QString OptionHint(const QString &TagString);
    void InspectorOptionsMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void InspectorImageEffectsMouseMove(QObject *Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    std::unique_ptr<vq::shell::OptionHintRule> OptionHints;

    // ---- preferences and the About page (src/shell/form_ghost_preferences.cpp) ----
    void InspectorOptionsItems1Items7ItemChanged(const QString &NewValue);
    void InspectorOptionsItems1Items6ItemChanged(const QString &NewValue);
    void wwDBSpinEditTranslucentChange(QObject *Sender);
    void InspectorOptionsItems5Items0ItemChanged(const QString &NewValue);
    void fcLabelWebSiteClick(QObject *Sender);
    void fcLabelInfoClick(QObject *Sender);
    void fcLabelSalesClick(QObject *Sender);
    void fcLabelSupportClick(QObject *Sender);
    void fcLabelWebSiteMouseEnter(QObject *Sender);
    void fcLabelWebSiteMouseLeave(QObject *Sender);
    void wwDBComboDlgLogFileCustomDlg(QObject *Sender);
    /// The see-through video area follows the layout while "Transparency" is on.
    void updateSeeThrough();
    void bindPreferencesHandlers();
    void buildAboutPage();
    vq::forms::LinkLabel *fcLabelWebSite = nullptr;
    vq::forms::LinkLabel *fcLabelInfo = nullptr;
    vq::forms::LinkLabel *fcLabelSales = nullptr;
    vq::forms::LinkLabel *fcLabelSupport = nullptr;
    QLabel *fcLabelBuildAbout = nullptr;
    void BuildPageTemplate();
    void LoadWatermark();
    void InspectorImageEffectsItems0Items16ItemChanged(const QString &NewValue);
    void ConnectCapture();
    void DisconnectCapture();
    void applyAlbumList();
    void closeMediaPlayers();
    void stopHttpServer();
    void stopFtp();
    void stopMotionAction();
    void closeDecompressor();
    void TrackBarAlbumChange(QObject *Sender);

    // ---- picture server (src/server/form_ghost_server.cpp) ----
    void InspectorOptionsItems7Items0ItemChanged(const QString &NewValue);
    void InspectorOptionsItems7Items2ItemChanged(const QString &NewValue);
    void wwDBComboBoxIPAddressesDropDown(QObject *Sender);
    void wwDBComboBoxIPAddressesCloseUp(QObject *Sender);
    void fcShapeBtnHttpClick(QObject *Sender);
    /// Hands the options that requests read (login, enable, quality) to the server.
    void updateServerSettings();
    void setHttpButtonColour(std::uint32_t colour);
    /// The picture server, made on first use from the parts below.
    vq::server::PictureServer &HttpServer();
    /// Read when the server is made; tests put fakes in. Null: the system's.
    std::shared_ptr<vq::server::HostInfo> HttpHostInfo;
    std::shared_ptr<const vq::server::SteadyClock> HttpClock;
    /// Listen on 127.0.0.1 only instead of every local address (tests).
    bool HttpLoopbackOnly = false;
    /// The box that tells of a replaced port; null: a message box owned by the window.
    std::function<void(const QString &caption, const QString &text)> HttpMessageBox;

    // ---- live picture composition, watermark, caption and size options
    //      (src/capture/form_ghost_composition.cpp) ----
    void ComposePicture(bool force);
    void InspectorOptionsItems0Items5ItemChanged(const QString &NewValue);
    void InspectorOptionsItems3Items0ItemChanged(const QString &NewValue);
    void InspectorOptionsItems4Items0ItemChanged(const QString &NewValue);
    void InspectorOptionsItems4Items2ItemChanged(const QString &NewValue);
    void InspectorOptionsItems4Items3ItemChanged(const QString &NewValue);
    void wwDBComboDlgPictureStampCustomDlg(QObject *Sender);
    /// The loaded watermark; empty while there is none.
    vq::capture::WatermarkImage Watermark;
    /// The camera's last frame (bottom-up 24-bit rows), or null before the first; the frame path sets it.
    std::function<const vq::capture::FrameBitmap24 *()> FrameBitmapSource;
    /// What the composition renders through; null: the composed picture is stretched to the panel.
    vq::capture::LiveImager *LiveImage = nullptr;

    // ---- state ----
    bool SessionEnding = false;
    bool Initialized = false;
    bool Minimized = false;
    bool Connected = false;
    bool SkipRelayout = false;
    bool AlbumOpened = false;
    bool RestoreSelection = false;
    bool ComposeBusy = false;
    bool MotionBusy = false;
    bool FtpBusy = false;
    bool LocalBusy = false;
    bool ConnectBusy = false;
    bool PreviewBusy = false;
    bool ConnectionListBusy = false;
    bool FtpCaptureNow = false;
    bool LocalCaptureNow = false;
    bool FtpUsesPicture = false;
    bool LocalUsesPicture = false;
    bool HttpUsesPicture = false;
    bool MainImageFrozen = false;
    bool WatermarkLoading = false;
    bool WatermarkHasAlpha = false;
    bool FtpTransferring = false;
    int MotionFrameCounter = 0;
    int PrevMotionFrameSize = 0;
    int LoadedAviIndex = 0;
    int SavedFtpInterval = 0;
    int SavedLocalInterval = 0;
    int CharsetValue = 0;
    vq::imaging::OutputPictureStore OutputPicture;
    vq::imaging::Picture24 IdlePicture;
    QStringList PageTemplate;
    std::mutex ConnectionLock;
    QStringList ConnectionList;
    QString HostName = QStringLiteral("0");
    QString ServerHost;
    QString ServerPort;
    QString SelectedPath;
    int VideoFormatSize = 0;
    int VideoWidth = 0;
    int VideoHeight = 0;
    float TextStampX = 0, TextStampY = 0, TimeStampX = 0, TimeStampY = 0, PictureStampX = 0,
          PictureStampY = 0;
    int SavedInspectorWidth = 0;
    int SavedImagePanelWidth = 0;
    int AlbumSplitterLeft = 0;

    // ---- preview, driver dialogs, capture-now, capture sound and streaming capture
    //      (src/capture/form_ghost_preview.cpp) ----
    void ShowVideoFormatDialog();
    void ShowVideoSourceDialog();
    void ShowVideoDisplayDialog();
    void ShowVideoCompressionDialog();
    void CaptureImageNow();
    void PlayCaptureSound();
    bool StartSequenceCapture(bool toFile);
    /// Records videos from the capture window; reports their end by its signal.
    vq::capture::VideoRecorder &videoRecorder();
    /// The capture window, or null while there is none; set by the capture connection.
    std::function<vq::capture::CaptureWindow *()> CaptureWindowSource;
    /// SetupFrameFormat, then UpdateCaptureSize: after a driver dialog or a size change; set by
    /// the capture connection.
    std::function<void()> CaptureFormatChanged;
    /// The driver dialogs for the capture system (CaptureSystem::setDialogHost).
    std::shared_ptr<vq::capture::DialogHost> DriverDialogs;
    /// Shows the driver dialogs (Qt dialogs); tests script the answers.
    std::shared_ptr<vq::capture::DialogRunner> DriverDialogRunner;
    /// Plays the capture sound; tests put a recording fake in.
    std::shared_ptr<vq::capture::SoundPlayer> CaptureSoundPlayer;
    QLabel *fcLabelMotion = nullptr;
    vq::capture::PreviewHost &previewHost();
    vq::capture::StreamingOptions streamingOptions() const;
    /// "movie" 2 pixels right and down of its place, or "motion" in its place.
    void showMovieRunning(bool running);
    void setMotionButtonColour(std::uint32_t colour);
    /// Asks the camera for VideoWidth x VideoHeight, then takes the size it delivers.
    void applyVideoSizeToCamera();

    // ---- capture driver, capture window and frame callbacks (src/capture/form_ghost_capture.cpp) ----
    void UpdateCaptureSize();
    void SetupFrameFormat();
    void InstallCaptureCallbacks(vq::capture::CaptureWindow *window);
    void RemoveCaptureCallbacks(vq::capture::CaptureWindow *window);
    /// Main thread, inside a grab.
    void OnCaptureFrame(vq::capture::CaptureWindow *window, const vq::capture::FrameHeader &header);
    /// Capture thread: the frame goes to the main thread's composition by a queued call.
    void OnCaptureStreamFrame(vq::capture::CaptureWindow *window, const vq::capture::FrameHeader &header);
    /// Main thread (the callback queues it): the driver's error box and log line.
    void OnCaptureError(vq::capture::CaptureWindow *window, int id, const QString &text);
    void OnCaptureStatus(vq::capture::CaptureWindow *window);
    void wwDBComboBoxSelectDriverCloseUp(QObject *Sender);
    /// The capture window while one exists, else null. Main thread.
    vq::capture::CaptureWindow *captureWindow() const;
    /// The camera's last good frame; empty before the first.
    const vq::capture::FrameBitmap24 &captureFrameBitmap() const;
    /// Makes the capture system at its first use; unset: V4L2 cameras, and the test pattern
    /// camera when VQ_SYNTHETIC_CAMERA is set. Tests put their own in.
    std::function<std::unique_ptr<vq::capture::CaptureSystem>()> CaptureSystemFactory;
    /// The pause after a disconnect; tests record it instead of sleeping.
    std::function<void(int ms)> CapturePause;

    // ---- album and image pages (src/album/form_ghost_album.cpp) ----
    /// Shows the list's selected entry (or SelectedPath while RestoreSelection is set) on both pages.
    void ShellListView1Click(QObject *Sender);
    void ShellListView1DblClick(QObject *Sender);
    void ShellListView1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void ShellListView1KeyUp(QObject *Sender, int Key);
    void ShellListView1KeyPress(QObject *Sender, QChar &Key);
    void ShellListView1Exit(QObject *Sender);
    void ShellTreeView1Click(QObject *Sender);
    /// Sets the Image page's navigation actions from the list.
    void ShellTreeView1DblClick(QObject *Sender);
    void HideAlbumPreviews();
    void Splitter2Moved(QObject *Sender);
    void fcImagerAlbumPreviewDblClick(QObject *Sender);
    void fcImagerAlbumImageDblClick(QObject *Sender);
    void fcPanelAlbumImageDblClick(QObject *Sender);
    /// Selects SelectedPath's entry in the list, without showing it.
    void ReselectSelectedPath();
    /// Asks, deletes the selected list entry, re-reads the list and shows the neighbour.
    void DeleteSelectedAlbumFile();
    /// Opens the album folder on the first visit of either page.
    void OpenAlbumRoot();
    /// The Image page's viewer, fcImagerAlbumImage.
    vq::imaging::ImagerWidget *AlbumViewer() const;
    vq::album::AlbumListModel *AlbumList = nullptr;
    vq::album::FolderCombo *ShellComboBox1 = nullptr;
    vq::album::FolderTree *ShellTreeView1 = nullptr;
    vq::album::AlbumListView *ShellListView1 = nullptr;
    QToolBar *ActionToolBar3 = nullptr;
    vq::imaging::ImagerWidget *fcImagerAlbumPreview = nullptr;
    vq::forms::Panel *fcPanelStatisticsImage = nullptr;
    QLabel *fcLabelName = nullptr;
    QLabel *fcLabelSize = nullptr;
    QLabel *fcLabelKB = nullptr;
    vq::forms::Panel *fcPanelStatisticsImageImage = nullptr;
    QLabel *fcLabelImageName = nullptr;
    QLabel *fcLabelImageSize = nullptr;
    QLabel *fcLabelImageCount = nullptr;
    QLabel *fcLabelImageKB = nullptr;
    /// The questions, the save dialog and the file operations of the album; tests put fakes in.
    std::shared_ptr<vq::album::IConfirm> AlbumConfirm;
    std::shared_ptr<vq::album::ISaveImageDialog> AlbumSaveDialog;
    std::shared_ptr<vq::album::IFileOps> AlbumFileOps;
    /// Whether the list has the keyboard focus; null: the list's own focus.
    std::function<bool()> AlbumListHasFocus;
    // ---- album media player (src/album/form_ghost_player.cpp) ----
    void OpenAlbumAvi(int Index);
    void MediaPlayerAlbumClick(QObject *Sender, vq::album::PlayerButton Button, bool &DoDefault);
    void MediaPlayerAlbumNotify(QObject *Sender);
    void ShowAviStillFrame();
    void TabSheetAlbumExit(QObject *Sender);
    void TabSheetImageExit(QObject *Sender);
    /// The players and AVI controls of both pages.
    vq::album::AlbumMedia &albumMedia();
    // ---- end of album and image pages ----

    // ---- option tables ----
    std::unique_ptr<TwwDataInspector> InspectorOptions;
    std::unique_ptr<TwwDataInspector> InspectorImageEffects;

    // ---- components ----
    TDataModule1 &DataModule;
    FormServices Services;
    QString ProgramFolder;

    vq::forms::Panel *fcPanelTitle = nullptr;
    QButtonGroup *fcButtonGroupTitle = nullptr;
    vq::forms::TagButton *fcButtonGroupTitlefcShapeBtnWebCam = nullptr;
    vq::forms::TagButton *fcButtonGroupTitlefcShapeBtnAlbum = nullptr;
    vq::forms::TagButton *fcButtonGroupTitlefcShapeBtnImage = nullptr;
    vq::forms::TagButton *fcShapeBtnExit = nullptr;
    vq::forms::Panel *fcPanelVarnoltWebCam = nullptr;
    QLabel *fcLabelVarnoltWebCam = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    vq::forms::Panel *TabSheetWebCam = nullptr;
    vq::forms::Panel *TabSheetAlbum = nullptr;
    vq::forms::Panel *TabSheetImage = nullptr;
    vq::shell::StatusPanel *fcStatusBar1 = nullptr;

    // WebCam page
    vq::forms::Panel *fcPanelInspector = nullptr;
    QToolBox *fcOutlookBar1 = nullptr;
    vq::shell::OptionTreeView *InspectorOptionsView = nullptr;
    QWidget *fcPanelAbout = nullptr;
    vq::forms::TagButton *fcImageBtnExpand = nullptr;
    vq::forms::PanelSplitter *Splitter1 = nullptr;
    vq::forms::TagButton *fcImageBtnHide = nullptr;
    vq::forms::Panel *fcPanelVideo = nullptr;
    QToolBar *ActionToolBar1 = nullptr;
    vq::forms::Panel *fcPanelContain = nullptr;
    vq::forms::Panel *fcPanel1 = nullptr;
    QWidget *ImageMain = nullptr;
    QWidget *ImageLastShot = nullptr;
    vq::forms::Panel *fcGroupBoxButtons = nullptr;
    vq::forms::TagButton *fcShapeBtnFtp = nullptr;
    vq::forms::TagButton *fcShapeBtnHttp = nullptr;
    vq::forms::TagButton *fcShapeBtnLocally = nullptr;
    vq::forms::TagButton *fcShapeBtnMotion = nullptr;

    // Album page
    vq::forms::Panel *fcPanelAlbumLeft = nullptr;
    vq::forms::PanelSplitter *Splitter2 = nullptr;
    vq::forms::Panel *fcPanelAlbumMain = nullptr;

    // Image page
    QToolBar *ActionToolBarImage = nullptr;
    vq::forms::Panel *fcPanelImage = nullptr;
    QToolBox *fcOutlookBarImage = nullptr;
    vq::shell::OptionTreeView *InspectorImageEffectsView = nullptr;
    vq::forms::TagButton *fcImageBtnImageExpand = nullptr;
    vq::forms::PanelSplitter *Splitter3 = nullptr;
    vq::forms::TagButton *fcImageBtnImageHide = nullptr;
    vq::forms::Panel *fcPanelAlbumImage = nullptr;

    // ---- effect option handlers of both tables (src/imaging/form_ghost_effects.cpp) ----
    void InspectorOptionsItems10Items0ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items1ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items2ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items3ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items4ItemChanged(const QString &NewValue);
    void fcColorComboImageEffectsChange(QObject *Sender);
    void fcColorComboImageEffectsTintChange(QObject *Sender);
    void InspectorOptionsItems10Items7ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items8ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items9ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items10ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items11ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items12ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items13ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items14ItemChanged(const QString &NewValue);
    void InspectorOptionsItems10Items15ItemChanged(const QString &NewValue);
    void wwDBComboDlgAlphaBlendCustomDlg(QObject *Sender);
    void InspectorImageEffectsItems0Items0ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items1ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items2ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items3ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items4ItemChanged(const QString &NewValue);
    void fcColorComboImageImageEffectsChange(QObject *Sender);
    void fcColorComboImageImageEffectsTintChange(QObject *Sender);
    void InspectorImageEffectsItems0Items7ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items8ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items9ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items10ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items11ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items12ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items13ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items14ItemChanged(const QString &NewValue);
    void InspectorImageEffectsItems0Items15ItemChanged(const QString &NewValue);
    void wwDBComboDlgImageAlphaBlendCustomDlg(QObject *Sender);
    /// The Image page's picture, inside fcPanelAlbumImage; its effects follow InspectorImageEffects.
    vq::imaging::ImagerWidget *fcImagerAlbumImage = nullptr;
    /// The alpha-blend chooser of both tables; tests put a fake in.
    std::shared_ptr<vq::desktop::FileChooser> AlphaBlendChooser;
    /// The effect handlers of InspectorOptions or InspectorImageEffects; null for another table.
    vq::imaging::EffectHandlers *effectHandlers(const TwwDataInspector &table) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    /// The album and viewer parts of the arrangement (their controls belong to the album).
    void fillArrangeInput(vq::shell::ArrangeInput &in);
    void applyArrangeResult(const vq::shell::ArrangeResult &r);
    void storeAlbumLayout();
    void scrollGroupToTop(TwwDataInspector &table, TwwInspectorItem &group);

private:
    void bindShellHandlers();
    void bindHintHandlers();
    // ---- effect option handlers (src/imaging/form_ghost_effects.cpp) ----
    void bindEffectHandlers();
    struct EffectsState;
    struct EffectsStateDeleter {
        void operator()(EffectsState *state) const;
    };
    std::unique_ptr<EffectsState, EffectsStateDeleter> effects_;
    void bindAlbumHandlers();
    std::unique_ptr<vq::album::AlbumMedia> albumMedia_;
    // ---- publishing (src/publishing/form_ghost_publishing.cpp) ----
    void bindPublishingHandlers();
    void chooseTargetFolder(const QString &tagString);
    struct PublishingState;
    struct PublishingStateDeleter {
        void operator()(PublishingState *state) const;
    };
    std::unique_ptr<PublishingState, PublishingStateDeleter> publishing_;
    // ---- composition (src/capture/form_ghost_composition.cpp) ----
    void bindCompositionHandlers();
    struct CompositionState;
    struct CompositionStateDeleter {
        void operator()(CompositionState *state) const;
    };
    std::unique_ptr<CompositionState, CompositionStateDeleter> composition_;
    void copyOptionsIntoEditors();
    void applyStoredLayout();
    void positionCombos();
    void showAtStart();
    void storeTimeFormats();
    void buildTitle(QWidget *central);
    void buildWebCamPage();
    void buildAlbumPage();
    void buildImagePage();
    void layoutPages();
    void runStartupStep(const char *name, const std::function<void()> &step);
    void storeLayout();
    void applyWindowPlace();
    /// A Misc item's integer; a text that is none is logged and gives way to `fallback`.
    int miscInt(const char *tagString, int fallback);
    void setMiscInt(const char *tagString, int value);
    // ---- preview (src/capture/form_ghost_preview.cpp) ----
    void bindPreviewHandlers();
    std::shared_ptr<vq::capture::PreviewHost> previewHost_;
    // ---- capture connection (src/capture/form_ghost_capture.cpp) ----
    void bindCaptureHandlers();
    struct CaptureState;
    struct CaptureStateDeleter {
        void operator()(CaptureState *state) const;
    };
    std::unique_ptr<CaptureState, CaptureStateDeleter> capture_;
    CaptureState &captureState();
    void showCaptureConnected(bool connected);
    void showLiveImage();
    vq::shell::SettingsFile settingsFile;
    // ---- picture server (src/server/form_ghost_server.cpp) ----
    void bindServerHandlers();
    struct HttpServerState;
    struct HttpServerStateDeleter {
        void operator()(HttpServerState *state) const;
    };
    // Last member: its threads read the output picture and the option tables, so it goes first.
    std::unique_ptr<HttpServerState, HttpServerStateDeleter> http_;
};

extern TFormGhost *FormGhost;
