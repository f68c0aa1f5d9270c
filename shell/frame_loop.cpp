// Start-up in its fixed order, the frame loop, frame pacing, the message
// flush and shutdownProgram, the one way out. The program's main (SDL game or
// orbels-sim) sets `platform` and calls startProgram, which never returns.
#include "shell/frame_loop.h"

#include <cstdlib>
#include <cstring>

#include "flow/levels.h"
#include "flow/menu.h"
#include "flow/progression.h"
#include "platform/platform.h"
#include "render/backgrounds.h"
#include "render/frame.h"
#include "render/framebuffer.h"
#include "render/sprites.h"
#include "shell/controls.h"
#include "shell/random.h"
#include "shell/settings.h"
#include "shell/sound.h"
#include "shell/window.h"
#include "world/collisions.h"
#include "world/forces.h"
#include "world/objects.h"
#include "world/ships.h"

int appMode = MODE_MENU;
bool platformIsNT = false;
int frameCaptionHeight = 0;
int joystickCount = 0;
uint32_t frameDeadline = 0;
bool windowCreated = false;

static const char ERROR_CAPTION[] = "Orbels: Error";

void startProgram()
{
    // 1. Nothing is held and no sound is loaded or playing yet.
    std::memset(keyState, 0, sizeof keyState);
    clearSoundState();

    // 2.
    fillControlKeys();

    // 3. Our desktops report the client area's size directly, so no frame
    // and caption height has to be added to the window's.
    frameCaptionHeight = 0;

    // 4. Every desktop we run on can switch the screen saver as NT does.
    platformIsNT = true;

    // 5. The backend carries the window and tray icons itself.
    // 6. Settings and sounds are found relative to the current directory,
    // which start-up leaves alone.

    // 7-8.
    loadSettings();
    loadSounds();

    // 9. Everything random from here on, the backgrounds included, follows from this seed.
    seedRandom((unsigned int)platform->timeSeconds());

    // 10.
    generateBackgrounds();

    // 11-12.
    if (!platform->registerWindowClass()) {
        platform->messageBox("Window registration failed!", ERROR_CAPTION);
        shutdownProgram(1);
    }
    if (!platform->createWindow("Orbels", PLATFORM_WIDTH, PLATFORM_HEIGHT)) {
        platform->messageBox("Window creation failed!", ERROR_CAPTION);
        shutdownProgram(1);
    }
    windowCreated = true;

    // 13. Our desktops' window menus cannot be extended, so the Iconify item
    // lives on Ctrl+F12 alone.

    // 14. A paint request the desktop sends on showing comes through the queue.
    platform->showWindow(true);

    // 15.
    if (cursorVisible == 0)
        platform->showCursor(false);

    // 16. Only the count is kept: ids are taken as numbered from 0 without gaps.
    joystickCount = 0;
    int devices = platform->joystickDeviceCount();
    for (int id = 0; id < devices; id++) {
        PlatformJoystick reading;
        if (platform->readJoystick(id, &reading))
            joystickCount++;
    }

    // 17.
    fillBitmapHeader();

    // 18. The tray menu's picture belongs to the backend's own menu.

    // 19.
    generateSprites();
    convertLogoArt();
    fillPlayfield();
    drawStatusPanel();

    // 20. appMode is still MODE_MENU: this only loads the difficulty and empties the table.
    setupLevel();

    // 21.
    runFrameLoop();
    shutdownProgram(0);
}

void runFrameLoop()
{
    initMenu();
    for (;;) {
        pollPlayerInput();
        // The input step itself blocks until a message arrives while paused.
        if (paused)
            continue;
        steerShips();
        countObjects();
        levelTick();
        applyForces();
        collideObjects();
        advanceObjects();
        checkWalls();
        renderFrame();
        paceFrame(40000);
        platform->endFrame();
    }
}

// The deadline arithmetic is unsigned 32-bit throughout, so it survives the
// timer wrapping round; a late frame moves the deadline to now instead of
// being made up by frames run back to back.
void paceFrame(unsigned int us)
{
    frameDeadline += us / 1000;
    if (platform->timeMs() > frameDeadline)
        frameDeadline = platform->timeMs();
    for (;;) {
        uint32_t now = platform->timeMs();
        if (now >= frameDeadline)
            break;
        // Sleeping for all but the last millisecond keeps the core idle;
        // a sleep may overrun a little, so the last moment only yields.
        uint32_t remaining = frameDeadline - now;
        platform->sleepMs(remaining > 1 ? remaining - 1 : 0);
    }
}

// A key or the button whose release is thrown away here would otherwise stay
// held until it is pressed and released again; a held button would also end
// every story screen at once and keep a mouse-steered ship thrusting.
// Activation is no input: a desktop tells the window at once, whatever the
// program waits for, so it still pauses a game or lets clicks through again.
// Nor is a request to close: thrown away, the window manager's close or the
// end of the session would go unanswered.
void flushMessages()
{
    PlatformMessage message;
    while (platform->peekMessage(&message)) {
        if (message.type == PMSG_KEY_UP)
            releaseKey(message.code);
        else if (message.type == PMSG_LBUTTON_UP)
            mouseButton = false;
        else if (message.type == PMSG_ACTIVATE || message.type == PMSG_MOUSE_ACTIVATE ||
                 message.type == PMSG_CLOSE)
            windowProc(&message);
    }
}

[[noreturn]] void shutdownProgram(int code)
{
    // 1-3. Stop every voice, close the open ones, free the sound buffers.
    closeSounds();
    // 4.
    if (iconified)
        restoreFromTray(true);
    // 5.
    if (windowCreated) {
        platform->destroyWindow();
        windowCreated = false;
    }
    // 6. There is no tray menu bitmap to delete: the backend owns the menu.
    // 7.
    saveSettings();
    // 8.
    platform->exitProcess((signed char)code);
    std::abort();
}
