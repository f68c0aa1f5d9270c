// The SDL game's work beside the game, on POSIX threads: start-up paints its
// pictures while SDL connects to the display and opens the window. The SDL
// platform table calls these; nothing here knows SDL or the game.
#include "platform/sdl/sdl_alongside.h"

#include <pthread.h>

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

void *runPart(void *argument)
{
    const Part *part = (const Part *)argument;
    part->work(part->part);
    return nullptr;
}

}  // namespace

void sdlRunAlongside(void (*work)(int part), int count)
{
    for (int part = 0; part < count; part++) {
        if (running < MAX_THREADS) {
            parts[running] = Part{work, part};
            if (pthread_create(&threads[running], nullptr, runPart, &parts[running]) == 0) {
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
