// The frame loop that runs under the title screen and during a game, with
// its input step and the composition of each frame: the only code that
// reaches every layer, from the message pump to the menu.
#include "app/frame_loop.h"

#include "flow/menu.h"
#include "flow/progression.h"
#include "platform/platform.h"
#include "render/frame.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "services/pacing.h"
#include "services/settings.h"
#include "services/window.h"
#include "world/collisions.h"
#include "world/forces.h"
#include "world/objects.h"
#include "world/ships.h"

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

void pollPlayerInput()
{
    // Nothing but the restore matters while iconified. Waiting for a message
    // instead of yielding in a loop keeps an iconified game from holding a
    // whole core; the restore always arrives as a message.
    while (iconified) {
        platform->waitForMessage();
        pumpMessages();
    }
    if (paused)
        platform->waitForMessage();
    pumpMessages();
    // The pump may just have switched the pause on or off.
    if (paused)
        return;
    // One flip per press of H, however long it is held.
    if (helpKeyHeld && !helpKeyWasHeld)
        helpMode = helpMode ? 0 : 1;
    helpKeyWasHeld = helpKeyHeld;
    checkSoundHotkey();
    if (appMode == MODE_MENU) {
        menuInput();
        return;
    }
    // The menu takes over at once, but not before Esc is let go, so the
    // same press cannot also end the program from the menu.
    if (escapeHeld) {
        appMode = MODE_MENU;
        releaseCursor();
        while (escapeHeld) {
            waitForInput();
            pumpMessages();
        }
    }
    // A player without a ship keeps the record of its last frame.
    int count = playerCount < 5 ? playerCount : 5;
    for (int i = 0; i < count; i++) {
        if (objects[i].type == OBJ_SHIP)
            fillControlRecord(&playerControls[i], controls[i]);
    }
}

void renderFrame()
{
    drawWorld();
    if (appMode == MODE_MENU)
        drawTitleScreen();
    finishFrame();
}
