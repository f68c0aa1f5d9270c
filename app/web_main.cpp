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
unsigned char storedSettings[SETTINGS_FILE_SIZE];
bool storedKnown;

// A tab can be closed at any moment the game is not running, and no code
// runs then: so the settings are written, and kept in the browser, whenever
// they change, and once more on the game's own way out.
void keepChangedSettings()
{
    unsigned char bytes[SETTINGS_FILE_SIZE];
    buildSettingsBytes(bytes);
    if (storedKnown && std::memcmp(bytes, storedSettings, sizeof bytes) == 0)
        return;
    // The first look only learns what start-up loaded. Storage that refused
    // them (full, or turned off) is asked again at the next look, so they are
    // kept once it has room, not only at the next change or the game's end.
    if (storedKnown) {
        saveSettings();
        if (!webStoreFile(settingsPath))
            return;
    }
    std::memcpy(storedSettings, bytes, sizeof bytes);
    storedKnown = true;
}

void endFrameKeepingSettings()
{
    webPlatform.endFrame();
    keepChangedSettings();
}

// A paused or iconified game ends no frame, yet Ctrl+X still shows or hides
// the cursor there: what changed is kept before the game waits for the player.
void waitKeepingSettings()
{
    keepChangedSettings();
    webPlatform.waitForMessage();
}

bool waitKeepingSettingsTimeout(uint32_t ms)
{
    keepChangedSettings();
    return webPlatform.waitForMessageTimeout(ms);
}

// The shutdown has just written the file.
[[noreturn]] void keepSettingsAndExit(int code)
{
    webStoreFile(settingsPath);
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
