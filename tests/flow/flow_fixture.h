// Shared set-up of the game-flow tests: a fresh headless platform, a clean
// world and settings, scripted key presses to get past the blocking screens,
// and a catch for shutdownProgram.
#pragma once

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>
#include <unistd.h>

#include "flow/levels.h"
#include "flow/menu.h"
#include "flow/progression.h"
#include "platform/headless/headless.h"
#include "platform/paths.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "services/pacing.h"
#include "services/shutdown.h"
#include "services/random.h"
#include "services/settings.h"
#include "services/window.h"
#include "world/objects.h"
#include "world/particles.h"

const int KEY_SPACE = 57;
const int KEY_ESC = 1;
const int KEY_A = 30;

inline void queueMessage(uint32_t time, int type, int code, int repeat = 0)
{
    PlatformMessage m = {type, code, repeat, 0, 0};
    ASSERT_TRUE(headlessAddMessage(time, &m));
}

// A tap of a key `after` virtual milliseconds from now: long enough after the
// story screen's quarter second that the flush does not throw it away.
inline void queueKeyTap(int code = KEY_SPACE, uint32_t after = 500)
{
    uint32_t t = headlessTime() + after;
    queueMessage(t, PMSG_KEY_DOWN, code);
    queueMessage(t + 40, PMSG_KEY_UP, code);
}

inline jmp_buf exitJump;
inline int exitCode = -1;
inline void catchExit(int code)
{
    exitCode = code;
    longjmp(exitJump, 1);
}

inline void resetFlowWorld()
{
    platform = &headlessPlatform;
    headlessReset();
    headlessSetExitHook(catchExit);
    exitCode = -1;
    // A blocking screen that is never dismissed fails the run instead of hanging it.
    alarm(30);

    std::memset(objects, 0, sizeof objects);
    objectCount = 0;
    difficultyParams = difficultyTable[2];
    difficultyParams.inspectorMass = 2.0f;
    difficultyParams.lunaticMass = 3.14f;
    shipCount = ballCount = blackHoleCount = magnetHoleCount = 0;
    bballCount = applepolisherCount = inspectorCount = lunaticCount = 0;
    clearParticles();

    appMode = MODE_MENU;
    frameDeadline = 0;
    playerCount = 1;
    for (int i = 0; i < 5; i++)
        controls[i] = i;
    gameMode = 1;
    difficulty = 2;
    soundOn = 0;
    startLevel = 0;
    background = 0;
    maxLevel = 99;
    level = 0;

    enterHeld = upHeld = downHeld = leftHeld = rightHeld = false;
    helpKeyHeld = escapeHeld = shiftHeld = ctrlHeld = false;
    wheelUp = wheelDown = mouseButton = false;
    paused = false;
    std::memset(keyState, 0, sizeof keyState);
    fillControlKeys();
    joysticksFound(0);
    joysticksChanged = false;

    endCountdown = 0;
    endAction = 0;
    spawnHoldOff = 0;
    specialsActive = 0;
    spitEnabled = 0;
    spitOdds = 0;
    seedRandom(12345);
    // A shutdown caught here saves where the test runs, never into the real
    // configuration folder of whoever runs the tests.
    settingsInCurrentDirectoryOnly = true;
}

class FlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetFlowWorld();
    }
    void TearDown() override
    {
        alarm(0);
    }
};
