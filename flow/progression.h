// The referee of each frame: the end-of-level countdown and its actions, the
// spawn schedules of cooperative, final and deathmatch levels, and the menu's.
#pragma once

enum EndAction {
    END_RESTART = 1,
    END_WON = 2,
    END_NEXT_LEVEL = 3,
    END_GAME_OVER = 4
};

extern int endCountdown;
extern int endAction;
extern int specialsActive;

void levelTick();
