// The scripted backend: no display and no sound device, a virtual clock that
// moves only when the program waits, and input from a script. Tests and tools drive it.
#pragma once

#include "platform/platform.h"

extern const PlatformApi headlessPlatform;
