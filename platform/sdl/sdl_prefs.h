// The window's own preferences, kept apart from "Orbels.cfg": the window's
// size and whether it was fullscreen, in window.conf under the configuration folder.
// The SDL window code reads them before opening the window and writes them back.
#pragma once

struct WindowPrefs {
    // Earlier versions wrote the whole scale they chose themselves; read and
    // written back, never used to size the window.
    int scale;
    int fullscreen;  // 0 or 1
    // The size the player gave the window, in the desktop's units; 0: the
    // largest the work area allows.
    int width = 0;
    int height = 0;
};

const int PREFS_MAX_SCALE = 16;
const int PREFS_MAX_SIZE = 32767;

// Fills prefs from the file; false (and prefs untouched) when the file is
// missing, unreadable or malformed.
bool loadWindowPrefs(WindowPrefs *prefs);
// Writes the file through a temporary and a rename, so a crash never leaves half a file.
bool saveWindowPrefs(const WindowPrefs *prefs);
// Writes over the file only what changed from `before` (what was read, or
// last written) to `now`, since a second copy of the game may have saved
// another choice meanwhile: its size kept when this one only went fullscreen.
// A missing or malformed file gets `now` whole.
bool saveChangedWindowPrefs(const WindowPrefs *before, const WindowPrefs *now);

// The same against an explicit file path, for the tests.
bool loadWindowPrefsFrom(const char *path, WindowPrefs *prefs);
bool saveWindowPrefsTo(const char *path, const WindowPrefs *prefs);
bool saveChangedWindowPrefsTo(const char *path, const WindowPrefs *before, const WindowPrefs *now);
