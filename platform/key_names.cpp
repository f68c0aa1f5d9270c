// US key labels by 9-bit scan code (PC set 1, extended keys 256 higher), in
// the words SDL uses for them. The headless and web backends, the replay of
// recordings older than key names, and the game's fallback call usKeyName.
#include "platform/key_names.h"

#include <cstdio>

namespace {

// The main block's characters, from code 2 on; a space marks a code without one.
const char MAIN_BLOCK[] = "1234567890-=  QWERTYUIOP[]  ASDFGHJKL;'` \\ZXCVBNM,./";
const int MAIN_BLOCK_FIRST = 2;

struct NamedKey {
    int code;
    const char *name;
};

const NamedKey NAMED_KEYS[] = {
    {1, "Escape"},
    {14, "Backspace"},
    {15, "Tab"},
    {28, "Return"},
    {29, "Left Ctrl"},
    {42, "Left Shift"},
    {54, "Right Shift"},
    {56, "Left Alt"},
    {57, "Space"},
    {58, "CapsLock"},
    {69, "Pause"},
    {59, "F1"},
    {60, "F2"},
    {61, "F3"},
    {62, "F4"},
    {63, "F5"},
    {64, "F6"},
    {65, "F7"},
    {66, "F8"},
    {67, "F9"},
    {68, "F10"},
    {87, "F11"},
    {88, "F12"},
    {256 + 28, "Keypad Enter"},
    {256 + 29, "Right Ctrl"},
    {256 + 56, "Right Alt"},
    {256 + 71, "Home"},
    {256 + 72, "Up"},
    {256 + 73, "PageUp"},
    {256 + 75, "Left"},
    {256 + 77, "Right"},
    {256 + 79, "End"},
    {256 + 80, "Down"},
    {256 + 81, "PageDown"},
    {256 + 82, "Insert"},
    {256 + 83, "Delete"},
};

}  // namespace

bool usKeyName(int code, char *buffer, int size)
{
    if (buffer == nullptr || size < 2)
        return false;
    int index = code - MAIN_BLOCK_FIRST;
    if (index >= 0 && index < int(sizeof MAIN_BLOCK) - 1 && MAIN_BLOCK[index] != ' ') {
        buffer[0] = MAIN_BLOCK[index];
        buffer[1] = '\0';
        return true;
    }
    for (const NamedKey &key : NAMED_KEYS) {
        if (key.code == code) {
            std::snprintf(buffer, size, "%s", key.name);
            return true;
        }
    }
    return false;
}
