// The backend table the game calls through. Each program's main points it at
// the SDL backend, the headless one, or a recording layer around either.
#include "platform/platform.h"

const PlatformApi *platform = nullptr;
