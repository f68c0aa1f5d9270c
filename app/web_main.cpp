// orbels in a web page: points the platform table at the web backend, with
// the settings kept in the browser's local storage, and hands over to the
// start-up, which never returns. Built by the Emscripten configuration only.
#include <cstring>

#include "app/startup.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/web/web_platform.h"
#include "services/settings.h"

namespace {

PlatformApi table;
char settingsPath[PATH_CAPACITY];
// The settings as this page last loaded or stored them: what the player
// changed here since is told by them.
unsigned char keptSettings[SETTINGS_FILE_SIZE];
bool keptKnown;

// A tab can be closed at any moment the game is not running, and no code
// runs then: so the settings are kept in the browser whenever they change,
// and once more on the game's own way out. Another tab of the page may have
// stored its player's changes since this one loaded, so only the settings
// changed here are written over what the storage holds; written whole, a
// tab's stale copy would undo the other's changes, and one that changed
// nothing would at its end.
void keepChangedSettings(bool atEnd)
{
    unsigned char bytes[SETTINGS_FILE_SIZE];
    buildSettingsBytes(bytes);
    bool changed = keptKnown && std::memcmp(bytes, keptSettings, sizeof bytes) != 0;
    // The first look only learns what start-up loaded.
    if (!keptKnown) {
        std::memcpy(keptSettings, bytes, sizeof bytes);
        keptKnown = true;
    }
    if (!changed && !atEnd)
        return;
    unsigned char merged[SETTINGS_FILE_SIZE];
    int stored = webStoredFileBytes(settingsPath, merged, sizeof merged);
    mergeChangedSettings(merged, stored < 0 ? 0 : (size_t)stored, keptSettings, bytes);
    // Storage that refused them (full, or turned off) is asked again at the
    // next look, so they are kept once it has room, not only at the next
    // change or the game's end.
    if (!webStoreFileBytes(settingsPath, merged, sizeof merged))
        return;
    std::memcpy(keptSettings, bytes, sizeof bytes);
}

void endFrameKeepingSettings()
{
    webPlatform.endFrame();
    keepChangedSettings(false);
}

// A paused or iconified game ends no frame, yet Ctrl+X still shows or hides
// the cursor there: what changed is kept before the game waits for the player.
void waitKeepingSettings()
{
    keepChangedSettings(false);
    webPlatform.waitForMessage();
}

bool waitKeepingSettingsTimeout(uint32_t ms)
{
    keepChangedSettings(false);
    return webPlatform.waitForMessageTimeout(ms);
}

// The shutdown has just written the file; a first visit's settings are
// stored here even unchanged, as the desktop game makes its file.
[[noreturn]] void keepSettingsAndExit(int code)
{
    keepChangedSettings(true);
    webPlatform.exitProcess(code);
    __builtin_unreachable();
}

}  // namespace

int main()
{
    // The page's file system is its own and lives only as long as the page:
    // the settings are read and written in its current folder, and the
    // browser's storage keeps them between visits.
    settingsInCurrentDirectoryOnly = true;
    std::strcpy(settingsPath, SETTINGS_FILE_NAME);
    webRestoreStoredFile(settingsPath);
    table = webPlatform;
    table.endFrame = endFrameKeepingSettings;
    table.waitForMessage = waitKeepingSettings;
    table.waitForMessageTimeout = waitKeepingSettingsTimeout;
    table.exitProcess = keepSettingsAndExit;
    platform = &table;
    startProgram();
    return 0;
}
