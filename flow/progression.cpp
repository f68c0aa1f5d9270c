// The referee of each frame: the end-of-level countdown and its actions, and
// the spawn schedules of cooperative, final and deathmatch levels and of the
// title screen. levelTick is called by the frame loop after the census.
#include "flow/progression.h"

#include "flow/levels.h"
#include "flow/story.h"
#include "services/game_state.h"
#include "services/random.h"
#include "services/settings.h"
#include "services/window.h"
#include "world/objects.h"

int endCountdown = 0;
int endAction = 0;
int specialsActive = 0;

// Two seconds between the end of a level and what follows it.
const int END_FRAMES = 50;

// One draw per chance; callers test their conditions first so that a chance
// that cannot apply draws nothing.
static bool oneIn(int n)
{
    return gameRandom() % n == 0;
}

static void arm(int action)
{
    endCountdown = END_FRAMES;
    endAction = action;
}

static bool creaturesLeft()
{
    return ballCount != 0 || bballCount != 0 || inspectorCount != 0 || lunaticCount != 0;
}

static void runEndAction()
{
    switch (endAction) {
    case END_RESTART:
        setupLevel();
        break;
    case END_WON:
        startLevel = 0;
        level = 1;
        appMode = MODE_MENU;
        releaseCursor();
        showStory(storyScreens[STORY_WON].lineCount, storyScreens[STORY_WON].lines);
        break;
    case END_NEXT_LEVEL:
        // Something spawned in the frame that armed the countdown: play on
        // until the field is clear again.
        if (creaturesLeft())
            break;
        for (int i = 0; i < playerCount; i++) {
            if (objects[i].type == OBJ_SHIP && objects[i].live != 0)
                objects[i].score += 20 * objects[i].live;
        }
        level++;
        setupLevel();
        break;
    case END_GAME_OVER:
        showStory(storyScreens[STORY_GAME_OVER].lineCount, storyScreens[STORY_GAME_OVER].lines);
        appMode = MODE_MENU;
        releaseCursor();
        break;
    default:
        break;
    }
}

static void cooperativeTick()
{
    spawnHoldOff--;
    if (!creaturesLeft())
        arm(END_NEXT_LEVEL);

    // Every kind waits for the hold-off; the count conditions also keep the
    // divisions by level away from the levels where they would divide by zero.
    bool alone = playerCount == 1;
    if (spawnHoldOff < 0) {
        if (ballCount < 4 * level && oneIn(alone ? 310 - level : 260 - level))
            spawnObject(OBJ_BALL);
        if (lunaticCount < level - 80 && lunaticCount < 3 && oneIn(alone ? 910 - level : 560 - level))
            spawnObject(OBJ_LUNATIC);
        if (blackHoleCount < 4 * level - 20 && oneIn(512 / level + 412))
            spawnObject(OBJ_BLACKHOLE);
        int k = alone ? 12 : 10;
        if (bballCount < (level - k) * 4 && oneIn((110 - level) / 3 + 2024 / level + (alone ? 700 : 500)))
            spawnObject(OBJ_BBALL);
        if (inspectorCount < level / 70 && oneIn((260 - level) * 10))
            spawnObject(OBJ_INSPECTOR);
        if (magnetHoleCount < level / 20 + 1 && level >= 20 && oneIn(1000 / level + 500))
            spawnObject(OBJ_MAGNETHOLE);
    }

    // Losing the last ship outweighs a level cleared in the same frame.
    if (shipCount == 0)
        arm(END_GAME_OVER);
}

static void finalLevelTick()
{
    if (applepolisherCount == 0)
        arm(END_WON);
    if (ballCount < 15 && oneIn(40))
        spawnObject(OBJ_BALL);
    if (bballCount < 3 && oneIn(3000))
        spawnObject(OBJ_BBALL);
    // The boss and the last ship dying together is still a lost game.
    if (shipCount == 0)
        arm(END_GAME_OVER);
}

static void deathmatchAloneTick()
{
    if (oneIn(60))
        spawnObject(OBJ_BLACKHOLE);
    if (shipCount == 0) {
        objects[0].score -= 100;
        arm(END_RESTART);
    }
    if (lunaticCount == 0) {
        objects[0].score += 100;
        arm(END_RESTART);
    }
}

static void deathmatchTeamsTick()
{
    // Once the balls are gone the heavier creatures start to come.
    if (ballCount == 0)
        specialsActive = 1;
    if (lunaticCount < playerCount && oneIn(150))
        spawnObject(OBJ_LUNATIC);
    if (specialsActive == 1) {
        if (oneIn(100))
            spawnObject(OBJ_BBALL);
        if (oneIn(60))
            spawnObject(OBJ_BLACKHOLE);
        if (oneIn(400))
            spawnObject(OBJ_BBALL);
        if (oneIn(400))
            spawnObject(OBJ_INSPECTOR);
        if (oneIn(600))
            spawnObject(OBJ_MAGNETHOLE);
    }
    if (shipCount <= 1)
        arm(END_RESTART);
}

// A few creatures keep moving behind the title screen.
static void menuTick()
{
    if (ballCount < 5 && oneIn(50))
        spawnObject(OBJ_BALL);
    if (lunaticCount < 5 && oneIn(50))
        spawnObject(OBJ_LUNATIC);
    if (bballCount < 4 && oneIn(200))
        spawnObject(OBJ_BBALL);
}

void levelTick()
{
    if (appMode != MODE_GAME) {
        menuTick();
        return;
    }
    if (endCountdown != 0) {
        endCountdown--;
        if (endCountdown == 0)
            runEndAction();
        return;
    }
    if (gameMode == 1) {
        if (level == 99)
            finalLevelTick();
        else
            cooperativeTick();
    } else if (gameMode == 0) {
        if (playerCount == 1)
            deathmatchAloneTick();
        else
            deathmatchTeamsTick();
    }
}
