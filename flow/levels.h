// The difficulty table and setupLevel, which fills the object table for a
// level, plays its sound, shows its story screen and holds its banner.
#pragma once

#include "world/objects.h"

extern const DifficultyParams difficultyTable[5];

void setupLevel();
