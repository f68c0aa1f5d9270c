// The labels the keyboard layout gives the game's keys, in SDL's words: the
// SDL backend's keyName calls this with SDL's own layout table, the key tests
// with a fake one. Apart from the scancode table, which needs no SDL library.
#include <SDL_keyboard.h>

#include <cstdio>

#include "platform/sdl/sdl_keys.h"

bool sdlKeyLabel(int code, char *buffer, int size, int (*keyFromScancode)(int scancode))
{
    if (buffer == nullptr || size < 1)
        return false;
    buffer[0] = '\0';
    int scancode = sdlKeyCodeToScancode(code);
    if (scancode == 0)
        return false;
    SDL_Keycode key = keyFromScancode(scancode);
    if (key == SDLK_UNKNOWN)
        return false;
    const char *name = SDL_GetKeyName(key);
    if (name == nullptr || name[0] == '\0')
        return false;
    std::snprintf(buffer, size_t(size), "%s", name);
    return true;
}
