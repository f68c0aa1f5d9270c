// The table from KeyboardEvent.code names (USB positions, as SDL's scancodes
// are) to PC set-1 scan codes, the codes the game's key table and clusters are
// written in, and the keys the page keeps from the browser. Used by web_platform.
#include "platform/web/web_keys.h"

#include <cstring>

namespace {

struct KeyName {
    const char *name;
    int code;
};

// Extended keys (cursor block, right Ctrl and Alt, keypad Enter and /) are 256
// above their base code; NumLock is the extended twin of Pause's 69. The
// names follow the physical position, so "KeyQ" is the key right of Tab on
// every layout, as SDL's scancodes are on the desktop.
const KeyName keyNames[] = {
    {"Escape", 1},
    {"Digit1", 2},
    {"Digit2", 3},
    {"Digit3", 4},
    {"Digit4", 5},
    {"Digit5", 6},
    {"Digit6", 7},
    {"Digit7", 8},
    {"Digit8", 9},
    {"Digit9", 10},
    {"Digit0", 11},
    {"Minus", 12},
    {"Equal", 13},
    {"Backspace", 14},
    {"Tab", 15},
    {"KeyQ", 16},
    {"KeyW", 17},
    {"KeyE", 18},
    {"KeyR", 19},
    {"KeyT", 20},
    {"KeyY", 21},
    {"KeyU", 22},
    {"KeyI", 23},
    {"KeyO", 24},
    {"KeyP", 25},
    {"BracketLeft", 26},
    {"BracketRight", 27},
    {"Enter", 28},
    {"ControlLeft", 29},
    {"KeyA", 30},
    {"KeyS", 31},
    {"KeyD", 32},
    {"KeyF", 33},
    {"KeyG", 34},
    {"KeyH", 35},
    {"KeyJ", 36},
    {"KeyK", 37},
    {"KeyL", 38},
    {"Semicolon", 39},
    {"Quote", 40},
    {"Backquote", 41},
    {"ShiftLeft", 42},
    {"Backslash", 43},
    {"KeyZ", 44},
    {"KeyX", 45},
    {"KeyC", 46},
    {"KeyV", 47},
    {"KeyB", 48},
    {"KeyN", 49},
    {"KeyM", 50},
    {"Comma", 51},
    {"Period", 52},
    {"Slash", 53},
    {"ShiftRight", 54},
    {"NumpadMultiply", 55},
    {"AltLeft", 56},
    {"Space", 57},
    {"CapsLock", 58},
    {"F1", 59},
    {"F2", 60},
    {"F3", 61},
    {"F4", 62},
    {"F5", 63},
    {"F6", 64},
    {"F7", 65},
    {"F8", 66},
    {"F9", 67},
    {"F10", 68},
    {"Pause", 69},
    {"ScrollLock", 70},
    {"Numpad7", 71},
    {"Numpad8", 72},
    {"Numpad9", 73},
    {"NumpadSubtract", 74},
    {"Numpad4", 75},
    {"Numpad5", 76},
    {"Numpad6", 77},
    {"NumpadAdd", 78},
    {"Numpad1", 79},
    {"Numpad2", 80},
    {"Numpad3", 81},
    {"Numpad0", 82},
    {"NumpadDecimal", 83},
    {"IntlBackslash", 86},
    {"F11", 87},
    {"F12", 88},
    {"KanaMode", 112},
    {"IntlRo", 115},
    {"Convert", 121},
    {"NonConvert", 123},
    {"IntlYen", 125},
    {"NumpadEnter", 256 + 28},
    {"ControlRight", 256 + 29},
    {"NumpadDivide", 256 + 53},
    {"PrintScreen", 256 + 55},
    {"AltRight", 256 + 56},
    {"NumLock", 256 + 69},
    {"Home", 256 + 71},
    {"ArrowUp", 256 + 72},
    {"PageUp", 256 + 73},
    {"ArrowLeft", 256 + 75},
    {"ArrowRight", 256 + 77},
    {"End", 256 + 79},
    {"ArrowDown", 256 + 80},
    {"PageDown", 256 + 81},
    {"Insert", 256 + 82},
    {"Delete", 256 + 83},
    {"MetaLeft", 256 + 91},
    {"MetaRight", 256 + 92},
    {"ContextMenu", 256 + 93},
    // Older browsers' names for the same positions.
    {"OSLeft", 256 + 91},
    {"OSRight", 256 + 92},
};

enum {
    KEY_S = 31,
    KEY_X = 45,
    KEY_LCTRL = 29,
    KEY_LSHIFT = 42,
    KEY_RSHIFT = 54,
    KEY_F1 = 59,
    KEY_F10 = 68,
    KEY_F11 = 87,
    KEY_F12 = 88,
    KEY_RCTRL = 256 + 29,
    KEY_NUMLOCK = 256 + 69,
    KEY_LMETA = 256 + 91,
    KEY_RMETA = 256 + 92,
    KEY_MENU = 256 + 93,
};

bool isFunctionKey(int code)
{
    return (code >= KEY_F1 && code <= KEY_F10) || code == KEY_F11 || code == KEY_F12;
}

// Scrolling keys: the cursor block, Home, End, the page keys and Space.
bool isNavigationKey(int code)
{
    switch (code) {
    case 57:
    case 256 + 71:
    case 256 + 72:
    case 256 + 73:
    case 256 + 75:
    case 256 + 77:
    case 256 + 79:
    case 256 + 80:
    case 256 + 81:
        return true;
    default:
        return false;
    }
}

}  // namespace

int webKeyCodeFromName(const char *code)
{
    if (code == nullptr)
        return 0;
    for (const KeyName &key : keyNames) {
        if (std::strcmp(key.name, code) == 0)
            return key.code;
    }
    return 0;
}

const char *webKeyNameOfCode(int keyCode)
{
    if (keyCode <= 0)
        return nullptr;
    for (const KeyName &key : keyNames) {
        if (key.code == keyCode)
            return key.name;
    }
    return nullptr;
}

bool webKeyKeptFromPage(int keyCode, bool ctrl, bool alt, bool meta)
{
    if (keyCode <= 0 || meta || keyCode == KEY_LMETA || keyCode == KEY_RMETA || keyCode == KEY_MENU)
        return false;
    // Alt+Enter switches fullscreen, as on the desktop; other Alt keys are the browser's.
    if (alt)
        return keyCode == 28 || keyCode == 256 + 28;
    if (ctrl) {
        // The game's Ctrl hotkeys: sound, cursor, iconify; the Ctrl keys themselves
        // and Shift (a player may hold either); and scrolling.
        return keyCode == KEY_S || keyCode == KEY_X || keyCode == KEY_F12 || keyCode == KEY_LCTRL ||
               keyCode == KEY_RCTRL || keyCode == KEY_LSHIFT || keyCode == KEY_RSHIFT || isNavigationKey(keyCode);
    }
    if (isFunctionKey(keyCode) || keyCode == KEY_NUMLOCK)
        return false;
    return true;
}
