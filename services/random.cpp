// The game's one random generator, the classic linear congruential form.
// Every draw of the game goes through gameRandom, so a seed fixes a whole run.
#include "services/random.h"

unsigned int randomState = 1;

void seedRandom(unsigned int seed)
{
    randomState = seed;
}

int gameRandom()
{
    randomState = randomState * 214013u + 2531011u;
    return (int)((randomState >> 16) & 0x7FFF);
}
