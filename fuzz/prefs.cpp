// libFuzzer target: arbitrary bytes as window.conf, read from a file as the
// game reads it. A refused file must leave the preferences as they were; an
// accepted one must give values the window code can size itself with.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/sdl/sdl_prefs.h"

static char folder[] = "/tmp/orbels-fuzz-prefs-XXXXXX";
static char path[sizeof folder + 16];

static void removeFolder()
{
    unlink(path);
    rmdir(folder);
}

static void requireRange(int value, int lowest, int highest)
{
    if (value < lowest || value > highest)
        std::abort();
}

static bool samePrefs(const WindowPrefs &a, const WindowPrefs &b)
{
    return a.scale == b.scale && a.fullscreen == b.fullscreen && a.width == b.width && a.height == b.height;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (path[0] == '\0') {
        if (mkdtemp(folder) == nullptr)
            std::abort();
        std::snprintf(path, sizeof path, "%s/window.conf", folder);
        std::atexit(removeFolder);
    }
    FILE *file = std::fopen(path, "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
        std::abort();

    // Values no file can give, so a field taken from the file shows.
    const WindowPrefs before = {-7, -7, -7, -7};
    WindowPrefs prefs = before;
    if (!loadWindowPrefsFrom(path, &prefs)) {
        if (!samePrefs(prefs, before))
            std::abort();
        return 0;
    }
    // A NUL or more than the reader's 4 KiB is never taken for a file of ours.
    if (std::memchr(data, 0, size) != nullptr || size > 4096)
        std::abort();
    // A field the file left out keeps its earlier value; any other is in range.
    if (prefs.scale != before.scale)
        requireRange(prefs.scale, 0, PREFS_MAX_SCALE);
    if (prefs.fullscreen != before.fullscreen)
        requireRange(prefs.fullscreen, 0, 1);
    if (prefs.width != before.width)
        requireRange(prefs.width, 0, PREFS_MAX_SIZE);
    if (prefs.height != before.height)
        requireRange(prefs.height, 0, PREFS_MAX_SIZE);

    // What the game writes back must read to the same fields.
    WindowPrefs kept = {
        prefs.scale == before.scale ? 0 : prefs.scale, prefs.fullscreen == before.fullscreen ? 0 : prefs.fullscreen,
        prefs.width == before.width ? 0 : prefs.width, prefs.height == before.height ? 0 : prefs.height};
    if (!saveWindowPrefsTo(path, &kept))
        std::abort();
    WindowPrefs again = before;
    if (!loadWindowPrefsFrom(path, &again) || !samePrefs(again, kept))
        std::abort();
    return 0;
}
