// The game's file locations on a Linux desktop. Only POSIX calls: the core
// library uses it for the settings and sounds, the SDL backend for its preferences.
#include "platform/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ORBELS_DATA_DIR
#define ORBELS_DATA_DIR "/usr/local/share/orbels"
#endif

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

bool executableDirectory(char *out, int capacity)
{
    char target[PATH_CAPACITY];
    ssize_t length = readlink("/proc/self/exe", target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    char *slash = strrchr(target, '/');
    if (!slash)
        return false;
    *slash = '\0';
    if ((int)strlen(target) + 1 > capacity)
        return false;
    strcpy(out, target[0] ? target : "/");
    return true;
}

static bool readable(const char *path)
{
    return access(path, R_OK) == 0;
}

bool findDataFileIn(const char *relative, const char *executableDir, const char *dataDir,
                    char *out, int capacity)
{
    const char *folders[2] = {executableDir, dataDir};
    if (readable(relative)) {
        if ((int)strlen(relative) >= capacity)
            return false;
        strcpy(out, relative);
        return true;
    }
    for (const char *folder : folders) {
        if (folder && joinPath(out, capacity, folder, relative) && readable(out))
            return true;
    }
    // Not found anywhere: the caller opens the plain name and meets the missing
    // file the way it always does.
    if ((int)strlen(relative) < capacity)
        strcpy(out, relative);
    return false;
}

bool findDataFile(const char *relative, char *out, int capacity)
{
    char exeDir[PATH_CAPACITY];
    bool haveExe = executableDirectory(exeDir, sizeof exeDir);
    return findDataFileIn(relative, haveExe ? exeDir : nullptr, ORBELS_DATA_DIR, out, capacity);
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
