// shutdownProgram, the single exit path. It lives among the services because
// the message handlers that end the program (close, Esc, the tray's Exit) do.
#include "services/shutdown.h"

#include <cstdlib>

#include "platform/platform.h"
#include "services/settings.h"
#include "services/sound.h"
#include "services/window.h"

bool windowCreated = false;

[[noreturn]] void shutdownProgram(int code)
{
    // Stop every voice, close the open ones, free the sound buffers.
    closeSounds();
    // A game hidden in the tray takes its icon away with it.
    if (iconified)
        restoreFromTray(true);
    if (windowCreated) {
        platform->destroyWindow();
        windowCreated = false;
    }
    // Written last, so every change the session made is in the file.
    saveSettings();
    platform->exitProcess((signed char)code);
    std::abort();
}
