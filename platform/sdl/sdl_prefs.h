// The window's own preferences, kept apart from "Orbels.cfg": the scale and
// whether it was fullscreen, in window.conf under the configuration folder.
// The SDL window code reads them before opening the window and writes them back.
#pragma once

struct WindowPrefs {
    int scale;       // 0: choose from the desktop's size
    int fullscreen;  // 0 or 1
};

const int PREFS_MAX_SCALE = 16;

// Fills prefs from the file; false (and prefs untouched) when the file is
// missing, unreadable or malformed.
bool loadWindowPrefs(WindowPrefs *prefs);
// Writes the file through a temporary and a rename, so a crash never leaves half a file.
bool saveWindowPrefs(const WindowPrefs *prefs);

// The same against an explicit file path, for the tests.
bool loadWindowPrefsFrom(const char *path, WindowPrefs *prefs);
bool saveWindowPrefsTo(const char *path, const WindowPrefs *prefs);
