// Placeholder definitions until the module is written.
#include "flow/progression.h"

int endCountdown{};
int endAction{};
int spawnHoldOff{};
int specialsActive{};
void levelTick() {}
