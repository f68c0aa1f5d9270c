// Where the game's files live on a Linux desktop: the per-user configuration
// folder, the folder of the running program, and the search for data files.
// Used by the settings file, the sound loader and the SDL window preferences.
#pragma once

const int PATH_CAPACITY = 4096;

// $XDG_CONFIG_HOME/orbels, or ~/.config/orbels when the variable is unset, empty
// or not an absolute path. False when neither it nor $HOME gives a folder.
bool configDirectory(char *out, int capacity);

// Creates the folder and any missing parents; true when it exists afterwards.
bool makeDirectories(const char *path);

// The folder holding the running executable, without a trailing slash.
bool executableDirectory(char *out, int capacity);

// The first readable `relative` among: the current directory, the executable's
// folder, the installed data folder. Writes the path that was found (relative
// when it is the current directory's) or, when none is, `relative` itself.
bool findDataFile(const char *relative, char *out, int capacity);
// The same search over given folders; a null folder is skipped.
bool findDataFileIn(const char *relative, const char *executableDir, const char *dataDir,
                    char *out, int capacity);

// "Orbels.cfg" in the current directory when that is writable, otherwise in the
// configuration folder (created when `forWriting`).
bool settingsFilePath(const char *name, bool forWriting, char *out, int capacity);
bool settingsFilePathIn(const char *name, bool currentWritable, const char *configDir,
                        bool forWriting, char *out, int capacity);
