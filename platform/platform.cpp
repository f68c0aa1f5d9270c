// The backend table the game calls through. Each program's main points it at
// the SDL, web or headless backend, or at a trace, recording or replay layer around one.
#include "platform/platform.h"

const PlatformApi *platform = nullptr;

void runPartsInTurn(void (*work)(int part), int parts)
{
    for (int part = 0; part < parts; part++)
        work(part);
}

void waitForNoParts() {}
