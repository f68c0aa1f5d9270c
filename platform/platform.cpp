// The backend table the game calls through. Each program's main points it at
// the SDL backend, the headless one, or a recording layer around either.
#include "platform/platform.h"

const PlatformApi *platform = nullptr;

void runPartsInTurn(void (*work)(int part), int parts)
{
    for (int part = 0; part < parts; part++)
        work(part);
}

void waitForNoParts() {}
