#pragma once
// Every keyboard command of the main window, decided in one place and without widgets: a key with
// its modifiers and the state of the window give at most one command.
#include <Qt>

namespace vq::shell {

/// Windows virtual-key codes the map and its users speak (letters are their upper-case code).
namespace vk {
constexpr int Backspace = 8, Tab = 9, Return = 13, Space = 32, End = 35, Home = 36, Left = 37, Up = 38, Right = 39,
              Down = 40, Insert = 45, Delete = 46, Numpad0 = 96, Multiply = 106, Add = 107, Subtract = 109,
              Decimal = 110, Divide = 111, F1 = 112, F8 = 119, F9 = 120, F24 = 135, Oem1 = 186;
constexpr int letter(char upper) { return upper; }
} // namespace vk

struct KeyInput {
    int vk = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

enum class Page { WebCam, Album, Image };

struct PageState {
    Page page = Page::WebCam;
    bool motionEnabled = false;       // fcShapeBtnMotion
    bool movieEnabled = false;        // ActionMovie
    bool lastSavedEnabled = false;    // ActionLastSaved
    bool videoOptionsEnabled = false; // ActionVideoOptions
    bool httpServerEnabled = false;   // ActionHTTPServer
    bool selectedFileExists = false;  // a file under SelectedPath
    bool textInputFocused = false;    // a line edit, spin box, text edit or editable combo
};

enum class KeyCommand {
    None,
    // WebCam page
    ShowWebCam, ShowAlbum, ShowImage, Minimize, ToggleFtp, ToggleHttp, ToggleLocally, ToggleMotion, ExpandOptions,
    HideOptions, VideoWindowSize, ToggleEffects, ToggleMark, CaptureImage, ToggleMovie, ToggleLastSaved, FormatSetup,
    SourceSetup, VideoCompression, VideoOutput, CopyAddress, RunBrowser,
    // Album page
    AlbumBack, AlbumHome, AlbumRefresh, ViewIcon, ViewList, ViewReport, ViewSmallIcon,
    // Image page
    ExpandImageOptions, HideImageOptions, SlideImage, CopyImage, SaveImage, ToggleImageEffects, FirstImage, NextImage,
    PrevImage, LastImage, DeleteImage, IncImage, DecImage, RealImage,
};

class KeyMap {
public:
    /// The command the key runs on the page shown, or None when it passes on to the focused control.
    static KeyCommand dispatch(const KeyInput &key, const PageState &state);
    /// Whether a focused text input keeps the key for itself (typing, editing, clipboard keys).
    static bool textInputKeeps(const KeyInput &key);
    /// The virtual-key code of a Qt key; 0 for the bare modifier keys and keys the map never sees.
    static int virtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
};

} // namespace vq::shell
