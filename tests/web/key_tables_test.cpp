// The desktop's and the page's key tables side by side: every key the SDL
// table knows must reach the game with the same code from its KeyboardEvent.code
// name in a browser, so both backends steer by the same positions. SDL's
// scancodes are the keyboard's USB usage numbers, and the browser's names are
// defined by the same numbers, so the pairing below is the USB table.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/sdl_keys.h"
#include "platform/web/web_keys.h"

namespace {

struct Pair {
    int usage;
    const char *name;
};

// The keys whose names do not follow from a run of letters, digits or function keys.
const Pair namedPairs[] = {
    {0x28, "Enter"},         {0x29, "Escape"},         {0x2A, "Backspace"},
    {0x2B, "Tab"},           {0x2C, "Space"},          {0x2D, "Minus"},
    {0x2E, "Equal"},         {0x2F, "BracketLeft"},    {0x30, "BracketRight"},
    {0x31, "Backslash"},     {0x32, "Backslash"},  // the ISO keyboard's # key has the ANSI \ key's name
    {0x33, "Semicolon"},     {0x34, "Quote"},          {0x35, "Backquote"},
    {0x36, "Comma"},         {0x37, "Period"},         {0x38, "Slash"},
    {0x39, "CapsLock"},      {0x46, "PrintScreen"},    {0x47, "ScrollLock"},
    {0x48, "Pause"},         {0x49, "Insert"},         {0x4A, "Home"},
    {0x4B, "PageUp"},        {0x4C, "Delete"},         {0x4D, "End"},
    {0x4E, "PageDown"},      {0x4F, "ArrowRight"},     {0x50, "ArrowLeft"},
    {0x51, "ArrowDown"},     {0x52, "ArrowUp"},        {0x53, "NumLock"},
    {0x54, "NumpadDivide"},  {0x55, "NumpadMultiply"}, {0x56, "NumpadSubtract"},
    {0x57, "NumpadAdd"},     {0x58, "NumpadEnter"},    {0x63, "NumpadDecimal"},
    {0x64, "IntlBackslash"}, {0x65, "ContextMenu"},    {0x87, "IntlRo"},
    {0x88, "KanaMode"},      {0x89, "IntlYen"},        {0x8A, "Convert"},
    {0x8B, "NonConvert"},    {0xE0, "ControlLeft"},    {0xE1, "ShiftLeft"},
    {0xE2, "AltLeft"},       {0xE3, "MetaLeft"},       {0xE4, "ControlRight"},
    {0xE5, "ShiftRight"},    {0xE6, "AltRight"},       {0xE7, "MetaRight"},
};

// The browser's name of a USB usage, or "" when the pairing lacks it.
std::string webName(int usage)
{
    if (usage >= 0x04 && usage <= 0x1D)
        return std::string("Key") + char('A' + usage - 0x04);
    if (usage >= 0x1E && usage <= 0x27)
        return std::string("Digit") + char(usage == 0x27 ? '0' : '1' + usage - 0x1E);
    if (usage >= 0x3A && usage <= 0x45)
        return "F" + std::to_string(1 + usage - 0x3A);
    if (usage >= 0x59 && usage <= 0x62)
        return std::string("Numpad") + char(usage == 0x62 ? '0' : '1' + usage - 0x59);
    for (const Pair &pair : namedPairs) {
        if (pair.usage == usage)
            return pair.name;
    }
    return "";
}

}  // namespace

TEST(KeyTables, EveryDesktopKeyHasTheSameCodeInTheBrowser)
{
    int compared = 0;
    for (int usage = 0; usage < 512; usage++) {
        int code = sdlScancodeToKeyCode(usage);
        if (code == 0)
            continue;
        std::string name = webName(usage);
        ASSERT_FALSE(name.empty()) << "no browser name paired with USB usage " << usage;
        EXPECT_EQ(webKeyCodeFromName(name.c_str()), code) << name;
        compared++;
    }
    // The whole PC keyboard: main block, cursor block, keypad and the Japanese keys.
    EXPECT_GE(compared, 104);
}
