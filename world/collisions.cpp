// Placeholder definitions until the module is written.
#include "world/collisions.h"

int collisionSoundHold{};
void collideObjects() {}
