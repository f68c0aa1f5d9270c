// The game with the SDL backend's pads: a virtual pad plugged in while the
// menu shows steers player 3's ship with its d-pad and stick, and pulled out
// mid-game leaves the ship drifting; a fifth pad becomes the joystick of one
// pulled out. The scripted backend stands in for the window; SDL's device
// events reach the game's queue as the SDL backend sends them.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/frame_loop.h"
#include "flow/menu.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_pads.h"
#include "platform/sdl/tests/virtual_pads.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "services/settings.h"
#include "services/window.h"
#include "world/objects.h"
#include "world/ships.h"

namespace {

// The scripted backend with the SDL pads in place of its joysticks.
PlatformApi padGame;

void drainPads()
{
    sdlPadsUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        SdlPadChange changes[SDL_PAD_CHANGES_MAX];
        const int count = sdlPadsDeviceEvent(&event, changes);
        for (int k = 0; k < count; k++) {
            PlatformMessage message = {changes[k].added ? PMSG_JOYSTICK_ADDED : PMSG_JOYSTICK_REMOVED, changes[k].id, 0,
                                       0, 0};
            headlessPlatform.postMessage(&message);
        }
    }
}

bool padPoll(PlatformMessage *message)
{
    drainPads();
    return headlessPlatform.pollMessage(message);
}

void padWait()
{
    drainPads();
    headlessPlatform.waitForMessage();
}

void failOnExit(int code)
{
    FAIL() << "the game ended with " << code;
}

// The game's menu on the scripted backend with the SDL pads, the controls
// page built for `players` players whose schemes the caller has set.
void startPadGame(int players)
{
    padGame = headlessPlatform;
    padGame.pollMessage = padPoll;
    padGame.waitForMessage = padWait;
    padGame.joystickDeviceCount = sdlPadsStartCount;
    padGame.readJoystick = sdlPadsRead;
    padGame.joystickStatus = sdlPadsStatus;
    platform = &padGame;
    headlessReset();
    headlessSetExitHook(failOnExit);
    joysticksFound(platform->joystickDeviceCount());
    playerCount = players;
    appMode = MODE_MENU;
    buildMainMenu();
    buildControlsMenu();
}

// Settings of their own, with the keys the game starts with.
void freshSettings()
{
    setDefaultSettings();
    fillControlKeys();
}

TEST_F(Pads, APadPluggedInAtTheMenuSteersPlayerThreeAndPulledOutLeavesTheShipDrifting)
{
    ASSERT_TRUE(sdlPadsStart());
    freshSettings();
    controls[2] = CONTROL_JOYSTICK1;
    startPadGame(3);
    EXPECT_STREQ(menuItems[3].text, "PLAYER 3: JOYSTICK 1 (NOT CONNECTED)");

    // Plugged in while the menu shows: the page says so at once.
    SDL_JoystickID instance = attachController("Orbels Test Pad");
    pollPlayerInput();
    EXPECT_TRUE(joystickConnected[0]);
    EXPECT_STREQ(menuItems[3].text, "PLAYER 3: JOYSTICK 1 (ORBELS TEST PAD)");

    // A game: player 3's ship in the middle of the field.
    appMode = MODE_GAME;
    for (int p = 0; p < 3; p++) {
        objects[p] = GameObject{};
        objects[p].type = OBJ_SHIP;
        objects[p].live = 1;
        objects[p].accel = 0.25f;
        objects[p].x = 320;
        objects[p].y = 230;
    }
    objectCount = 3;
    SDL_Joystick *pad = SDL_JoystickFromInstanceID(instance);
    ASSERT_NE(pad, nullptr);
    GameObject &ship = objects[2];

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    pollPlayerInput();
    EXPECT_EQ(playerControls[2].command, DIR_RIGHT);
    steerShips();
    EXPECT_GT(ship.vx, 0.0f) << "the d-pad thrusts the ship to the right";

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    pollPlayerInput();
    EXPECT_EQ(playerControls[2].command, DIR_UP_LEFT);
    EXPECT_TRUE(joystickButton[0]);
    float vy = ship.vy;
    steerShips();
    EXPECT_LT(ship.vy, vy) << "the stick thrusts the ship up";

    // Pulled out with the stick pushed and a button down: it drifts.
    detach(instance);
    pollPlayerInput();
    EXPECT_FALSE(joystickConnected[0]);
    EXPECT_EQ(playerControls[2].command, DIR_NONE);
    EXPECT_FALSE(joystickButton[0]);
    float vx = ship.vx;
    vy = ship.vy;
    steerShips();
    EXPECT_EQ(ship.vx, vx);
    EXPECT_EQ(ship.vy, vy);

    // Plugged in again during a pause: it is back when the pause ends.
    paused = true;
    attachController("Orbels Test Pad");
    pollPlayerInput();
    EXPECT_TRUE(joystickConnected[0]);
    paused = false;
    pollPlayerInput();
    EXPECT_EQ(playerControls[2].command, DIR_NONE) << "a new pad starts centred";
}

// Five pads plugged in: the fifth waits while the game reads the other four,
// and when the second is pulled out it is JOYSTICK 2 at once, in the menu
// and to the player on it.
TEST_F(Pads, APadWaitingPastTheFourJoysticksTakesTheNumberOfOnePulledOut)
{
    ASSERT_TRUE(sdlPadsStart());
    freshSettings();
    controls[0] = CONTROL_JOYSTICK2;
    startPadGame(1);
    SDL_JoystickID pad[5];
    const char *const names[5] = {"Pad A", "Pad B", "Pad C", "Pad D", "Pad E"};
    for (int n = 0; n < 5; n++)
        pad[n] = attachController(names[n]);
    pollPlayerInput();
    EXPECT_STREQ(menuItems[1].text, "PLAYER 1: JOYSTICK 2 (PAD B)");

    detach(pad[1]);
    pollPlayerInput();
    EXPECT_TRUE(joystickConnected[1]);
    EXPECT_STREQ(menuItems[1].text, "PLAYER 1: JOYSTICK 2 (PAD E)");
    SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(pad[4]), SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
    sdlPadsUpdate();
    EXPECT_EQ(readJoystick(1), DIR_RIGHT) << "the fifth pad steers as JOYSTICK 2";
    for (int n : {0, 2, 3})
        EXPECT_TRUE(joystickConnected[n]) << "joystick " << n + 1;
}

}  // namespace
