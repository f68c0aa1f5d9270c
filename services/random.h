// The game's one random generator: the classic linear congruential one
// (state * 214013 + 2531011, result bits 16 to 30). Seeded once at start-up;
// the world, the level flow and the backgrounds draw from it.
#pragma once

extern unsigned int randomState;

void seedRandom(unsigned int seed);

// The next value, 0 to 32767.
int gameRandom();
