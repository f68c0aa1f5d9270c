// Soak: the world alone, stepped in the frame loop's order for 100,000 frames
// with random control records, hand-built tables of every kind of object and
// spawns now and then, in menu and game mode; after every frame the table
// must be in bounds, finite and inside the field.
#include "world_fixture.h"
#include "services/game_state.h"

#include <cmath>

namespace {

// The soak's own generator for inputs and set-ups, so the world's draws
// stay the world's.
Lcg input{20261222};

int pick(int n)
{
    return input.next() % n;
}
float pickFloat(float lo, float hi)
{
    return lo + (hi - lo) * (input.next() / 32767.0f);
}

const DifficultyParams rows[5] = {
    {1.0f, 1.3f, 1.3f, 0.9f, 20, 3, 3, 8, 40, 2.0f, 3.14f, 3.25f},
    {1.0f, 1.2f, 1.2f, 0.9f, 20, 3, 3, 8, 40, 2.0f, 3.14f, 3.6f},
    {1.2f, 1.2f, 1.2f, 0.9f, 20, 3, 3, 8, 34, 2.0f, 3.14f, 4.0f},
    {2.0f, 1.2f, 1.2f, 0.8f, 20, 3, 3, 8, 24, 2.0f, 3.14f, 5.0f},
    {2.0f, 1.2f, 1.2f, 0.8f, 15, 3, 3, 8, 24, 2.0f, 3.14f, 7.0f},
};

// A crowded table: ships in the player slots, then creatures of every kind,
// letters, creators, dead slots, bindings (some to nowhere) and toolkits.
void buildTable(int mode, int game)
{
    memset(objects, 0, sizeof objects);
    appMode = mode;
    gameMode = game;
    playerCount = 1 + pick(5);
    difficultyParams = rows[pick(5)];
    level = pick(100);
    spitEnabled = pick(2);
    spitOdds = pick(8) == 0 ? 0 : 1 + pick(40);
    spawnHoldOff = pick(300) - 100;
    for (int c = 0; c < 5; c++)
        controls[c] = pick(13) - 1;  // every scheme, and a few that are none
    int n = playerCount + 20 + pick(120);
    objectCount = 0;
    for (int s = 0; s < n; s++) {
        int type = s < playerCount ? OBJ_SHIP : 1 + pick(OBJ_LUNATIC);
        GameObject &o = place(s, type, pickFloat(20, 620), pickFloat(20, 440));
        o.vx = pickFloat(-6, 6);
        o.vy = pickFloat(-6, 6);
        o.angle = pickFloat(-7, 7);
        o.timer = type == OBJ_SHIP ? pick(3) * 60 : 0;
        o.live = type == OBJ_SHIP ? 1 + pick(5) : 1;
        o.lives = o.live;
        o.thiefToolkit = type == OBJ_SHIP ? pick(3) == 0 : 0;
        if (type == OBJ_LETTER)
            o.letter = "AMTGSX"[pick(6)];
        if (type == OBJ_CREATOR) {
            o.live = 0;
            o.pendingType = pick(12);
            o.timer = 1 + pick(50);
            o.radius = 0;
            o.mass = 0;
        }
        if (pick(6) == 0)
            o.target = pick(8) == 0 ? 300 - pick(600) : pick(n);
        if (pick(15) == 0)
            o.live = 0;
    }
}

void fillControls()
{
    for (int c = 0; c < 5; c++) {
        ControlRecord &r = playerControls[c];
        r.command = pick(10) == 0 ? pick(40) - 5 : pick(9);
        r.x = pick(640);
        r.y = pick(512);
    }
}

void stepWorld()
{
    steerShips();
    countObjects();
    applyForces();
    collideObjects();
    advanceObjects();
    checkWalls();
    updateParticles();
}

::testing::AssertionResult worldIsSound(int frame)
{
    if (objectCount < 0 || objectCount > MAX_OBJECTS)
        return ::testing::AssertionFailure() << "frame " << frame << ": objectCount " << objectCount;
    for (int s = 0; s < objectCount; s++) {
        const GameObject &o = objects[s];
        if (o.live == 0)
            continue;
        if (!std::isfinite(o.x) || !std::isfinite(o.y) || !std::isfinite(o.vx) || !std::isfinite(o.vy))
            return ::testing::AssertionFailure()
                   << "frame " << frame << ": slot " << s << " type " << o.type << " not finite";
        if (o.x < 0 || o.x > 640 || o.y < 0 || o.y > 460)
            return ::testing::AssertionFailure()
                   << "frame " << frame << ": slot " << s << " type " << o.type << " at " << o.x << "," << o.y;
    }
    return ::testing::AssertionSuccess();
}

TEST(WorldSoak, HundredThousandFramesStaySound)
{
    resetWorld();
    seedRandom(4711);
    const struct {
        int mode, game;
    } phases[] = {{MODE_GAME, 1}, {MODE_GAME, 0}, {MODE_MENU, 1}, {MODE_MENU, 0}};
    const int framesPerPhase = 25000;
    long contacts = 0, liveSeen = 0;
    int frame = 0;
    for (auto phase : phases) {
        for (int k = 0; k < framesPerPhase; k++, frame++) {
            // A fresh crowd every few seconds of play, since walls and holes
            // thin the table out.
            if (k % 2500 == 0)
                buildTable(phase.mode, phase.game);
            if (pick(20) == 0)
                spawnObject(pick(13) - 1);
            if (pick(500) == 0)
                objects[pick(MAX_OBJECTS)].target = pick(MAX_OBJECTS);  // stale bindings
            fillControls();
            stepWorld();
            contacts += collisionSoundHold == 3;
            for (int s = 0; s < objectCount; s++)
                liveSeen += objects[s].live != 0;
            ASSERT_TRUE(worldIsSound(frame));
        }
    }
    EXPECT_EQ(frame, 100000);
    // The soak was not empty: there were contacts and a busy table.
    EXPECT_GT(contacts, 10000);
    EXPECT_GT(liveSeen, 1000000);
}

// A full table, and a spawn storm, never passes 255 slots.
TEST(WorldSoak, FullTableStaysInBounds)
{
    resetWorld();
    seedRandom(99);
    appMode = MODE_MENU;
    playerCount = 2;
    for (int k = 0; k < 2000; k++) {
        spawnObject(OBJ_LUNATIC);
        stepWorld();
        ASSERT_TRUE(worldIsSound(k));
    }
    EXPECT_LE(objectCount, MAX_OBJECTS);
}

}  // namespace
