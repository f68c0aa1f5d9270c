// renderFrame on the scenes the game really makes, each beside the anchor
// of a memcpy of the play field timed in the same run (the x_memcpy counter is
// the frame's time over the copy's): the most crowded frame of the recorded
// ten-minute deathmatch, and the fullest table the spawn rules allow, with
// and without help labels. Also the picture hash of orbels-sim --hashes.
// Built into orbels_bench, which make bench runs.
#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/against_memcpy.h"
#include "tools/lib/field_copy.h"
#include "app/frame_loop.h"
#include "app/startup.h"
#include "platform/headless/headless.h"
#include "platform/replay/replay.h"
#include "render/backgrounds.h"
#include "render/sprites.h"
#include "services/controls.h"
#include "services/framebuffer.h"
#include "services/game_state.h"
#include "services/random.h"
#include "services/settings.h"
#include "services/window.h"
#include "tools/lib/picture_hash.h"
#include "world/objects.h"
#include "world/particles.h"

namespace {

void noPresent(const uint32_t *, const PlatformChanges *) {}
PlatformApi quietPlatform;

// What a scene needs to be drawn again and again as it was.
struct Scene {
    GameObject objects[MAX_OBJECTS];
    int objectCount;
    Particle particles[PARTICLE_CAPACITY];
    int particleWriteIndex;
    int appMode, gameMode, level, background, playerCount, helpMode;
    bool paused;
    int pass, liveObjects, liveParticles;
};

void keepScene(Scene &s)
{
    std::memcpy(s.objects, objects, sizeof objects);
    s.objectCount = objectCount;
    std::memcpy(s.particles, particles, sizeof particles);
    s.particleWriteIndex = particleWriteIndex;
    s.appMode = appMode;
    s.gameMode = gameMode;
    s.level = level;
    s.background = background;
    s.playerCount = playerCount;
    s.helpMode = helpMode;
    s.paused = paused;
}

void putScene(const Scene &s)
{
    std::memcpy(objects, s.objects, sizeof objects);
    objectCount = s.objectCount;
    std::memcpy(particles, s.particles, sizeof particles);
    particleWriteIndex = s.particleWriteIndex;
    appMode = s.appMode;
    gameMode = s.gameMode;
    level = s.level;
    background = s.background;
    playerCount = s.playerCount;
    helpMode = s.helpMode;
    paused = s.paused;
}

// The sprites and the field's pictures as start-up makes them, from a fixed
// seed: a scene taken elsewhere is drawn with these, and the seed moves the
// stars and waves about without changing what drawing them costs. Without
// them every sprite would be a blank table.
void makePictures()
{
    seedRandom(3);
    generateBackgrounds();
    generateSprites();
    convertLogoArt();
}

// Particles go on moving and dying from frame to frame; each frame of a
// benchmark starts from the scene's.
void putParticles(const Scene &s)
{
    std::memcpy(particles, s.particles, sizeof particles);
    particleWriteIndex = s.particleWriteIndex;
}

int countLive(int *liveParticles)
{
    int n = 0;
    for (int i = 0; i < objectCount; i++)
        n += objects[i].live != 0 && objects[i].type != OBJ_NONE;
    *liveParticles = 0;
    for (const Particle &p : particles)
        *liveParticles += p.life > 0;
    return n;
}

// ------------------------------------------------ the recorded game's frame

Scene crowded;
int replayPass;
jmp_buf replayDone;

void keepIfMoreCrowded()
{
    replayPass++;
    int liveParticles = 0;
    const int live = countLive(&liveParticles);
    if (live > crowded.liveObjects || (live == crowded.liveObjects && liveParticles > crowded.liveParticles)) {
        keepScene(crowded);
        crowded.pass = replayPass;
        crowded.liveObjects = live;
        crowded.liveParticles = liveParticles;
    }
}

void replayEnded(int code)
{
    longjmp(replayDone, code + 1);
}

// Replays the recording in a child process of its own, which starts from
// the globals as the program starts and leaves this one's alone, in a
// scratch folder; the child sends back the pass with the most live objects
// (the most live particles among equals).
void replayInChild(int out)
{
    char folder[] = "/tmp/orbels-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        _exit(2);
    const std::string recording = std::string(ORBELS_SOURCE_DIR) + "/tests/replays/ten-minutes.orr";
    headlessReset();
    headlessKeepFrames(false);
    headlessSetFrameHook(keepIfMoreCrowded);
    headlessSetExitHook(replayEnded);
    platform = startReplay(&headlessPlatform, recording.c_str(), REPLAY_OUTPUTS_ONLY);
    int code = -1;
    if (platform && replayInstallSettings()) {
        code = setjmp(replayDone);
        if (code == 0)
            startProgram();
        code -= 1;
    }
    if (code != 0)
        std::fprintf(stderr, "orbels_bench: the replay of %s failed: %s\n", recording.c_str(), replayError());
    std::remove("Orbels.cfg");
    if (chdir("/") != 0 || rmdir(folder) != 0) {}
    const char *bytes = (const char *)&crowded;
    size_t left = code == 0 ? sizeof crowded : 0;
    while (left > 0) {
        ssize_t n = write(out, bytes, left);
        if (n <= 0)
            break;
        bytes += n;
        left -= (size_t)n;
    }
    _exit(code == 0 ? 0 : 1);
}

bool findCrowdedFrame(std::string *error)
{
    static bool found, tried;
    if (!tried) {
        tried = true;
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            *error = "no pipe";
            return false;
        }
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            replayInChild(pipeEnds[1]);
        }
        close(pipeEnds[1]);
        char *bytes = (char *)&crowded;
        size_t got = 0;
        while (child > 0 && got < sizeof crowded) {
            ssize_t n = read(pipeEnds[0], bytes + got, sizeof crowded - got);
            if (n <= 0)
                break;
            got += (size_t)n;
        }
        close(pipeEnds[0]);
        int status = 0;
        if (child > 0)
            waitpid(child, &status, 0);
        found = child > 0 && got == sizeof crowded && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!found)
        *error = "the recorded game could not be replayed (see above)";
    return found;
}

// Before main, while every global still has the value a starting program
// finds, whatever the benchmarks run before this one change.
std::string crowdedError;
const bool crowdedFound = findCrowdedFrame(&crowdedError);

void BM_RenderFrameRecordedCrowded(benchmark::State &state)
{
    if (!crowdedFound) {
        state.SkipWithError(crowdedError.c_str());
        return;
    }
    quietPlatform = headlessPlatform;
    quietPlatform.present = noPresent;
    platform = &quietPlatform;
    makePictures();
    putScene(crowded);
    fillPlayfield();
    drawStatusPanel();
    forgetDrawnAreas();
    renderFrame();
    const double anchor = fieldCopySeconds();
    FrameClock clock;
    for (auto _ : state) {
        state.PauseTiming();
        putParticles(crowded);
        state.ResumeTiming();
        clock.start();
        renderFrame();
        benchmark::ClobberMemory();
        clock.stop();
    }
    reportAgainstMemcpy(state, anchor, clock.seconds, (long)state.iterations());
    char label[96];
    std::snprintf(label, sizeof label, "pass %d: %d objects, %d particles, background %d, labels %s", crowded.pass,
                  crowded.liveObjects, crowded.liveParticles, crowded.background, crowded.helpMode ? "on" : "off");
    state.SetLabel(label);
}
BENCHMARK(BM_RenderFrameRecordedCrowded);

// ------------------------------------------------- the realistic full table

Scene fullest;

// The fullest table a game reaches: three ships, the boss, five magnetic
// holes, three lunatics, the rest Orbels and every third a BBALL, 255
// objects spread over the field, and the particles of two explosions.
void buildFullestScene()
{
    static bool built;
    if (built)
        return;
    built = true;
    quietPlatform = headlessPlatform;
    quietPlatform.present = noPresent;
    platform = &quietPlatform;
    headlessReset();
    makePictures();
    background = 2;
    appMode = MODE_GAME;
    gameMode = 1;
    level = 99;
    playerCount = 3;
    paused = false;
    fillPlayfield();
    drawStatusPanel();
    std::memset(objects, 0, sizeof objects);
    for (int i = 0; i < MAX_OBJECTS; i++) {
        GameObject &o = objects[i];
        int type = i % 3 == 0 ? OBJ_BBALL : OBJ_BALL;
        if (i < 3)
            type = OBJ_SHIP;
        else if (i == 3)
            type = OBJ_APPLEPOLISHER;
        else if (i < 9)
            type = OBJ_MAGNETHOLE;
        else if (i < 12)
            type = OBJ_LUNATIC;
        o.type = type;
        o.radius = objectRadius(type);
        o.live = type == OBJ_SHIP ? 3 : 1;
        o.target = -1;
        o.x = (float)(o.radius + 2 + gameRandom() % (636 - 2 * o.radius));
        o.y = (float)(o.radius + 2 + gameRandom() % (456 - 2 * o.radius));
        o.angle = 0.37f * (float)i;
        o.lives = 3;
        o.score = 1000 * i;
        o.accel = 1.2f;
        o.mass = 4.0f;
        o.letter = ' ';
    }
    objectCount = MAX_OBJECTS;
    // A BBALL and an Orbel just destroyed: about a thousand particles.
    clearParticles();
    spawnExplosion(200, 150, OBJ_BBALL, ' ', 20);
    spawnExplosion(450, 330, OBJ_BALL, ' ', 21);
    keepScene(fullest);
}

void BM_RenderFrameFullestTable(benchmark::State &state)
{
    buildFullestScene();
    putScene(fullest);
    platform = &quietPlatform;
    helpMode = (int)state.range(0);
    forgetDrawnAreas();
    renderFrame();
    const double anchor = fieldCopySeconds();
    FrameClock clock;
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        putParticles(fullest);
        // Everything moves a pixel or two from frame to frame.
        frame++;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            objects[i].x = fullest.objects[i].x + (float)((frame + i) % 3);
            objects[i].y = fullest.objects[i].y + (float)((frame + 2 * i) % 3);
        }
        state.ResumeTiming();
        clock.start();
        renderFrame();
        benchmark::ClobberMemory();
        clock.stop();
    }
    reportAgainstMemcpy(state, anchor, clock.seconds, (long)state.iterations());
    state.SetLabel(helpMode ? "labels" : "no labels");
}
BENCHMARK(BM_RenderFrameFullestTable)->Arg(0)->Arg(1);

// The hash of every pass of orbels-sim --hashes, over the whole picture.
void BM_PictureHash(benchmark::State &state)
{
    static uint32_t picture[SCREEN_WIDTH * SCREEN_HEIGHT];
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; i++)
        picture[i] = (uint32_t)i * 2246822519u;
    const double anchor = fieldCopySeconds();
    FrameClock clock;
    uint64_t h = 0;
    for (auto _ : state) {
        clock.start();
        h += pictureHash(picture, SCREEN_WIDTH * SCREEN_HEIGHT);
        benchmark::DoNotOptimize(h);
        clock.stop();
    }
    reportAgainstMemcpy(state, anchor, clock.seconds, (long)state.iterations());
}
BENCHMARK(BM_PictureHash);

}  // namespace
