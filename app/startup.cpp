// startProgram: everything the game needs, made in an order where each step
// finds what it uses already there, then the frame loop. The program's main
// (the SDL game, the web page or orbels-sim) sets `platform` first.
#include "app/startup.h"

#include <cstring>

#include "app/frame_loop.h"
#include "flow/levels.h"
#include "platform/platform.h"
#include "render/backgrounds.h"
#include "render/sprites.h"
#include "services/controls.h"
#include "services/framebuffer.h"
#include "services/random.h"
#include "services/settings.h"
#include "services/shutdown.h"
#include "services/sound.h"
#include "services/window.h"

static const char ERROR_TITLE[] = "Orbels: Error";

// The pictures take longer to make than the desktop takes to open the window,
// and need nothing of it, so they are made alongside: a band of the waves in
// each of the first parts, and in the last the stars, the sprites and the
// logo. The frame buffer's pages are taken there too, by clearing it (it is
// still all black), so the first frame does not wait for them.
static const int PICTURE_PARTS = WAVE_PARTS + 1;

static void makePictures(int part)
{
    if (part < WAVE_PARTS) {
        paintWaves(part);
        return;
    }
    paintStars();
    generateSprites();
    convertLogoArt();
    std::memset(frameBuffer.pixels, 0, sizeof frameBuffer.pixels);
}

// The pictures are finished before the error is shown, so nothing is still
// being painted when the program ends.
[[noreturn]] static void startFailed(const char *text)
{
    platform->waitAlongside();
    platform->showError(text, ERROR_TITLE);
    shutdownProgram(1);
}

void startProgram()
{
    // Nothing is held and no sound is loaded or playing yet, so a failure
    // below shuts down with nothing to release.
    std::memset(keyState, 0, sizeof keyState);
    clearSoundState();
    fillControlKeys();

    // The player's choices first: the cursor, the level set-up and the menu
    // below read them.
    loadSettings();
    loadSounds();

    // Everything random from here on, the backgrounds included, follows from
    // this seed. Their draws are all made here, before anything else can draw;
    // painting them draws nothing.
    seedRandom((unsigned int)platform->timeSeconds());
    chooseBackgrounds();
    platform->runAlongside(makePictures, PICTURE_PARTS);

    // Either failure is the one error the player is ever shown.
    if (!platform->openDisplay())
        startFailed("Window registration failed!");
    if (!platform->createWindow("Orbels", PLATFORM_WIDTH, PLATFORM_HEIGHT))
        startFailed("Window creation failed!");
    windowCreated = true;
    // The window menus of our desktops cannot be extended, so iconifying
    // lives on Ctrl+F12 alone. A paint request the desktop sends on showing
    // the window comes through the queue like any other.
    platform->showWindow(true);
    if (cursorVisible == 0)
        platform->showCursor(false);

    // The pads there at start-up are counted and taken as ids 0 upwards;
    // pads plugged in or pulled out later come as messages to the pump.
    int found = 0;
    int devices = platform->joystickDeviceCount();
    for (int id = 0; id < devices; id++) {
        PlatformJoystick reading;
        if (platform->readJoystick(id, &reading))
            found++;
    }
    joysticksFound(found);

    // The first field and the panel that the frames draw over, once the
    // pictures are done.
    platform->waitAlongside();
    fillPlayfield();
    drawStatusPanel();

    // appMode is still MODE_MENU: this only loads the difficulty and empties the table.
    setupLevel();

    runFrameLoop();
    shutdownProgram(0);
}
