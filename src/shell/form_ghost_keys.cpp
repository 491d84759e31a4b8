// The window's keyboard commands: the key map decides, and each command runs the same handler
// as its button or tool bar action.
#include <QApplication>
#include <QFileInfo>

#include "forms/TDataModule1.h"
#include "forms/TFormGhost.h"
#include "album/album_list_view.h"
#include "shell/key_filter.h"
#include "shell/key_map.h"

using vq::shell::KeyCommand;

namespace {

// A button that the key toggles as a click would, then its click handler.
void toggleButton(TFormGhost &f, vq::forms::TagButton *button, void (TFormGhost::*click)(QObject *))
{
    button->setDown(!button->Down());
    (f.*click)(nullptr);
}

// An auto-check action: the check flips first, then the handler runs once (never trigger(),
// which would flip it again).
void toggleAction(TDataModule1 &m, vq::forms::TagAction *action, void (TDataModule1::*execute)(QObject *))
{
    action->setChecked(!action->isChecked());
    (m.*execute)(nullptr);
}

void showPage(TFormGhost &f, vq::forms::TagButton *button, void (TFormGhost::*click)(QObject *))
{
    button->setDown(true);
    (f.*click)(nullptr);
}

void setAlbumStyle(TFormGhost &f, const vq::forms::TagAction *style)
{
    f.ShellListView1->setViewStyle(style->Tag);
    f.DataModule.ActionIconUpdate(nullptr); // the View list shows the style the list has
}

void run(TFormGhost &f, KeyCommand command)
{
    TDataModule1 &m = f.DataModule;
    switch (command) {
    case KeyCommand::None: return;
    case KeyCommand::ShowWebCam:
        return showPage(f, f.fcButtonGroupTitlefcShapeBtnWebCam, &TFormGhost::fcButtonGroupTitlefcShapeBtnWebCamClick);
    case KeyCommand::ShowAlbum:
        return showPage(f, f.fcButtonGroupTitlefcShapeBtnAlbum, &TFormGhost::fcButtonGroupTitlefcShapeBtnAlbumClick);
    case KeyCommand::ShowImage:
        return showPage(f, f.fcButtonGroupTitlefcShapeBtnImage, &TFormGhost::fcButtonGroupTitlefcShapeBtnImageClick);
    case KeyCommand::Minimize: return f.fcShapeBtnExitClick(nullptr); // never the real end
    case KeyCommand::ToggleFtp: return toggleButton(f, f.fcShapeBtnFtp, &TFormGhost::fcShapeBtnFtpClick);
    case KeyCommand::ToggleHttp: return toggleButton(f, f.fcShapeBtnHttp, &TFormGhost::fcShapeBtnHttpClick);
    case KeyCommand::ToggleLocally: return toggleButton(f, f.fcShapeBtnLocally, &TFormGhost::fcShapeBtnLocallyClick);
    case KeyCommand::ToggleMotion: return toggleButton(f, f.fcShapeBtnMotion, &TFormGhost::fcShapeBtnMotionClick);
    case KeyCommand::ExpandOptions: return f.fcImageBtnExpandClick(nullptr);
    case KeyCommand::HideOptions: return f.fcImageBtnHideClick(nullptr);
    case KeyCommand::VideoWindowSize: return m.ActionVideoWindowSizeExecute(nullptr);
    case KeyCommand::ToggleEffects: return toggleAction(m, m.ActionEffects, &TDataModule1::ActionEffectsExecute);
    case KeyCommand::ToggleMark: return toggleAction(m, m.ActionMark, &TDataModule1::ActionMarkExecute);
    case KeyCommand::CaptureImage: return m.ActionCaptureImageExecute(nullptr);
    case KeyCommand::ToggleMovie: return toggleAction(m, m.ActionMovie, &TDataModule1::ActionMovieExecute);
    case KeyCommand::ToggleLastSaved: return toggleAction(m, m.ActionLastSaved, &TDataModule1::ActionLastSavedExecute);
    case KeyCommand::FormatSetup: return m.ActionFormatSetupExecute(nullptr);
    case KeyCommand::SourceSetup: return m.ActionSourceSetupExecute(nullptr);
    case KeyCommand::VideoCompression: return m.ActionVideoCompressionExecute(nullptr);
    case KeyCommand::VideoOutput: return m.ActionVideoOutputExecute(nullptr);
    case KeyCommand::CopyAddress: return m.ActionHTTPCopyClipboardExecute(nullptr);
    case KeyCommand::RunBrowser: return m.ActionRunBrowserExecute(nullptr);
    case KeyCommand::AlbumBack: return m.ActionBackExecute(nullptr);
    case KeyCommand::AlbumHome: return m.ActionHomeExecute(nullptr);
    case KeyCommand::AlbumRefresh: return m.ActionRefreshExecute(nullptr);
    case KeyCommand::ViewIcon: return setAlbumStyle(f, m.ActionIcon);
    case KeyCommand::ViewList: return setAlbumStyle(f, m.ActionList);
    case KeyCommand::ViewReport: return setAlbumStyle(f, m.ActionReport);
    case KeyCommand::ViewSmallIcon: return setAlbumStyle(f, m.ActionSmallIcon);
    case KeyCommand::ExpandImageOptions: return f.fcImageBtnImageExpandClick(nullptr);
    case KeyCommand::HideImageOptions: return f.fcImageBtnImageHideClick(nullptr);
    case KeyCommand::SlideImage: return m.ActionSlideImageExecute(nullptr);
    case KeyCommand::CopyImage: return m.ActionCopyImageExecute(nullptr);
    case KeyCommand::SaveImage: return m.ActionSaveImageExecute(nullptr);
    case KeyCommand::ToggleImageEffects:
        return toggleAction(m, m.ActionImageEffects, &TDataModule1::ActionImageEffectsExecute);
    case KeyCommand::FirstImage: return m.ActionFirstImageExecute(nullptr);
    case KeyCommand::NextImage: return m.ActionNextImageExecute(nullptr);
    case KeyCommand::PrevImage: return m.ActionPrevImageExecute(nullptr);
    case KeyCommand::LastImage: return m.ActionLastImageExecute(nullptr);
    case KeyCommand::DeleteImage: return m.ActionDeleteImageExecute(nullptr);
    case KeyCommand::IncImage: return m.ActionIncImageExecute(nullptr);
    case KeyCommand::DecImage: return m.ActionDecImageExecute(nullptr);
    case KeyCommand::RealImage: return m.ActionRealImageExecute(nullptr);
    }
}

} // namespace

void TFormGhost::FormKeyDown(QObject *, int &Key, Qt::KeyboardModifiers Shift)
{
    vq::shell::PageState s;
    s.page = fcButtonGroupTitlefcShapeBtnAlbum->Down()   ? vq::shell::Page::Album
             : fcButtonGroupTitlefcShapeBtnImage->Down() ? vq::shell::Page::Image
                                                         : vq::shell::Page::WebCam;
    s.motionEnabled = fcShapeBtnMotion->isEnabled();
    s.movieEnabled = DataModule.ActionMovie->isEnabled();
    s.lastSavedEnabled = DataModule.ActionLastSaved->isEnabled();
    s.videoOptionsEnabled = DataModule.ActionVideoOptions->isEnabled();
    s.httpServerEnabled = DataModule.ActionHTTPServer->isEnabled();
    s.selectedFileExists = s.page == vq::shell::Page::Image && QFileInfo(SelectedPath).isFile();
    s.textInputFocused = vq::shell::KeyFilter::isTextInput(QApplication::focusWidget());
    const vq::shell::KeyInput key{Key, Shift.testFlag(Qt::ShiftModifier), Shift.testFlag(Qt::ControlModifier),
                                  Shift.testFlag(Qt::AltModifier)};
    const KeyCommand command = vq::shell::KeyMap::dispatch(key, s);
    if (command == KeyCommand::None)
        return;
    Key = 0;
    run(*this, command);
}
