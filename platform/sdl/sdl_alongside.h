// The SDL game's work beside the game: parts run on threads of their own
// while the game opens its window. The SDL platform table calls these.
#pragma once

#include <cstddef>

// Starts work(0) .. work(parts - 1), each on a thread of its own; a part that
// gets no thread runs here before this returns.
void sdlRunAlongside(void (*work)(int part), int parts);
// Waits for every part started since the last wait.
void sdlWaitAlongside();
