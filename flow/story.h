// The story screens that brief the player between cooperative levels and end
// a game. setupLevel picks a level's screen with storyForLevel; levelTick
// shows the closing and "GAME OVER" screens; showStory draws and waits.
#pragma once

struct StoryScreen {
    int lineCount;
    const char *const *lines;
};

enum StoryId {
    STORY_OPENING,       // level 0
    STORY_BLACK_HOLES,   // level 6
    STORY_BOSS_WARNING,  // level 11 with several players, 13 with one
    STORY_MAGNET_HOLES,  // level 20
    STORY_SPIT,          // level 31
    STORY_THIEVES,       // level 40
    STORY_GIVE_BACK,     // level 50
    STORY_CHIP,          // level 60
    STORY_INSPECTORS,    // level 70
    STORY_LUNATICS,      // level 80
    STORY_ALARM_ZONE,    // level 90
    STORY_FINAL_BASE,    // level 99
    STORY_WON,
    STORY_GAME_OVER,
    STORY_COUNT
};

extern const StoryScreen storyScreens[STORY_COUNT];

// The screen shown before a cooperative level, or nullptr when the level has none.
const StoryScreen *storyForLevel(int level, int playerCount);

// Draws the screen and blocks until a new key press or a held button.
void showStory(int lineCount, const char *const *lines);
