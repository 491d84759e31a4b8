#include "shell/key_map.h"

#include <gtest/gtest.h>

using namespace vq::shell;
using C = KeyCommand;

namespace {

// Keys written the way users name them: "Ctrl+Alt+B", "Shift+W", "F8", "Alt+E".
KeyInput key(const char *text)
{
    KeyInput k;
    std::string s(text);
    for (;;) {
        if (s.rfind("Ctrl+", 0) == 0) { k.ctrl = true; s.erase(0, 5); }
        else if (s.rfind("Shift+", 0) == 0) { k.shift = true; s.erase(0, 6); }
        else if (s.rfind("Alt+", 0) == 0) { k.alt = true; s.erase(0, 4); }
        else break;
    }
    const std::pair<const char *, int> named[] = {
        {"F8", vk::F8}, {"F9", vk::F9}, {"F1", vk::F1}, {"Home", vk::Home}, {"End", vk::End}, {"Left", vk::Left},
        {"Right", vk::Right}, {"Delete", vk::Delete}, {"Backspace", vk::Backspace}, {"Num+", vk::Add},
        {"Num-", vk::Subtract}, {"Num/", vk::Divide}, {"Space", vk::Space}, {"Comma", vk::Oem1}};
    for (const auto &[name, code] : named)
        if (s == name)
            k.vk = code;
    if (k.vk == 0 && s.size() == 1)
        k.vk = s[0];
    return k;
}

// Every state on: only the page and the modifiers decide.
PageState on(Page page)
{
    PageState s;
    s.page = page;
    s.motionEnabled = s.movieEnabled = s.lastSavedEnabled = s.videoOptionsEnabled = s.httpServerEnabled = true;
    s.selectedFileExists = true;
    return s;
}

struct Case {
    const char *key;
    C command;
};

void expectRows(Page page, std::initializer_list<Case> rows)
{
    for (const Case &c : rows)
        EXPECT_EQ(KeyMap::dispatch(key(c.key), on(page)), c.command) << c.key;
}

} // namespace

TEST(KeyMapRows, EveryRowOfTheWebCamBlock)
{
    expectRows(Page::WebCam,
               {{"Shift+W", C::ShowWebCam}, {"Shift+A", C::ShowAlbum}, {"Shift+I", C::ShowImage},
                {"Shift+M", C::Minimize}, {"Ctrl+F", C::ToggleFtp}, {"Ctrl+H", C::ToggleHttp},
                {"Ctrl+P", C::ToggleLocally}, {"Ctrl+D", C::ToggleMotion}, {"F9", C::ExpandOptions},
                {"F8", C::HideOptions}, {"Ctrl+S", C::VideoWindowSize}, {"Ctrl+E", C::ToggleEffects},
                {"Ctrl+W", C::ToggleMark}, {"Ctrl+I", C::CaptureImage}, {"Ctrl+M", C::ToggleMovie},
                {"Ctrl+L", C::ToggleLastSaved}, {"Ctrl+T", C::FormatSetup}, {"Ctrl+V", C::SourceSetup},
                {"Ctrl+R", C::VideoCompression}, {"Ctrl+O", C::VideoOutput}, {"Ctrl+C", C::CopyAddress},
                {"Ctrl+B", C::RunBrowser}});
}

TEST(KeyMapRows, EveryRowOfTheAlbumBlockNeedsCtrlAlt)
{
    expectRows(Page::Album, {{"Ctrl+Alt+B", C::AlbumBack}, {"Ctrl+Alt+H", C::AlbumHome}, {"Ctrl+Alt+R", C::AlbumRefresh},
                             {"Ctrl+Alt+C", C::ViewIcon}, {"Ctrl+Alt+L", C::ViewList}, {"Ctrl+Alt+P", C::ViewReport},
                             {"Ctrl+Alt+S", C::ViewSmallIcon}});
    // The plain letters and the halves of the combination belong to the list and the folder combo.
    expectRows(Page::Album, {{"B", C::None}, {"H", C::None}, {"R", C::None}, {"C", C::None}, {"L", C::None},
                             {"P", C::None}, {"S", C::None}, {"Ctrl+H", C::None}, {"Alt+H", C::None},
                             {"Ctrl+B", C::None}, {"Delete", C::None}, {"F8", C::None}, {"F9", C::None}});
}

TEST(KeyMapRows, EveryRowOfTheImageBlock)
{
    expectRows(Page::Image,
               {{"F9", C::ExpandImageOptions}, {"F8", C::HideImageOptions}, {"Alt+S", C::SlideImage},
                {"Alt+C", C::CopyImage}, {"Alt+I", C::SaveImage}, {"Alt+E", C::ToggleImageEffects},
                {"Home", C::FirstImage}, {"Right", C::NextImage}, {"Left", C::PrevImage}, {"End", C::LastImage},
                {"Delete", C::DeleteImage}, {"Num+", C::IncImage}, {"Num-", C::DecImage}, {"Num/", C::RealImage}});
    // Without a selected file the block ends before its first row.
    PageState noFile = on(Page::Image);
    noFile.selectedFileExists = false;
    for (const char *k : {"F9", "F8", "Alt+S", "Home", "Delete", "Num+"})
        EXPECT_EQ(KeyMap::dispatch(key(k), noFile), C::None) << k;
}

TEST(KeyMapRows, OrderAndModifierRules)
{
    expectRows(Page::WebCam,
               {// the first matching row acts alone
                {"Ctrl+Shift+W", C::ShowWebCam}, {"Ctrl+Shift+I", C::ShowImage}, {"Ctrl+Shift+M", C::Minimize},
                // a row's modifier may come with others
                {"Ctrl+Alt+F", C::ToggleFtp}, {"Alt+Shift+A", C::ShowAlbum},
                // F8 and F9 act with any modifiers
                {"Ctrl+F8", C::HideOptions}, {"Shift+Alt+F9", C::ExpandOptions},
                // a letter without its modifier does nothing
                {"W", C::None}, {"Alt+W", C::None}, {"I", C::None}, {"F", C::None}, {"F1", C::None}});
    // Page switching and minimising work from the WebCam page only.
    for (Page page : {Page::Album, Page::Image})
        for (const char *k : {"Shift+W", "Shift+A", "Shift+I", "Shift+M", "Ctrl+W", "Ctrl+E"})
            EXPECT_EQ(KeyMap::dispatch(key(k), on(page)), C::None) << k;
    expectRows(Page::Image, {{"Ctrl+Delete", C::DeleteImage}, {"Shift+Home", C::FirstImage}, {"S", C::None},
                             {"Ctrl+S", C::None}, {"Comma", C::None}});
}

TEST(KeyMapRows, DisabledActionsLetTheirKeysPass)
{
    PageState s = on(Page::WebCam);
    s.motionEnabled = s.movieEnabled = s.lastSavedEnabled = s.videoOptionsEnabled = s.httpServerEnabled = false;
    for (const char *k : {"Ctrl+D", "Ctrl+M", "Ctrl+L", "Ctrl+T", "Ctrl+V", "Ctrl+R", "Ctrl+O", "Ctrl+C", "Ctrl+B"})
        EXPECT_EQ(KeyMap::dispatch(key(k), s), C::None) << k;
    // The rows without a condition act all the same.
    EXPECT_EQ(KeyMap::dispatch(key("Ctrl+I"), s), C::CaptureImage);
    EXPECT_EQ(KeyMap::dispatch(key("Ctrl+S"), s), C::VideoWindowSize);
}

// A focused line edit, spin box or editable combo keeps the keys it types and edits with.
TEST(KeyMapRows, FocusedTextInputKeepsItsKeys)
{
    struct FocusCase {
        Page page;
        const char *key;
        C command;
    };
    const FocusCase cases[] = {
        // typed characters, with or without Shift
        {Page::WebCam, "Shift+A", C::None}, {Page::WebCam, "Shift+W", C::None}, {Page::WebCam, "Shift+M", C::None},
        {Page::Image, "Num+", C::None}, {Page::Image, "Num-", C::None}, {Page::Image, "Num/", C::None},
        // editing and movement keys, also with Shift or Ctrl
        {Page::Image, "Left", C::None}, {Page::Image, "Right", C::None}, {Page::Image, "Home", C::None},
        {Page::Image, "End", C::None}, {Page::Image, "Delete", C::None}, {Page::Image, "Shift+End", C::None},
        {Page::Image, "Ctrl+Left", C::None},
        // the clipboard and undo keys
        {Page::WebCam, "Ctrl+C", C::None}, {Page::WebCam, "Ctrl+V", C::None},
        // function keys still act
        {Page::WebCam, "F8", C::HideOptions}, {Page::WebCam, "F9", C::ExpandOptions},
        {Page::Image, "F8", C::HideImageOptions}, {Page::Image, "Shift+F9", C::ExpandImageOptions},
        // Ctrl with another letter, Alt, Ctrl+Alt and Ctrl+Shift still act
        {Page::WebCam, "Ctrl+E", C::ToggleEffects}, {Page::WebCam, "Ctrl+W", C::ToggleMark},
        {Page::WebCam, "Ctrl+Shift+A", C::ShowAlbum}, {Page::WebCam, "Ctrl+Shift+C", C::CopyAddress},
        {Page::Album, "Ctrl+Alt+H", C::AlbumHome}, {Page::Image, "Alt+E", C::ToggleImageEffects},
        {Page::Image, "Ctrl+Shift+Delete", C::DeleteImage}, {Page::Image, "Alt+Left", C::PrevImage},
    };
    for (const FocusCase &c : cases) {
        PageState s = on(c.page);
        s.textInputFocused = true;
        EXPECT_EQ(KeyMap::dispatch(key(c.key), s), c.command) << c.key;
    }
    for (const char *k : {"A", "Shift+A", "Space", "Comma", "Backspace", "Delete", "Ctrl+X", "Ctrl+A", "Ctrl+Z"})
        EXPECT_TRUE(KeyMap::textInputKeeps(key(k))) << k;
    for (const char *k : {"F1", "F8", "Ctrl+E", "Alt+A", "Ctrl+Alt+Z", "Ctrl+Shift+V"})
        EXPECT_FALSE(KeyMap::textInputKeeps(key(k))) << k;
}

TEST(KeyMapRows, QtKeysBecomeVirtualKeys)
{
    const struct {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        int vk;
    } cases[] = {
        {Qt::Key_W, Qt::ShiftModifier, 'W'},        {Qt::Key_F8, Qt::NoModifier, vk::F8},
        {Qt::Key_F9, Qt::ControlModifier, vk::F9},  {Qt::Key_Home, Qt::NoModifier, vk::Home},
        {Qt::Key_Delete, Qt::NoModifier, vk::Delete}, {Qt::Key_Plus, Qt::KeypadModifier, vk::Add},
        {Qt::Key_Minus, Qt::KeypadModifier, vk::Subtract}, {Qt::Key_Slash, Qt::KeypadModifier, vk::Divide},
        {Qt::Key_7, Qt::KeypadModifier, vk::Numpad0 + 7}, {Qt::Key_Left, Qt::KeypadModifier, vk::Left},
        // the main block's plus and slash are other keys than the keypad's
        {Qt::Key_Plus, Qt::NoModifier, vk::Oem1},   {Qt::Key_Slash, Qt::NoModifier, vk::Oem1},
        {Qt::Key_Exclam, Qt::ShiftModifier, vk::Oem1}, {Qt::Key_Adiaeresis, Qt::NoModifier, vk::Oem1},
        // bare modifiers never act
        {Qt::Key_Shift, Qt::ShiftModifier, 0},      {Qt::Key_Control, Qt::ControlModifier, 0},
        {Qt::Key_Alt, Qt::AltModifier, 0},          {Qt::Key_Meta, Qt::MetaModifier, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyMap::virtualKey(c.qtKey, c.modifiers), c.vk) << std::hex << c.qtKey;
}
