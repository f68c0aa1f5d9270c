// The web backend's table of platform routines: the canvas, the page's events
// as the game's messages, the clock and waits that let the page run, the
// cursor with pointer lock, gamepads and the 24 voices on Web Audio. The web
// program's main points `platform` at it.
#pragma once

#include "platform/platform.h"

extern const PlatformApi webPlatform;

// Files kept in the browser's local storage between visits: put back into the
// page's file system before the game reads it (false when the browser has none
// stored or keeps none); read as bytes, how many are stored in all or -1 when
// none are; stored as bytes, false when the browser refused them.
bool webRestoreStoredFile(const char *path);
int webStoredFileBytes(const char *path, unsigned char *out, int capacity);
bool webStoreFileBytes(const char *path, const unsigned char *bytes, int length);
