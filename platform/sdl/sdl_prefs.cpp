// window.conf: lines of key=value ("width=1280", "fullscreen=0"); '#' starts a
// comment line. Unknown keys are skipped so a later version's file still loads;
// a known key with a bad value makes the whole file count as absent. Read and
// written by sdl_desktop.
#include "platform/sdl/sdl_prefs.h"

#include "platform/files.h"
#include "platform/paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

static const char PREFS_FILE_NAME[] = "window.conf";
static const int PREFS_MAX_BYTES = 4096;

static bool prefsPath(char *out, int capacity)
{
    char folder[PATH_CAPACITY];
    if (!configDirectory(folder, sizeof folder))
        return false;
    int written = snprintf(out, capacity, "%s/%s", folder, PREFS_FILE_NAME);
    return written > 0 && written < capacity;
}

static bool parseInt(const char *text, int low, int high, int *value)
{
    if (*text == '\0')
        return false;
    char *end = nullptr;
    long parsed = strtol(text, &end, 10);
    if (*end != '\0' || parsed < low || parsed > high)
        return false;
    *value = (int)parsed;
    return true;
}

bool loadWindowPrefsFrom(const char *path, WindowPrefs *prefs)
{
    // Only a small regular file: a FIFO or a device in its place would block the start.
    char text[PREFS_MAX_BYTES + 1];
    size_t length = 0;
    if (!readRegularFile(path, text, PREFS_MAX_BYTES, &length, nullptr))
        return false;
    text[length] = '\0';
    if (strlen(text) != length)
        return false;  // a NUL inside: not our text file

    WindowPrefs read = *prefs;
    char *cursor = text;
    while (*cursor) {
        char *line = cursor;
        char *newline = strchr(cursor, '\n');
        if (newline) {
            *newline = '\0';
            cursor = newline + 1;
        } else {
            cursor += strlen(cursor);
        }
        size_t lineLength = strlen(line);
        if (lineLength > 0 && line[lineLength - 1] == '\r')
            line[lineLength - 1] = '\0';
        if (line[0] == '\0' || line[0] == '#')
            continue;
        char *equals = strchr(line, '=');
        if (!equals)
            return false;
        *equals = '\0';
        const char *value = equals + 1;
        if (strcmp(line, "scale") == 0) {
            if (!parseInt(value, 0, PREFS_MAX_SCALE, &read.scale))
                return false;
        } else if (strcmp(line, "fullscreen") == 0) {
            if (!parseInt(value, 0, 1, &read.fullscreen))
                return false;
        } else if (strcmp(line, "width") == 0) {
            if (!parseInt(value, 0, PREFS_MAX_SIZE, &read.width))
                return false;
        } else if (strcmp(line, "height") == 0) {
            if (!parseInt(value, 0, PREFS_MAX_SIZE, &read.height))
                return false;
        }
    }
    *prefs = read;
    return true;
}

bool saveWindowPrefsTo(const char *path, const WindowPrefs *prefs)
{
    char text[160];
    int length =
        snprintf(text, sizeof text, "# Orbels window preferences\nscale=%d\nfullscreen=%d\nwidth=%d\nheight=%d\n",
                 prefs->scale, prefs->fullscreen ? 1 : 0, prefs->width, prefs->height);
    if (length <= 0 || length >= (int)sizeof text)
        return false;
    return replaceFileSafely(path, text, (size_t)length);
}

bool saveChangedWindowPrefsTo(const char *path, const WindowPrefs *before, const WindowPrefs *now)
{
    WindowPrefs stored = *before;
    if (!loadWindowPrefsFrom(path, &stored))
        stored = *now;
    if (now->fullscreen != before->fullscreen)
        stored.fullscreen = now->fullscreen;
    // The width and the height are one choice, the window's size.
    if (now->width != before->width || now->height != before->height) {
        stored.width = now->width;
        stored.height = now->height;
    }
    return saveWindowPrefsTo(path, &stored);
}

bool loadWindowPrefs(WindowPrefs *prefs)
{
    char path[PATH_CAPACITY];
    return prefsPath(path, sizeof path) && loadWindowPrefsFrom(path, prefs);
}

// The file's path, its folder made on the first save.
static bool prefsPathToSave(char *out, int capacity)
{
    char folder[PATH_CAPACITY];
    return configDirectory(folder, sizeof folder) && makeDirectories(folder) && prefsPath(out, capacity);
}

bool saveWindowPrefs(const WindowPrefs *prefs)
{
    char path[PATH_CAPACITY];
    return prefsPathToSave(path, sizeof path) && saveWindowPrefsTo(path, prefs);
}

bool saveChangedWindowPrefs(const WindowPrefs *before, const WindowPrefs *now)
{
    char path[PATH_CAPACITY];
    return prefsPathToSave(path, sizeof path) && saveChangedWindowPrefsTo(path, before, now);
}
