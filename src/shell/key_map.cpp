#include "shell/key_map.h"


namespace vq::shell {

namespace {

// What a row asks of the modifiers: any set, Shift in it, Ctrl in it, Alt in it, or Ctrl and Alt.
enum class Mods { Any, Shift, Ctrl, Alt, CtrlAlt };

// A row may need one of the window's states to be on.
enum class Needs { Nothing, Motion, Movie, LastSaved, VideoOptions, HttpServer };

struct Row {
    int vk;
    Mods mods;
    Needs needs;
    KeyCommand command;
};

using C = KeyCommand;
constexpr int L(char c) { return vk::letter(c); }

// The blocks run in their table order and the first row that matches acts, so Ctrl+Shift+W
// switches the page and leaves the watermark alone.
constexpr Row kWebCam[] = {
    {L('W'), Mods::Shift, Needs::Nothing, C::ShowWebCam},
    {L('A'), Mods::Shift, Needs::Nothing, C::ShowAlbum},
    {L('I'), Mods::Shift, Needs::Nothing, C::ShowImage},
    {L('M'), Mods::Shift, Needs::Nothing, C::Minimize},
    {L('F'), Mods::Ctrl, Needs::Nothing, C::ToggleFtp},
    {L('H'), Mods::Ctrl, Needs::Nothing, C::ToggleHttp},
    {L('P'), Mods::Ctrl, Needs::Nothing, C::ToggleLocally},
    {L('D'), Mods::Ctrl, Needs::Motion, C::ToggleMotion},
    {vk::F9, Mods::Any, Needs::Nothing, C::ExpandOptions},
    {vk::F8, Mods::Any, Needs::Nothing, C::HideOptions},
    {L('S'), Mods::Ctrl, Needs::Nothing, C::VideoWindowSize},
    {L('E'), Mods::Ctrl, Needs::Nothing, C::ToggleEffects},
    {L('W'), Mods::Ctrl, Needs::Nothing, C::ToggleMark},
    {L('I'), Mods::Ctrl, Needs::Nothing, C::CaptureImage},
    {L('M'), Mods::Ctrl, Needs::Movie, C::ToggleMovie},
    {L('L'), Mods::Ctrl, Needs::LastSaved, C::ToggleLastSaved},
    {L('T'), Mods::Ctrl, Needs::VideoOptions, C::FormatSetup},
    {L('V'), Mods::Ctrl, Needs::VideoOptions, C::SourceSetup},
    {L('R'), Mods::Ctrl, Needs::VideoOptions, C::VideoCompression},
    {L('O'), Mods::Ctrl, Needs::VideoOptions, C::VideoOutput},
    {L('C'), Mods::Ctrl, Needs::HttpServer, C::CopyAddress},
    {L('B'), Mods::Ctrl, Needs::HttpServer, C::RunBrowser},
};

// Every album row needs Ctrl+Alt, as the hints say: a plain letter belongs to the list and the
// folder combo.
constexpr Row kAlbum[] = {
    {L('B'), Mods::CtrlAlt, Needs::Nothing, C::AlbumBack},
    {L('H'), Mods::CtrlAlt, Needs::Nothing, C::AlbumHome},
    {L('R'), Mods::CtrlAlt, Needs::Nothing, C::AlbumRefresh},
    {L('C'), Mods::CtrlAlt, Needs::Nothing, C::ViewIcon},
    {L('L'), Mods::CtrlAlt, Needs::Nothing, C::ViewList},
    {L('P'), Mods::CtrlAlt, Needs::Nothing, C::ViewReport},
    {L('S'), Mods::CtrlAlt, Needs::Nothing, C::ViewSmallIcon},
};

constexpr Row kImage[] = {
    {vk::F9, Mods::Any, Needs::Nothing, C::ExpandImageOptions},
    {vk::F8, Mods::Any, Needs::Nothing, C::HideImageOptions},
    {L('S'), Mods::Alt, Needs::Nothing, C::SlideImage},
    {L('C'), Mods::Alt, Needs::Nothing, C::CopyImage},
    {L('I'), Mods::Alt, Needs::Nothing, C::SaveImage},
    {L('E'), Mods::Alt, Needs::Nothing, C::ToggleImageEffects},
    {vk::Home, Mods::Any, Needs::Nothing, C::FirstImage},
    {vk::Right, Mods::Any, Needs::Nothing, C::NextImage},
    {vk::Left, Mods::Any, Needs::Nothing, C::PrevImage},
    {vk::End, Mods::Any, Needs::Nothing, C::LastImage},
    {vk::Delete, Mods::Any, Needs::Nothing, C::DeleteImage},
    {vk::Add, Mods::Any, Needs::Nothing, C::IncImage},
    {vk::Subtract, Mods::Any, Needs::Nothing, C::DecImage},
    {vk::Divide, Mods::Any, Needs::Nothing, C::RealImage},
};

bool modsMatch(Mods mods, const KeyInput &key)
{
    switch (mods) {
    case Mods::Any: return true;
    case Mods::Shift: return key.shift;
    case Mods::Ctrl: return key.ctrl;
    case Mods::Alt: return key.alt;
    case Mods::CtrlAlt: return key.ctrl && key.alt;
    }
    return false;
}

bool needsMet(Needs needs, const PageState &s)
{
    switch (needs) {
    case Needs::Nothing: return true;
    case Needs::Motion: return s.motionEnabled;
    case Needs::Movie: return s.movieEnabled;
    case Needs::LastSaved: return s.lastSavedEnabled;
    case Needs::VideoOptions: return s.videoOptionsEnabled;
    case Needs::HttpServer: return s.httpServerEnabled;
    }
    return false;
}

template <std::size_t N>
KeyCommand firstMatch(const Row (&rows)[N], const KeyInput &key, const PageState &state)
{
    for (const Row &row : rows)
        if (row.vk == key.vk && modsMatch(row.mods, key) && needsMet(row.needs, state))
            return row.command;
    return KeyCommand::None;
}

bool isFunctionKey(int code) { return code >= vk::F1 && code <= vk::F24; }

bool isEditingKey(int code)
{
    return code == vk::Left || code == vk::Right || code == vk::Home || code == vk::End || code == vk::Delete ||
           code == vk::Backspace;
}

bool isPrintable(int code)
{
    return code == vk::Space || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
           (code >= vk::Numpad0 && code <= vk::Divide) || code >= vk::Oem1;
}

} // namespace

bool KeyMap::textInputKeeps(const KeyInput &key)
{
    if (isFunctionKey(key.vk) || (key.ctrl && (key.alt || key.shift)))
        return false;
    if (isEditingKey(key.vk))
        return !key.alt;
    if (key.ctrl) {
        const int c = key.vk;
        return c == 'C' || c == 'X' || c == 'V' || c == 'A' || c == 'Z';
    }
    return !key.alt && isPrintable(key.vk);
}

KeyCommand KeyMap::dispatch(const KeyInput &key, const PageState &state)
{
    if (key.vk == 0 || (state.textInputFocused && textInputKeeps(key)))
        return KeyCommand::None;
    switch (state.page) {
    case Page::WebCam: return firstMatch(kWebCam, key, state);
    case Page::Album: return firstMatch(kAlbum, key, state);
    case Page::Image: return state.selectedFileExists ? firstMatch(kImage, key, state) : KeyCommand::None;
    }
    return KeyCommand::None;
}

int KeyMap::virtualKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return vk::Numpad0 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk: return vk::Multiply;
        case Qt::Key_Plus: return vk::Add;
        case Qt::Key_Minus: return vk::Subtract;
        case Qt::Key_Period:
        case Qt::Key_Comma: return vk::Decimal;
        case Qt::Key_Slash: return vk::Divide;
        default: break; // keypad navigation keys below, as their main-block twins
        }
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        qtKey == Qt::Key_Space)
        return qtKey; // the same codes as the virtual keys
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return vk::Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    default: break;
    }
    // Any other character key (punctuation, shifted digits, accented letters) counts as a
    // printable key; the map has no row for it.
    if ((qtKey > Qt::Key_Space && qtKey <= Qt::Key_ydiaeresis))
        return vk::Oem1;
    return 0;
}

} // namespace vq::shell
