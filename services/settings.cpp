// The Settings fields with their defaults, and "Orbels.cfg": loadSettings at
// start-up, saveSettings from shutdownProgram. parseSettings is the part the
// fuzz target and the tests feed directly.
#include "services/settings.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

static const char TEMPORARY_SUFFIX[] = ".tmp";

static const int DEFAULT_CONTROLS[5] = {5, 1, 6, 7, 3};

int playerCount = 1;
int controls[5] = {5, 1, 6, 7, 3};
int gameMode = 1;
int difficulty = 2;
int soundOn = 1;
int startLevel = 0;
int cursorVisible = 1;
int spareByte = 1;
int background = 2;
int maxLevel = 99;

void setDefaultSettings()
{
    playerCount = 1;
    for (int i = 0; i < 5; i++)
        controls[i] = DEFAULT_CONTROLS[i];
    gameMode = 1;
    difficulty = 2;
    soundOn = 1;
    startLevel = 0;
    cursorVisible = 1;
    spareByte = 1;
    background = 2;
    maxLevel = 99;
}

// A hand-edited byte outside the menu's range would index past the players'
// or the labels' tables, or start a level that does not exist.
static int inRangeOr(unsigned char byte, int lowest, int highest, int fallback)
{
    return (byte >= lowest && byte <= highest) ? byte : fallback;
}

bool parseSettings(const unsigned char *bytes, size_t length)
{
    if (bytes == nullptr || length < (size_t)SETTINGS_FILE_SIZE)
        return false;
    if (bytes[0] < SETTINGS_VERSION)
        return false;
    for (int i = 0; i < 5; i++)
        controls[i] = inRangeOr(bytes[1 + i], 0, 10, DEFAULT_CONTROLS[i]);
    playerCount = inRangeOr(bytes[6], 1, 5, 1);
    gameMode = inRangeOr(bytes[7], 0, 1, 1);
    difficulty = inRangeOr(bytes[8], 0, 4, 2);
    soundOn = inRangeOr(bytes[9], 0, 1, 1);
    // 99 is the last level, and maxLevel's value while the file is read.
    startLevel = inRangeOr(bytes[10], 0, 99, 0);
    cursorVisible = inRangeOr(bytes[11], 0, 1, 1);
    spareByte = bytes[12];
    background = inRangeOr(bytes[13], 0, 2, 2);
    return true;
}

// "Orbels.cfg" in the current directory; a game started from a desktop menu in
// a folder it may not write keeps it in the per-user configuration folder instead.
static bool settingsPath(bool forWriting, char *path, int capacity)
{
    return settingsFilePath(SETTINGS_FILE_NAME, forWriting, path, capacity);
}

void loadSettings()
{
    char path[PATH_CAPACITY];
    if (!settingsPath(false, path, sizeof path))
        return;
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr)
        return;
    unsigned char bytes[SETTINGS_FILE_SIZE];
    if (std::fread(bytes, SETTINGS_FILE_SIZE, 1, file) == 1)
        parseSettings(bytes, SETTINGS_FILE_SIZE);
    std::fclose(file);
}

void buildSettingsBytes(unsigned char bytes[SETTINGS_FILE_SIZE])
{
    bytes[0] = (unsigned char)SETTINGS_VERSION;
    for (int i = 0; i < 5; i++)
        bytes[1 + i] = (unsigned char)controls[i];
    bytes[6] = (unsigned char)playerCount;
    bytes[7] = (unsigned char)gameMode;
    bytes[8] = (unsigned char)difficulty;
    bytes[9] = (unsigned char)soundOn;
    bytes[10] = (unsigned char)startLevel;
    bytes[11] = (unsigned char)cursorVisible;
    bytes[12] = (unsigned char)spareByte;
    bytes[13] = (unsigned char)background;
}

// The new file is written beside the old one and renamed over it only when
// every byte reached the disk, so a full disk or a crash mid-save leaves the
// previous settings in place instead of an empty or torn file.
void saveSettings()
{
    unsigned char bytes[SETTINGS_FILE_SIZE];
    buildSettingsBytes(bytes);
    char path[PATH_CAPACITY];
    char temporary[PATH_CAPACITY + sizeof TEMPORARY_SUFFIX];
    if (!settingsPath(true, path, sizeof path))
        return;
    std::snprintf(temporary, sizeof temporary, "%s%s", path, TEMPORARY_SUFFIX);
    std::FILE *file = std::fopen(temporary, "wb");
    if (file == nullptr)
        return;
    bool written = std::fwrite(bytes, SETTINGS_FILE_SIZE, 1, file) == 1;
    written = std::fflush(file) == 0 && written;
    // A file system that cannot sync (EINVAL) still gets the rename.
    written = (fsync(fileno(file)) == 0 || errno == EINVAL) && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary, path) != 0)
        std::remove(temporary);
}
