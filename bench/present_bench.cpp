// The SDL present's search for what changed, at 2x, over real title-screen
// frames: comparing every row with the last picture, and comparing only the
// spans the game names, with that picture in the cache and out of it; each
// beside a memcpy of the play field timed in the same run (x_memcpy is a
// present's time over the copy's).
// Built into orbels_bench, which make bench runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bench/against_memcpy.h"
#include "tools/lib/field_copy.h"
#include "app/startup.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_upscale.h"

namespace {

const int PICTURE_PIXELS = PLATFORM_WIDTH * PLATFORM_HEIGHT;
// The title from two seconds in, as scripts/measure-cpu takes it, for two seconds.
const int SKIPPED_PRESENTS = 50;
const int KEPT_PRESENTS = 50;

struct TitlePresent {
    std::vector<uint32_t> pixels;
    bool named;
    PlatformChanges changes;
};
std::vector<TitlePresent> title;

// -------------------------------------------- the title, in a child process

int captureOut = -1;
int presentsSeen;
jmp_buf captureDone;

void writeAll(const void *bytes, size_t length)
{
    const char *at = (const char *)bytes;
    while (length > 0) {
        const ssize_t n = write(captureOut, at, length);
        if (n <= 0)
            _exit(1);
        at += n;
        length -= (size_t)n;
    }
}

void capturePresent(const uint32_t *pixels, const PlatformChanges *changes)
{
    if (++presentsSeen <= SKIPPED_PRESENTS)
        return;
    static const PlatformChanges none = {};
    const bool named = changes != nullptr;
    writeAll(pixels, PICTURE_PIXELS * sizeof(uint32_t));
    writeAll(&named, sizeof named);
    writeAll(named ? changes : &none, sizeof none);
    if (presentsSeen == SKIPPED_PRESENTS + KEPT_PRESENTS)
        longjmp(captureDone, 1);
}

void leave(int)
{
    _exit(1);
}

// The program as it starts, on the headless backend with a fixed seed, in a
// scratch folder and a process of its own, so this one's globals are left alone.
void runTitleInChild()
{
    char folder[] = "/tmp/orbels-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0)
        _exit(2);
    static PlatformApi capturing;
    headlessReset();
    headlessSetSeedTime(7);
    headlessKeepFrames(false);
    headlessSetExitHook(leave);
    capturing = headlessPlatform;
    capturing.present = capturePresent;
    platform = &capturing;
    if (setjmp(captureDone) == 0)
        startProgram();
    std::remove("Orbels.cfg");
    if (chdir("/") != 0 || rmdir(folder) != 0) {}
    _exit(0);
}

bool readAll(int from, void *bytes, size_t length)
{
    char *at = (char *)bytes;
    while (length > 0) {
        const ssize_t n = read(from, at, length);
        if (n <= 0)
            return false;
        at += n;
        length -= (size_t)n;
    }
    return true;
}

bool captureTitle()
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        captureOut = ends[1];
        runTitleInChild();
    }
    close(ends[1]);
    title.resize(KEPT_PRESENTS);
    bool complete = child > 0;
    for (TitlePresent &p : title) {
        p.pixels.resize(PICTURE_PIXELS);
        complete = complete && readAll(ends[0], p.pixels.data(), PICTURE_PIXELS * sizeof(uint32_t)) &&
                   readAll(ends[0], &p.named, sizeof p.named) && readAll(ends[0], &p.changes, sizeof p.changes);
    }
    close(ends[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return complete && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Before main, while every global still has the value a starting program finds.
const bool titleCaptured = captureTitle();

// ---------------------------------------------------------------- the runs

// The window's copy of the last picture pushed out to memory, as the 40 ms
// between two frames of the game leave it: untouched since the last present,
// it is seldom still in a cache when the next one compares with it.
#if defined(__SSE2__)
const bool CAN_PUSH_OUT_OF_CACHES = true;
void pushOutOfCaches(const void *at, size_t bytes)
{
    for (size_t offset = 0; offset < bytes; offset += 64)
        _mm_clflush((const char *)at + offset);
    _mm_mfence();
}
#else
const bool CAN_PUSH_OUT_OF_CACHES = false;
void pushOutOfCaches(const void *, size_t) {}
#endif

// Each pass presents the frames in order from the first, the window's copy
// starting as the first, and times the presents alone; state.range(0) says
// whether the spans named are used. Unless state.range(2) is set, all of it
// is in the cache, as it is not in the game; with it set, the copy is pushed
// out of the caches before each present (untimed), which is about half of what
// makes the game's presents cost more than these.
// state.range(1) set: the smoothed picture of a window a panel makes too
// short for the sharp 2x one (1250x1000, twice the size filtered down).
void BM_TitlePresentAt2x(benchmark::State &state)
{
    if (!titleCaptured) {
        state.SkipWithError("the title screen could not be captured");
        return;
    }
    const bool useNames = state.range(0) != 0;
    const bool smoothed = state.range(1) != 0;
    const bool cold = state.range(2) != 0;
    if (cold && !CAN_PUSH_OUT_OF_CACHES) {
        state.SkipWithError("no way to push the copy out of the caches on this machine");
        return;
    }
    static ScalerLayout layout;
    const Letterbox box = smoothed ? Letterbox{2, 0, 0, 1250, 1000, true}
                                   : Letterbox{2, 0, 0, 2 * PLATFORM_WIDTH, 2 * PLATFORM_HEIGHT, false};
    prepareScaler(&layout, &box);
    static uint32_t last[PICTURE_PIXELS], frame[PICTURE_PIXELS];
    std::vector<uint32_t> window((size_t)layout.width * layout.height);
    bool tiles[TILE_ROWS * TILE_COLUMNS];
    const double anchor = fieldCopySeconds();
    RowBand bands[MAX_BANDS];
    double seconds = 0, bandSeconds = 0;
    long presents = 0, tilesChanged = 0;
    for (auto _ : state) {
        std::memcpy(last, title[0].pixels.data(), sizeof last);
        for (int i = 1; i < KEPT_PRESENTS; i++) {
            // The game draws each frame into the one buffer, as here.
            std::memcpy(frame, title[i].pixels.data(), sizeof frame);
            const PlatformChanges *named = useNames && title[i].named ? &title[i].changes : nullptr;
            if (cold)
                pushOutOfCaches(last, sizeof last);
            const auto start = std::chrono::steady_clock::now();
            tilesChanged += drawChangedPixels(&layout, frame, last, named, tiles, window.data(), layout.width * 4);
            benchmark::ClobberMemory();
            const auto drawn = std::chrono::steady_clock::now();
            seconds += std::chrono::duration<double>(drawn - start).count();
            // The rectangles the window is then told about, timed apart.
            benchmark::DoNotOptimize(changedBands(&layout, tiles, bands, MAX_BANDS));
            benchmark::ClobberMemory();
            bandSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - drawn).count();
        }
        presents += KEPT_PRESENTS - 1;
    }
    reportAgainstMemcpy(state, anchor, seconds, presents);
    state.counters["bands_us"] = bandSeconds / (double)presents * 1e6;
    state.counters["tiles"] = (double)tilesChanged / (double)presents;
    state.SetLabel(std::string(useNames ? "the spans named" : "every row") + (smoothed ? ", smoothed" : "") +
                   (cold ? ", last picture cold" : ""));
}
BENCHMARK(BM_TitlePresentAt2x)->Args({0, 0, 0})->Args({1, 0, 0})->Args({1, 1, 0})->Args({1, 0, 1})->Args({1, 1, 1});

}  // namespace
