// One world step (forces, collisions, motion, walls) over a full table of
// 255 live objects, and the pairwise collision pass alone, each beside the
// play-field memcpy. The table is put back before every step, outside the timing.
// Built into orbels_bench, which make bench runs.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/against_memcpy.h"
#include "tools/lib/field_copy.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "services/game_state.h"
#include "services/random.h"
#include "services/settings.h"
#include "world/collisions.h"
#include "world/forces.h"
#include "world/objects.h"
#include "world/particles.h"

namespace {

ObjectTable saved;

// 255 objects on a 17 by 15 grid over the field, a little jittered, so that a
// few neighbours touch and most pairs are near misses, as in play.
void buildFullTable()
{
    platform = &headlessPlatform;
    headlessReset();
    seedRandom(2026);
    appMode = MODE_GAME;
    gameMode = 1;
    playerCount = 5;
    spitEnabled = 1;
    spitOdds = 20;
    memset(objects, 0, sizeof objects);
    static const int creatures[] = {OBJ_BALL,      OBJ_BALL, OBJ_BALL,      OBJ_LETTER, OBJ_BBALL,      OBJ_LUNATIC,
                                    OBJ_INSPECTOR, OBJ_BALL, OBJ_BLACKHOLE, OBJ_BALL,   OBJ_MAGNETHOLE, OBJ_BALL};
    for (int s = 0; s < MAX_OBJECTS; s++) {
        GameObject &o = objects[s];
        int type = s < 5 ? OBJ_SHIP : creatures[s % 12];
        o.type = type;
        o.live = type == OBJ_SHIP ? 3 : 1;
        o.lives = o.live;
        o.target = -1;
        o.radius = objectRadius(type);
        o.mass = objectMass(type);
        o.accel = difficultyParams.shipAccel;
        o.letter = type == OBJ_LETTER ? 'A' : ' ';
        int col = s % 17, row = s / 17;
        o.x = 25.0f + col * 36.5f + (gameRandom() % 100) / 25.0f;
        o.y = 25.0f + row * 29.0f + (gameRandom() % 100) / 25.0f;
        o.vx = (gameRandom() % 200 - 100) / 50.0f;
        o.vy = (gameRandom() % 200 - 100) / 50.0f;
    }
    objectCount = MAX_OBJECTS;
    memcpy(saved, objects, sizeof saved);
}

void restore()
{
    memcpy(objects, saved, sizeof objects);
    objectCount = MAX_OBJECTS;
    // Between two collision sounds, as on three frames out of four.
    collisionSoundHold = 2;
    seedRandom(7);
    clearParticles();
}

void BM_WorldStep(benchmark::State &state)
{
    buildFullTable();
    const double anchor = fieldCopySeconds();
    FrameClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        clock.start();
        applyForces();
        collideObjects();
        advanceObjects();
        checkWalls();
        benchmark::DoNotOptimize(objects);
        clock.stop();
    }
    reportAgainstMemcpy(state, anchor, clock.seconds, (long)state.iterations());
}
BENCHMARK(BM_WorldStep)->Unit(benchmark::kMicrosecond);

void BM_CollisionPass(benchmark::State &state)
{
    buildFullTable();
    const double anchor = fieldCopySeconds();
    FrameClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        clock.start();
        collideObjects();
        benchmark::DoNotOptimize(objects);
        clock.stop();
    }
    reportAgainstMemcpy(state, anchor, clock.seconds, (long)state.iterations());
}
BENCHMARK(BM_CollisionPass)->Unit(benchmark::kMicrosecond);

}  // namespace
