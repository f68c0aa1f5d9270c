// Where the game's own files live on a Linux desktop: the per-user configuration
// folder and the places of "Orbels.cfg". Used by the settings file, the replay
// layer, the SDL window preferences and the programs' mains.
#pragma once

const int PATH_CAPACITY = 4096;

// $XDG_CONFIG_HOME/orbels, or ~/.config/orbels when the variable is unset, empty
// or not an absolute path. False when neither it nor $HOME gives a folder.
bool configDirectory(char *out, int capacity);

// Creates the folder and any missing parents; true when it exists afterwards.
bool makeDirectories(const char *path);

// The settings file's name and its places. A current directory holding an
// Orbels.cfg keeps it there (a portable set-up); otherwise the configuration
// folder holds it, never the home folder itself.
extern const char SETTINGS_FILE_NAME[];

// Set by a replay and by orbels-sim --dir: the current directory is then the
// only place the settings are read from and written to.
extern bool settingsInCurrentDirectoryOnly;

// The Orbels.cfg in the configuration folder; the folder is made when `create`.
bool settingsConfigPath(bool create, char *out, int capacity);

// The Orbels.cfg to read. The current directory's when it holds one, except
// when that one cannot be written and the configuration folder holds a save:
// the game's last save went there instead. *inCurrent tells which it is.
bool settingsReadPath(char *out, int capacity, bool *inCurrent);
