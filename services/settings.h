// The player's choices and their 14-byte file "Orbels.cfg": read once at
// start-up, written at every exit. Values outside their ranges never load.
#pragma once

#include <cstddef>

#include "platform/paths.h"

const int SETTINGS_VERSION = 6;
// The file's name and size, SETTINGS_FILE_NAME and SETTINGS_FILE_SIZE, and
// its places are in platform/paths.h.

extern int playerCount;
extern int controls[5];
extern int gameMode;    // 0 deathmatch, 1 cooperative
extern int difficulty;  // 0 very hard .. 4 very easy
extern int soundOn;
extern int startLevel;
extern int cursorVisible;
extern int spareByte;
extern int background;  // 0 plain, 1 stars, 2 waves
extern int maxLevel;

void loadSettings();
// Writes the fields changed since loadSettings (or the last save) over what
// the file holds now, so another copy of the game keeps what it saved.
void saveSettings();

// Every field back to its default, as at program start (maxLevel too).
void setDefaultSettings();
// Takes the fields from a file's bytes: all or nothing on a short or too old
// file (false, fields untouched); a byte outside its field's range gives that
// field its default. Bytes after the fourteenth are ignored.
bool parseSettings(const unsigned char *bytes, size_t length);
// The file form of the current fields, byte 0 being SETTINGS_VERSION.
void buildSettingsBytes(unsigned char bytes[SETTINGS_FILE_SIZE]);
// Two copies of the game may be open at once, each saving its settings: the
// fields changed from `started` to `now` go over `stored`, what the other may
// have saved since, and the rest of it is kept. A stored file the game would
// not read (`storedLength` bytes, not the file's size, or another version) is
// replaced by `now` whole. The desktop's save and the page's storage use it.
void mergeChangedSettings(unsigned char stored[SETTINGS_FILE_SIZE], size_t storedLength,
                          const unsigned char started[SETTINGS_FILE_SIZE], const unsigned char now[SETTINGS_FILE_SIZE]);
