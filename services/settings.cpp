// The Settings fields with their defaults, and "Orbels.cfg": loadSettings at
// start-up, saveSettings from shutdownProgram (and from the SDL game's lost-display
// handler, and the web page's whenever they change). parseSettings is what the fuzz target and tests feed.
#include "services/settings.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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

// Where this session's settings were read from, so the save goes back there.
static char settingsPlace[PATH_CAPACITY];
static bool settingsPlaceInCurrent;
static bool settingsPlaceKnown;
// The file form of the fields as this session started with them, then as it
// last saved them: the save writes only the fields that differ from it, so a
// second copy of the game that changed others keeps its changes.
static unsigned char settingsStartedWith[SETTINGS_FILE_SIZE];
static bool settingsStartedWithKnown;
// Whether the configuration folder held settings when this session read its
// own: only then is a file there older than them. One made since came from a
// copy of the game that started from the same settings, or from this one.
static bool configHeldSettingsAtStart;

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
    settingsPlaceKnown = false;
    settingsStartedWithKnown = false;
    configHeldSettingsAtStart = false;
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

static void findSettingsPlace()
{
    settingsPlaceKnown = settingsReadPath(settingsPlace, sizeof settingsPlace, &settingsPlaceInCurrent);
}

// True when the file was read, its bytes in `bytes`.
static bool readSettingsFile(unsigned char bytes[SETTINGS_FILE_SIZE])
{
    findSettingsPlace();
    if (!settingsPlaceKnown)
        return false;
    // A FIFO, a folder or a device in the file's place counts as no file.
    int fd = openRegularFile(settingsPlace, -1, nullptr, nullptr);
    if (fd < 0)
        return false;
    size_t total = 0;
    while (total < (size_t)SETTINGS_FILE_SIZE) {
        ssize_t got = read(fd, bytes + total, SETTINGS_FILE_SIZE - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += (size_t)got;
    }
    close(fd);
    return total == (size_t)SETTINGS_FILE_SIZE && parseSettings(bytes, SETTINGS_FILE_SIZE);
}

void loadSettings()
{
    // The file's bytes as read: a field out of its range, which the game
    // takes as its default, then differs from them and is saved mended. The
    // defaults when no file was read: a copy started beside this one may
    // make the file before this one ends.
    if (!readSettingsFile(settingsStartedWith))
        buildSettingsBytes(settingsStartedWith);
    settingsStartedWithKnown = true;
    char config[PATH_CAPACITY];
    struct stat info;
    configHeldSettingsAtStart = settingsConfigPath(false, config, sizeof config) && stat(config, &info) == 0;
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

void mergeChangedSettings(unsigned char stored[SETTINGS_FILE_SIZE], size_t storedLength,
                          const unsigned char started[SETTINGS_FILE_SIZE], const unsigned char now[SETTINGS_FILE_SIZE])
{
    if (storedLength != (size_t)SETTINGS_FILE_SIZE || stored[0] != now[0])
        memcpy(stored, now, SETTINGS_FILE_SIZE);
    for (int i = 0; i < SETTINGS_FILE_SIZE; i++) {
        if (now[i] != started[i])
            stored[i] = now[i];
    }
}

// Only the fields changed in this session go over what the file holds: the
// player may have two copies of the game open, and the one that ends last
// would otherwise put back what the other changed (the sound switched off in
// one, the cursor hidden in the other). A file this game would not read, of
// another size or version, is replaced whole; so is an `older` one: a file
// the configuration folder already held when the settings were read from the
// current folder (whose own cannot be written now) has no changes of a copy
// beside this one in it, only settings from before.
static bool saveChangedSettings(const char *path, const unsigned char bytes[SETTINGS_FILE_SIZE], bool older)
{
    unsigned char merged[SETTINGS_FILE_SIZE];
    size_t length = 0;
    if (older || !settingsStartedWithKnown || !readRegularFile(path, merged, sizeof merged, &length, nullptr))
        length = 0;
    mergeChangedSettings(merged, length, settingsStartedWith, bytes);
    if (!replaceFileSafely(path, merged, sizeof merged))
        return false;
    // Saved once, these are what the file holds of this session's: a second
    // save (the display lost, then the exit) changes only what changed since.
    memcpy(settingsStartedWith, bytes, sizeof settingsStartedWith);
    settingsStartedWithKnown = true;
    return true;
}

// The save goes back where the settings came from. A file there that may not
// be written (protected, or in a read-only folder) is left exactly as it is,
// and the save goes to the configuration folder, where the next start looks.
// Each write is atomic: a crash or a full disk leaves the previous settings.
void saveSettings()
{
    unsigned char bytes[SETTINGS_FILE_SIZE];
    buildSettingsBytes(bytes);
    if (!settingsPlaceKnown)
        findSettingsPlace();
    if (!settingsPlaceKnown)
        return;
    if (settingsPlaceInCurrent) {
        // Looked at again: a link that leads elsewhere may have come in the
        // file's place while the game ran (a checkout in the game's folder).
        if (!settingsLinkLeadsElsewhere(settingsPlace) && saveChangedSettings(settingsPlace, bytes, false))
            return;
        if (settingsInCurrentDirectoryOnly)
            return;
    }
    // Read from the configuration folder, or kept out of the current one: the
    // folder is made on the first save that goes there. Two copies started in
    // a read-only folder both read its file and both save here, so a file
    // made here since is merged into, as the current folder's would be.
    char config[PATH_CAPACITY];
    if (settingsConfigPath(true, config, sizeof config))
        saveChangedSettings(config, bytes, settingsPlaceInCurrent && configHeldSettingsAtStart);
}
