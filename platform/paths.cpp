// The game's file locations on a Linux desktop. Only POSIX calls: the core
// library uses it for the settings, the SDL backend for its preferences and
// pad mappings.
#include "platform/paths.h"

#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

// Finds the configuration folder from the environment, makes it on request, and chooses between
// the Orbels.cfg there and the one in the current directory. settingsReadPath ties this together:
// it judges the local file first, then asks settingsConfigPath for the alternative without
// creating a folder. A path that does not fit the caller's buffer gives false, and the buffer may
// then hold a cut one.
static bool joinPath(char *out, int capacity, const char *folder, const char *name)
{
    int written = snprintf(out, capacity, "%s/%s", folder, name);
    // snprintf returns the full length without the terminator, so written == capacity already
    // means a cut path.
    return written > 0 && written < capacity;
}

bool configDirectory(char *out, int capacity)
{
    const char *xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return joinPath(out, capacity, xdg, "orbels");
    const char *home = getenv("HOME");
    if (!home || home[0] != '/')
        return false;
    int written = snprintf(out, capacity, "%s/.config/orbels", home);
    return written > 0 && written < capacity;
}

bool makeDirectories(const char *path)
{
    char partial[PATH_CAPACITY];
    int length = (int)strlen(path);
    if (length == 0 || length >= PATH_CAPACITY)
        return false;
    memcpy(partial, path, length + 1);
    // Starting at 1 skips a leading slash, and i == length handles the last folder: "/a/b" makes
    // "/a", then "/a/b".
    for (int i = 1; i <= length; i++) {
        if (partial[i] != '/' && partial[i] != '\0')
            continue;
        char saved = partial[i];
        partial[i] = '\0';
        if (mkdir(partial, 0755) != 0 && errno != EEXIST)
            return false;
        partial[i] = saved;
    }
    struct stat info;
    // EEXIST also comes for a plain file of that name, so only this check proves a folder.
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

const char SETTINGS_FILE_NAME[] = "Orbels.cfg";
bool settingsInCurrentDirectoryOnly = false;

bool settingsConfigPath(bool create, char *out, int capacity)
{
    char folder[PATH_CAPACITY];
    if (!configDirectory(folder, sizeof folder))
        return false;
    if (create && !makeDirectories(folder))
        return false;
    return joinPath(out, capacity, folder, SETTINGS_FILE_NAME);
}

static bool isRegularFile(const char *path)
{
    struct stat info;
    return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

bool settingsLinkLeadsElsewhere(const char *path)
{
    struct stat here, there;
    if (lstat(path, &here) != 0 || !S_ISLNK(here.st_mode))
        return false;
    // stat follows the link, so a dangling one fails here and counts as leading elsewhere.
    return !(stat(path, &there) == 0 && S_ISREG(there.st_mode) && there.st_size == SETTINGS_FILE_SIZE);
}

bool settingsReadPath(char *out, int capacity, bool *inCurrent)
{
    *inCurrent = true;
    if ((int)sizeof SETTINGS_FILE_NAME > capacity)
        return false;
    strcpy(out, SETTINGS_FILE_NAME);
    const bool usable = !settingsLinkLeadsElsewhere(SETTINGS_FILE_NAME);
    if (settingsInCurrentDirectoryOnly)
        return usable;
    char config[PATH_CAPACITY];
    // Without a configuration folder the current directory is all there is.
    if (!settingsConfigPath(false, config, sizeof config))
        return usable;
    if (usable && isRegularFile(SETTINGS_FILE_NAME) && (fileReplaceable(SETTINGS_FILE_NAME) || !isRegularFile(config)))
        return true;
    if ((int)strlen(config) >= capacity)
        return false;
    // Also reached when neither file exists: true promises a place, not a file that opens.
    strcpy(out, config);
    *inCurrent = false;
    return true;
}
