// Where the game's own files live on a Linux desktop: the per-user configuration
// folder and the place of "Orbels.cfg". Used by the settings file and the SDL
// window preferences.
#pragma once

const int PATH_CAPACITY = 4096;

// $XDG_CONFIG_HOME/orbels, or ~/.config/orbels when the variable is unset, empty
// or not an absolute path. False when neither it nor $HOME gives a folder.
bool configDirectory(char *out, int capacity);

// Creates the folder and any missing parents; true when it exists afterwards.
bool makeDirectories(const char *path);

// "Orbels.cfg" in the current directory when that is writable, otherwise in the
// configuration folder (created when `forWriting`).
bool settingsFilePath(const char *name, bool forWriting, char *out, int capacity);
bool settingsFilePathIn(const char *name, bool currentWritable, const char *configDir,
                        bool forWriting, char *out, int capacity);
