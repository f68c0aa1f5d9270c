// Where the game's own files live on a Linux desktop: the per-user configuration
// folder and the places of "Orbels.cfg". Used by the settings file, the replay
// layer, the SDL window preferences and pad mappings, and the programs' mains.
#pragma once

const int PATH_CAPACITY = 4096;

// $XDG_CONFIG_HOME/orbels, or ~/.config/orbels when the variable is unset, empty
// or not an absolute path. False when neither it nor $HOME gives a folder.
bool configDirectory(char *out, int capacity);

// Creates the folder and any missing parents; true when it exists afterwards.
bool makeDirectories(const char *path);

// The settings file's name, size and places. A current directory holding an
// Orbels.cfg keeps it there (a portable set-up); otherwise the configuration
// folder holds it, never the home folder itself.
extern const char SETTINGS_FILE_NAME[];
const int SETTINGS_FILE_SIZE = 14;

// Set by a replay, by orbels-sim --dir and by the web page: the current directory is then the
// only place the settings are read from and written to.
extern bool settingsInCurrentDirectoryOnly;

// The Orbels.cfg in the configuration folder; the folder is made when `create`.
bool settingsConfigPath(bool create, char *out, int capacity);

// The Orbels.cfg to read. The current directory's when it holds one, except
// when that one cannot be written and the configuration folder holds a save:
// the game's last save went there instead. A link there that leads elsewhere
// (below) counts as no file; with nowhere else to go, there is no place at
// all (false). *inCurrent tells which it is.
bool settingsReadPath(char *out, int capacity, bool *inCurrent);

// The current directory is not the player's own ground as the configuration
// folder is: an unpacked archive or a cloned repository may bring an
// Orbels.cfg there that links to any of the player's files. True for a link
// that does not lead to what this game writes, a regular file of exactly
// SETTINGS_FILE_SIZE bytes (a player's own link to a shared file of
// settings): such a link is neither read nor written.
bool settingsLinkLeadsElsewhere(const char *path);
