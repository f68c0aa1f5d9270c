// The game's file locations on a Linux desktop. Only POSIX calls: the core
// library uses it for the settings, the SDL backend for its preferences.
#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

static bool joinPath(char *out, int capacity, const char *folder, const char *name)
{
    int written = snprintf(out, capacity, "%s/%s", folder, name);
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
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool settingsFilePathIn(const char *name, bool currentWritable, const char *configDir,
                        bool forWriting, char *out, int capacity)
{
    if (currentWritable || !configDir) {
        if ((int)strlen(name) >= capacity)
            return false;
        strcpy(out, name);
        return true;
    }
    if (forWriting && !makeDirectories(configDir))
        return false;
    return joinPath(out, capacity, configDir, name);
}

bool settingsFilePath(const char *name, bool forWriting, char *out, int capacity)
{
    char configDir[PATH_CAPACITY];
    bool haveConfig = configDirectory(configDir, sizeof configDir);
    return settingsFilePathIn(name, access(".", W_OK) == 0, haveConfig ? configDir : nullptr,
                              forWriting, out, capacity);
}
