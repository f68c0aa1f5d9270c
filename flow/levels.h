// The difficulty table and setupLevel, which fills the object table for a
// level, plays its sound, shows its story screen and holds its banner.
#pragma once

#include "world/objects.h"

extern int level;
extern int spitEnabled;
extern int spitOdds;
extern const DifficultyParams difficultyTable[5];

void setupLevel();
