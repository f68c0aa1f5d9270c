// Cost of one composed frame on a crowded field against the anchor of a plain
// copy of the play field (x_memcpy, and the copy on its own), of its parts,
// and of making the sprites and backgrounds at start-up.
// Built into orbels_bench, which make bench runs.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/against_memcpy.h"
#include "tools/lib/field_copy.h"
#include "platform/headless/headless.h"
#include "render/backgrounds.h"
#include "render/frame.h"
#include "services/framebuffer.h"
#include "render/sprites.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "app/frame_loop.h"
#include "services/random.h"
#include "services/settings.h"
#include "services/window.h"
#include "world/objects.h"
#include "world/particles.h"

namespace {

void noPresent(const uint32_t *, const PlatformChanges *) {}

PlatformApi quietPlatform;

// A full table: five ships, then every other type in turn, spread over the
// field on a grid, some bound by spit lines, help labels on, and a full ring
// of particles that stand still and never expire.
void buildHeavyScene(int backgroundChoice, bool presentToHeadless)
{
    quietPlatform = headlessPlatform;
    quietPlatform.present = noPresent;
    platform = presentToHeadless ? &headlessPlatform : &quietPlatform;
    headlessReset();
    seedRandom(1);
    generateBackgrounds();
    generateSprites();
    convertLogoArt();
    background = backgroundChoice;
    appMode = MODE_GAME;
    gameMode = 1;
    level = 12;
    playerCount = 5;
    helpMode = 1;
    paused = false;
    fillPlayfield();
    drawStatusPanel();

    const int types[] = {OBJ_BALL,       OBJ_LETTER,  OBJ_BLACKHOLE,     OBJ_BBALL,  OBJ_INSPECTOR,
                         OBJ_MAGNETHOLE, OBJ_LUNATIC, OBJ_APPLEPOLISHER, OBJ_CREATOR};
    const int radii[] = {8, 8, 12, 16, 14, 12, 5, 32, 0};
    const char letters[] = {'A', 'M', 'T', 'G', 'S'};
    std::memset(objects, 0, sizeof objects);
    for (int i = 0; i < MAX_OBJECTS; i++) {
        GameObject &o = objects[i];
        const int k = i < 5 ? -1 : (i - 5) % 9;
        o.type = k < 0 ? OBJ_SHIP : types[k];
        o.radius = k < 0 ? 14 : radii[k];
        o.live = i < 5 ? 3 : 1;
        o.x = 20.5f + (float)(i % 17) * 37.3f;
        o.y = 15.5f + (float)(i / 17) * 29.1f;
        o.angle = 0.37f * (float)i;
        o.letter = o.type == OBJ_LETTER ? letters[i % 5] : ' ';
        o.target = i % 11 == 0 && i > 0 ? i - 7 : -1;
        o.thiefToolkit = i == 3;
        o.lives = 3;
        o.score = 1000 * i;
        o.accel = 1.2f;
        o.mass = 4.0f;
    }
    objectCount = MAX_OBJECTS;
    for (int i = 0; i < PARTICLE_CAPACITY; i++) {
        Particle &p = particles[i];
        p.x = (i * 37 % 640) * 256 + 128;
        p.y = (i * 53 % 460) * 256 + 128;
        p.vx = 0;
        p.vy = 0;
        p.life = 1 << 30;
        p.colour = 32 + i % 176;
    }
}

// Frames drawn one after the other, each beside the play-field memcpy timed
// in the same run, as the scene benchmarks report theirs.
void timeFrames(benchmark::State &state)
{
    const double anchor = fieldCopySeconds();
    FrameClock clock;
    clock.start();
    for (auto _ : state) {
        renderFrame();
        benchmark::ClobberMemory();
    }
    clock.stop();
    reportAgainstMemcpy(state, anchor, clock.seconds, (long)state.iterations());
}

void BM_RenderFrameWaves(benchmark::State &state)
{
    buildHeavyScene(2, false);
    timeFrames(state);
}
BENCHMARK(BM_RenderFrameWaves);

void BM_RenderFramePlain(benchmark::State &state)
{
    buildHeavyScene(0, false);
    timeFrames(state);
}
BENCHMARK(BM_RenderFramePlain);

// The same frame handed to the headless backend, which keeps a copy of it.
void BM_RenderFrameWavesHeadlessPresent(benchmark::State &state)
{
    buildHeavyScene(2, true);
    timeFrames(state);
}
BENCHMARK(BM_RenderFrameWavesHeadlessPresent);

// The same scene without help labels, to tell the text's share.
void BM_RenderFrameWavesNoLabels(benchmark::State &state)
{
    buildHeavyScene(2, false);
    helpMode = 0;
    timeFrames(state);
}
BENCHMARK(BM_RenderFrameWavesNoLabels);

// Only the help labels of the heavy scene, as the composition draws them.
void BM_LabelsOnly(benchmark::State &state)
{
    buildHeavyScene(2, false);
    const char *names[] = {"Orbels",        "Acceleration", "Black hole",    "BBALL!",  "Inspector",
                           "Magnetic hole", "Lunatic",      "APPLEPOLISHER", "Player 1"};
    for (auto _ : state) {
        for (int i = 0; i < MAX_OBJECTS; i++) {
            const GameObject &o = objects[i];
            drawLabel((int)o.x, (int)o.y, o.radius, names[i % 9], -1);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LabelsOnly);

// The whole repaint of the field and the status bar's area, as after a change
// of background or level; ordinary frames restore only under their marks.
void BM_FillPlayfieldWaves(benchmark::State &state)
{
    buildHeavyScene(2, false);
    for (auto _ : state) {
        fillPlayfield();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillPlayfieldWaves);

// The anchor the other figures are set beside: one copy of the 640x460 play field.
// The stars are made here: run on its own, before any scene has made them,
// the picture would still be untouched memory, every page of it the
// kernel's one page of zeros, and the copy would read from L1.
void BM_PlayfieldMemcpy(benchmark::State &state)
{
    seedRandom(1);
    generateBackgrounds();
    for (auto _ : state) {
        std::memcpy(frameBuffer.pixels, starsPicture, sizeof starsPicture);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlayfieldMemcpy);

void BM_StartupSpritesAndBackgrounds(benchmark::State &state)
{
    for (auto _ : state) {
        seedRandom(1);
        generateBackgrounds();
        generateSprites();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StartupSpritesAndBackgrounds)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Parts of the frame on their own, to tell what each costs after the
// background copy has pushed the picture out of the nearer caches.
void BM_ParticlesOnly(benchmark::State &state)
{
    buildHeavyScene(2, false);
    for (auto _ : state) {
        updateParticles();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ParticlesOnly);

void BM_FillThenParticles(benchmark::State &state)
{
    buildHeavyScene(2, false);
    for (auto _ : state) {
        fillPlayfield();
        updateParticles();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FillThenParticles);

}  // namespace
