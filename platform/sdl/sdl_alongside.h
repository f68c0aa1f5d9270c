// The SDL game's work beside the game: parts run on threads of their own
// while the game opens its window. The SDL platform table calls these.
#pragma once

#include <cstddef>

// Starts work(0) .. work(parts - 1), each on a thread of its own; a part that
// gets no thread runs here before this returns.
void sdlRunAlongside(void (*work)(int part), int parts);
// Waits for every part started since the last wait.
void sdlWaitAlongside();
// Has the pages of [start, start + length) made ready for writing, on a
// thread of its own that nobody waits for. The memory and what it holds are
// left as they are, so the caller may use it at once; it only finds its pages
// there sooner. Where the system cannot do that, nothing happens.
void sdlPreparePagesAlongside(void *start, size_t length);
