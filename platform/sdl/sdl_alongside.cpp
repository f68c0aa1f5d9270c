// The SDL game's work beside the game, on POSIX threads: start-up paints its
// pictures while SDL connects to the display and opens the window. The SDL
// platform table calls these; nothing here knows SDL or the game.
#include "platform/sdl/sdl_alongside.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

// Linux 5.14 and later; an older kernel refuses it, and the pages come as they are touched.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

// Start-up splits its pictures into a few parts; more than this at once run in the caller.
const int MAX_THREADS = 8;

struct Part {
    void (*work)(int part);
    int part;
};

pthread_t threads[MAX_THREADS];
Part parts[MAX_THREADS];
int running;

// The game's thread talks to the display server all through start-up, and
// each answer wakes it on the core it last ran on. A thread of ours busy on
// that core would keep it waiting for a whole time slice, several times what
// the answer took, so the threads here keep off the core the caller is on.
bool startThread(pthread_t *thread, bool detached, void *(*run)(void *), void *argument)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    if (detached)
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    cpu_set_t others;
    const int here = sched_getcpu();
    if (here >= 0 && sched_getaffinity(0, sizeof others, &others) == 0 && CPU_ISSET(here, &others) &&
        CPU_COUNT(&others) > 1) {
        CPU_CLR(here, &others);
        pthread_attr_setaffinity_np(&attributes, sizeof others, &others);
    }
    const bool started = pthread_create(thread, &attributes, run, argument) == 0;
    pthread_attr_destroy(&attributes);
    return started;
}

void *runPart(void *argument)
{
    const Part *part = (const Part *)argument;
    part->work(part->part);
    return nullptr;
}

// A fresh page costs a fault when it is first written, several microseconds
// each; asked for in one call, on another core, the game finds them there.
// Writing the pages instead would race the caller's own writes.
struct Pages {
    void *start;
    size_t length;
};

// A large range is shared out between threads, this much each: the window's
// image must be ready within the millisecond or two before the first present.
const size_t PIECE_BYTES = 2 * 1024 * 1024;
const int MAX_PAGE_RANGES = 8;
Pages pageRanges[MAX_PAGE_RANGES];
int pageRangeCount;

// A call holds the process's memory map for reading while it works, and
// every mapping the game makes meanwhile (a thread's stack, SDL's buffers)
// waits for it to let go: the range goes in slices of a few pages. They go
// from its end to its start, since the game, once it writes there, goes the
// other way and would otherwise fault in the very pages being prepared.
const size_t SLICE_BYTES = 16 * 1024;

void *preparePages(void *argument)
{
    const Pages *pages = (const Pages *)argument;
    // Nobody waits for these threads, so they yield to everything else at
    // once: the display server woken on their core, above all.
    sched_param priority = {};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &priority);
    size_t end = pages->length;
    while (end > 0) {
        const size_t start = end > SLICE_BYTES ? end - SLICE_BYTES : 0;
        if (madvise((char *)pages->start + start, end - start, MADV_POPULATE_WRITE) != 0)
            break;
        end = start;
    }
    return nullptr;
}

}  // namespace

void sdlRunAlongside(void (*work)(int part), int count)
{
    for (int part = 0; part < count; part++) {
        if (running < MAX_THREADS) {
            parts[running] = Part{work, part};
            if (startThread(&threads[running], false, runPart, &parts[running])) {
                running++;
                continue;
            }
        }
        // No thread to be had: the part is done here, and is just as done.
        work(part);
    }
}

void sdlWaitAlongside()
{
    for (int k = 0; k < running; k++)
        pthread_join(threads[k], nullptr);
    running = 0;
}

void sdlPreparePagesAlongside(void *start, size_t length)
{
    // Only whole pages inside the range: the ones it shares with its
    // neighbours come as they are touched.
    const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    const uintptr_t first = ((uintptr_t)start + page - 1) / page * page;
    const uintptr_t end = ((uintptr_t)start + length) / page * page;
    for (uintptr_t from = first; from < end && pageRangeCount < MAX_PAGE_RANGES; from += PIECE_BYTES) {
        Pages *pages = &pageRanges[pageRangeCount++];
        *pages = Pages{(void *)from, (size_t)(end - from < PIECE_BYTES ? end - from : PIECE_BYTES)};
        pthread_t thread;
        startThread(&thread, true, preparePages, pages);
    }
}
