// The difficulty table and setupLevel: physics constants, the objects each
// level starts with, its sound, story screen and one-second banner. Called at
// start-up, by startGame, and by levelTick on a restart or a cleared level.
#include "flow/levels.h"

#include <cmath>
#include <cstdio>

#include "flow/progression.h"
#include "flow/story.h"
#include "render/backgrounds.h"
#include "services/text.h"
#include "render/frame.h"
#include "services/framebuffer.h"
#include "services/game_state.h"
#include "services/pacing.h"
#include "services/settings.h"
#include "services/sound.h"
#include "services/window.h"
#include "world/particles.h"

// inspectorMass and lunaticMass sit in the rows only to complete the record;
// loading a row copies the other ten fields, so those two never change.
const DifficultyParams difficultyTable[5] = {
    // ship  ball  bball slow bounce ball letter hole  boss  insp lunatic ship
    //accel accel  accel down        mass mass   mass  mass  mass mass    mass
    {1.0f, 1.3f, 1.3f, 0.9f, 20.0f, 3.0f, 3.0f, 8.0f, 40.0f, 2.0f, 3.14f, 3.25f},  // VERY HARD
    {1.0f, 1.2f, 1.2f, 0.9f, 20.0f, 3.0f, 3.0f, 8.0f, 40.0f, 2.0f, 3.14f, 3.6f},   // HARD
    {1.2f, 1.2f, 1.2f, 0.9f, 20.0f, 3.0f, 3.0f, 8.0f, 34.0f, 2.0f, 3.14f, 4.0f},   // MEDIUM
    {2.0f, 1.2f, 1.2f, 0.8f, 20.0f, 3.0f, 3.0f, 8.0f, 24.0f, 2.0f, 3.14f, 5.0f},   // EASY
    {2.0f, 1.2f, 1.2f, 0.8f, 15.0f, 3.0f, 3.0f, 8.0f, 24.0f, 2.0f, 3.14f, 7.0f},   // VERY EASY
};

const int FINAL_LEVEL = 99;

static void loadDifficulty()
{
    if (difficulty < 0 || difficulty > 4)
        return;
    const DifficultyParams &row = difficultyTable[difficulty];
    difficultyParams.shipAccel = row.shipAccel;
    difficultyParams.ballAccel = row.ballAccel;
    difficultyParams.bballAccel = row.bballAccel;
    difficultyParams.slowdown = row.slowdown;
    difficultyParams.bounce = row.bounce;
    difficultyParams.ballMass = row.ballMass;
    difficultyParams.letterMass = row.letterMass;
    difficultyParams.holeMass = row.holeMass;
    difficultyParams.applepolisherMass = row.applepolisherMass;
    difficultyParams.shipMass = row.shipMass;
}

// The fields every placed object shares; position, live and letter follow
// once a free spot is found.
static void fillSlot(int slot, int type, int lives, int timer, float mass, float accel)
{
    GameObject &o = objects[slot];
    o.type = type;
    o.lives = lives;
    o.timer = timer;
    o.target = -1;
    o.thiefToolkit = 0;
    o.vx = 0.0f;
    o.vy = 0.0f;
    o.angle = 0.0f;
    o.mass = mass;
    o.radius = objectRadius(type);
    o.accel = accel;
}

// The slot keeps live 0 until it has a spot, so a set-up cut short by a full
// field leaves no active object at a stale position.
static bool placeSlot(int slot, int live)
{
    GameObject &o = objects[slot];
    if (!findFreePosition(float(o.radius), &o.x, &o.y))
        return false;
    o.live = live;
    o.letter = ' ';
    return true;
}

static void clearLive(int count)
{
    for (int i = 0; i < count && i < MAX_OBJECTS; i++)
        objects[i].live = 0;
}

// Ships are heavier early on so that beginners are not pushed around: a
// third more at level 0, falling to a twenty-fourth more at level 5; then
// 1/120 more per level, a fifth more at level 24 and none from level 25 on.
static float earlyShipMass()
{
    double mass = difficultyParams.shipMass;
    if (level < 5)
        mass *= 1.0 + (5 - level) * 0.06666666666666667;
    if (level < 25)
        mass *= 1.0 + level * 0.008333333333333333;
    return float(mass);
}

static bool setupCooperative()
{
    if (level > 30)
        spitEnabled = 1;
    spitOdds = 40 - level / 3;

    int n = int(std::sqrt(double(level * ((playerCount + 1) / 2) + 2 * playerCount)) + 3);
    if (n > 30)
        n = 30;
    objectCount = n;
    clearLive(n);
    spawnHoldOff = 1000 / (level + 1) + 100;

    float shipAccel = difficultyParams.shipAccel;
    for (int i = 0; i < n; i++) {
        if (i < playerCount) {
            fillSlot(i, OBJ_SHIP, 5, 100, earlyShipMass(), shipAccel);
            if (!placeSlot(i, 5))
                return false;
        } else {
            int type = i < playerCount + level / 90 ? OBJ_BBALL : OBJ_BALL;
            fillSlot(i, type, 1, 0, objectMass(type), shipAccel);
            if (!placeSlot(i, 1))
                return false;
        }
    }
    return true;
}

static bool setupFinalLevel()
{
    int n = playerCount + 10;
    objectCount = n;
    clearLive(n);

    // The set-up fixes only type, mass, radius, position and motion of the
    // boss; the rest gets what any other creature gets, not the slot's leftovers.
    GameObject &boss = objects[playerCount];
    fillSlot(playerCount, OBJ_APPLEPOLISHER, 1, 0, difficultyParams.applepolisherMass, difficultyParams.shipAccel);
    boss.radius = 32;
    boss.x = 320.0f;
    boss.y = 230.0f;
    boss.live = 1;
    boss.letter = ' ';

    // The ships stand evenly spaced on an ellipse around the boss, whatever
    // is already there.
    const double twoPi = 6.283185307179586;
    for (int i = 0; i < playerCount; i++) {
        fillSlot(i, OBJ_SHIP, 5, 100, objectMass(OBJ_SHIP), difficultyParams.shipAccel);
        double a = i * twoPi / playerCount;
        objects[i].x = float(320.0 + (640.0 / 3.0) * std::sin(a));
        objects[i].y = float(230.0 + (460.0 / 3.0) * std::cos(a));
        objects[i].live = 5;
        objects[i].letter = ' ';
    }

    for (int i = playerCount + 1; i < n; i++) {
        fillSlot(i, OBJ_BALL, 1, 0, objectMass(OBJ_BALL), difficultyParams.ballAccel);
        if (!placeSlot(i, 1))
            return false;
    }
    return true;
}

static bool setupDeathmatchAlone()
{
    spitEnabled = 1;
    spitOdds = 40;
    objectCount = 2;
    clearLive(2);
    float shipAccel = difficultyParams.shipAccel;
    fillSlot(0, OBJ_SHIP, 1, 99, objectMass(OBJ_SHIP), shipAccel);
    if (!placeSlot(0, 1))
        return false;
    // The lunatic starts bound to the lone ship.
    fillSlot(1, OBJ_LUNATIC, 1, 0, objectMass(OBJ_LUNATIC), shipAccel);
    objects[1].target = 0;
    if (!placeSlot(1, 1))
        return false;
    specialsActive = 0;
    return true;
}

static bool setupDeathmatchTeams()
{
    spitEnabled = 1;
    spitOdds = 40;
    int n = 3 * playerCount + 3;
    objectCount = n;
    clearLive(n);
    float shipAccel = difficultyParams.shipAccel;
    for (int i = 0; i < n; i++) {
        if (i < playerCount) {
            fillSlot(i, OBJ_SHIP, 1, 99, objectMass(OBJ_SHIP), shipAccel);
        } else {
            fillSlot(i, OBJ_BALL, 1, 0, objectMass(OBJ_BALL), shipAccel);
        }
        if (!placeSlot(i, 1))
            return false;
    }
    specialsActive = 0;

    // The holes and the inspector arrive through creators, so the players see
    // them coming.
    for (int i = 0; i < playerCount / 3 + 1; i++)
        spawnObject(OBJ_BLACKHOLE);
    spawnObject(OBJ_INSPECTOR);
    spawnObject(OBJ_MAGNETHOLE);
    return true;
}

static bool fillLevel()
{
    if (gameMode == 1)
        return level == FINAL_LEVEL ? setupFinalLevel() : setupCooperative();
    if (gameMode == 0)
        return playerCount == 1 ? setupDeathmatchAlone() : setupDeathmatchTeams();
    // No other mode can be set (the settings reader keeps only 0 or 1, and
    // so does the menu): should one appear, the table stays as it is.
    return true;
}

void setupLevel()
{
    loadDifficulty();
    clearParticles();
    spitEnabled = 0;
    if (maxLevel < level)
        maxLevel = level;

    // The start-up call: the constants are loaded, the table stays empty.
    if (appMode != MODE_GAME) {
        objectCount = 0;
        return;
    }

    // Objects already placed keep playing when the field has no room left.
    if (!fillLevel())
        return;

    endCountdown = 0;
    playSound(level == FINAL_LEVEL ? SND_END : SND_START);

    if (gameMode == 1) {
        const StoryScreen *story = storyForLevel(level, playerCount);
        if (story != nullptr)
            showStory(story->lineCount, story->lines);
    }

    // Esc on the story screen (or before it) leaves for the menu; the new
    // level's objects move on behind the menu.
    if (escapeHeld) {
        appMode = MODE_MENU;
        releaseCursor();
        escapeHeld = false;
        return;
    }

    fillPlayfield();
    char banner[24];
    if (gameMode == 1)
        std::snprintf(banner, sizeof banner, "SECTOR %i", level + 1);
    else
        std::snprintf(banner, sizeof banner, "GET READY");
    drawTextWhite(288, 226, banner);
    drawStatusBar();
    presentFrame();
    // Catch the deadline up to now, then hold the banner for a second.
    paceFrame(0);
    paceFrame(1000000);
    pumpMessages();
}
