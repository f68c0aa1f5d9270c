// The shared game state declared in game_state.h; the menu, the level
// set-up and the progression write it, nearly everything reads it.
#include "services/game_state.h"

int appMode = MODE_MENU;
int level = 0;
int spitEnabled = 0;
int spitOdds = 0;
int spawnHoldOff = 0;
