// Shared set-up of the world tests: a clean table and globals, hand placement
// of objects, and a copy of the game's generator to predict its draws.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "flow/levels.h"
#include "flow/progression.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "services/framebuffer.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "services/random.h"
#include "services/settings.h"
#include "world/collisions.h"
#include "world/destruction.h"
#include "world/forces.h"
#include "world/objects.h"
#include "world/particles.h"
#include "world/ships.h"

// The game's generator, stepped on its own so a test can say what the next
// draws will be without disturbing the real one.
struct Lcg {
    unsigned int state;
    int next()
    {
        state = state * 214013u + 2531011u;
        return (int)((state >> 16) & 0x7FFF);
    }
};

inline Lcg predictor()
{
    return Lcg{randomState};
}

// How many draws took the generator from `before` to its present state
// (-1 if more than `limit`).
inline int drawsSince(unsigned int before, int limit = 100000)
{
    Lcg l{before};
    for (int n = 0; n <= limit; n++) {
        if (l.state == randomState)
            return n;
        l.next();
    }
    return -1;
}

// Sets the generator so that its next value is `value` (0..32767).
inline void forceNextRandom(int value)
{
    // 214013 is odd, so it has an inverse modulo 2^32 (Newton's iteration).
    unsigned int a = 214013u, inv = a;
    for (int k = 0; k < 5; k++)
        inv *= 2u - a * inv;
    unsigned int wanted = (unsigned int)value << 16;
    randomState = (wanted - 2531011u) * inv;
}

const DifficultyParams defaultParams = {1.2f, 1.2f, 1.2f, 0.8f, 20.0f, 3.0f, 3.0f, 8.0f, 34.0f, 2.0f, 3.14f, 4.0f};

inline void resetWorld()
{
    platform = &headlessPlatform;
    headlessReset();
    memset(objects, 0, sizeof objects);
    objectCount = 0;
    difficultyParams = defaultParams;
    clearParticles();
    particleWriteIndex = 0;
    collisionSoundHold = 0;
    appMode = MODE_GAME;
    gameMode = 1;
    playerCount = 1;
    level = 0;
    spitEnabled = 0;
    spitOdds = 40;
    spawnHoldOff = 100;
    for (int c = 0; c < 5; c++) {
        controls[c] = CONTROL_RELATIVE_LEFT;
        playerControls[c] = ControlRecord{0, 0, 0};
    }
    seedRandom(12345);
}

// Puts an active object of the type into the slot, as level set-up would.
inline GameObject &place(int slot, int type, float x, float y)
{
    GameObject &o = objects[slot];
    o = GameObject{};
    o.type = type;
    o.live = type == OBJ_SHIP ? 3 : 1;
    o.lives = o.live;
    o.target = -1;
    o.radius = objectRadius(type);
    o.mass = objectMass(type);
    o.accel = difficultyParams.shipAccel;
    o.letter = ' ';
    o.x = x;
    o.y = y;
    if (slot >= objectCount)
        objectCount = slot + 1;
    return o;
}

class World : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetWorld();
    }
};
