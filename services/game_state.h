// What screen the game is on and where a game stands: the few values that
// the world, the picture, the menu and the level logic all read.
#pragma once

enum AppMode {
    MODE_MENU = 1,
    MODE_GAME = 3
};

// MODE_MENU under the title screen (the world moves, nobody steers), MODE_GAME in a game.
extern int appMode;
// The current level, 0-based: 99 is the final level, shown as level + 1.
extern int level;
// Whether creatures may bind to each other this level, and the 1-in-n chance of a bind.
extern int spitEnabled;
extern int spitOdds;
// The cooperative level's opening quiet, in frames: set by the level set-up,
// counted down by the schedule; creatures spawn (and G letters appear) once it is negative.
extern int spawnHoldOff;
