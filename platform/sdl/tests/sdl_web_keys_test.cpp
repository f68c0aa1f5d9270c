// The desktop's and the page's key tables side by side: every key the SDL
// table knows must reach the game with the same code from its KeyboardEvent.code
// name in a browser, so both backends steer by the same positions.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "platform/sdl/sdl_keys.h"
#include "platform/web/web_keys.h"

namespace {

struct Pair {
    int scancode;
    const char *name;
};

// The keys whose names do not follow from a run of letters, digits or function keys.
const Pair namedPairs[] = {
    {SDL_SCANCODE_ESCAPE, "Escape"}, {SDL_SCANCODE_MINUS, "Minus"}, {SDL_SCANCODE_EQUALS, "Equal"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"}, {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"}, {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
    {SDL_SCANCODE_RETURN, "Enter"}, {SDL_SCANCODE_LCTRL, "ControlLeft"},
    {SDL_SCANCODE_SEMICOLON, "Semicolon"}, {SDL_SCANCODE_APOSTROPHE, "Quote"},
    {SDL_SCANCODE_GRAVE, "Backquote"}, {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
    {SDL_SCANCODE_BACKSLASH, "Backslash"}, {SDL_SCANCODE_NONUSHASH, "Backslash"},
    {SDL_SCANCODE_COMMA, "Comma"}, {SDL_SCANCODE_PERIOD, "Period"}, {SDL_SCANCODE_SLASH, "Slash"},
    {SDL_SCANCODE_RSHIFT, "ShiftRight"}, {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
    {SDL_SCANCODE_LALT, "AltLeft"}, {SDL_SCANCODE_SPACE, "Space"}, {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
    {SDL_SCANCODE_PAUSE, "Pause"}, {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
    {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"}, {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
    {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"}, {SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"},
    {SDL_SCANCODE_INTERNATIONAL1, "IntlRo"}, {SDL_SCANCODE_INTERNATIONAL2, "KanaMode"},
    {SDL_SCANCODE_INTERNATIONAL3, "IntlYen"}, {SDL_SCANCODE_INTERNATIONAL4, "Convert"},
    {SDL_SCANCODE_INTERNATIONAL5, "NonConvert"},
    {SDL_SCANCODE_KP_ENTER, "NumpadEnter"}, {SDL_SCANCODE_RCTRL, "ControlRight"},
    {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"}, {SDL_SCANCODE_PRINTSCREEN, "PrintScreen"},
    {SDL_SCANCODE_RALT, "AltRight"}, {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
    {SDL_SCANCODE_HOME, "Home"}, {SDL_SCANCODE_UP, "ArrowUp"}, {SDL_SCANCODE_PAGEUP, "PageUp"},
    {SDL_SCANCODE_LEFT, "ArrowLeft"}, {SDL_SCANCODE_RIGHT, "ArrowRight"}, {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_DOWN, "ArrowDown"}, {SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {SDL_SCANCODE_INSERT, "Insert"}, {SDL_SCANCODE_DELETE, "Delete"},
    {SDL_SCANCODE_LGUI, "MetaLeft"}, {SDL_SCANCODE_RGUI, "MetaRight"},
    {SDL_SCANCODE_APPLICATION, "ContextMenu"},
};

// The KeyboardEvent.code name of an SDL scancode, or "" when the pairing lacks it.
std::string webName(int scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return std::string("Key") + char('A' + scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)
        return std::string("Digit") + char(scancode == SDL_SCANCODE_0 ? '0' : '1' + scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return "F" + std::to_string(1 + scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0)
        return std::string("Numpad") + char(scancode == SDL_SCANCODE_KP_0 ? '0' : '1' + scancode - SDL_SCANCODE_KP_1);
    for (const Pair &pair : namedPairs) {
        if (pair.scancode == scancode)
            return pair.name;
    }
    return "";
}

}  // namespace

TEST(SdlWebKeys, EveryDesktopKeyHasTheSameCodeInTheBrowser) {
    int compared = 0;
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; scancode++) {
        int code = sdlScancodeToKeyCode(scancode);
        if (code == 0)
            continue;
        std::string name = webName(scancode);
        ASSERT_FALSE(name.empty()) << "no browser name paired with " << SDL_GetScancodeName((SDL_Scancode)scancode);
        EXPECT_EQ(webKeyCodeFromName(name.c_str()), code) << name;
        compared++;
    }
    // The whole PC keyboard: main block, cursor block, keypad and the Japanese keys.
    EXPECT_GE(compared, 104);
}
