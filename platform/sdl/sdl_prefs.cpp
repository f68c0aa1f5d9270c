// window.conf: lines of key=value ("width=1280", "fullscreen=0"); '#' starts a
// comment line. Unknown keys are skipped so a later version's file still loads;
// a known key with a bad value makes the whole file count as absent.
#include "platform/sdl/sdl_prefs.h"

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
    FILE *file = fopen(path, "rb");
    if (!file)
        return false;
    char text[PREFS_MAX_BYTES + 1];
    size_t length = fread(text, 1, sizeof text, file);
    bool failed = ferror(file) != 0;
    fclose(file);
    if (failed || length > PREFS_MAX_BYTES)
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
    char temporary[PATH_CAPACITY];
    int written = snprintf(temporary, sizeof temporary, "%s.%d.tmp", path, (int)getpid());
    if (written <= 0 || written >= (int)sizeof temporary)
        return false;
    FILE *file = fopen(temporary, "wb");
    if (!file)
        return false;
    bool ok = fprintf(file, "# Orbels window preferences\nscale=%d\nfullscreen=%d\nwidth=%d\nheight=%d\n",
                      prefs->scale, prefs->fullscreen ? 1 : 0, prefs->width, prefs->height) > 0;
    ok = fflush(file) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    if (!ok || rename(temporary, path) != 0) {
        unlink(temporary);
        return false;
    }
    return true;
}

bool loadWindowPrefs(WindowPrefs *prefs)
{
    char path[PATH_CAPACITY];
    return prefsPath(path, sizeof path) && loadWindowPrefsFrom(path, prefs);
}

bool saveWindowPrefs(const WindowPrefs *prefs)
{
    char folder[PATH_CAPACITY];
    char path[PATH_CAPACITY];
    if (!configDirectory(folder, sizeof folder) || !makeDirectories(folder))
        return false;
    return prefsPath(path, sizeof path) && saveWindowPrefsTo(path, prefs);
}
