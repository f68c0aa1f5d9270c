// levelTick: the countdown and the four end actions, the end tests of each
// kind of level, which chances draw a random value and when, and over many
// frames with a fixed seed the levels from which each creature kind appears.
#include "flow/story.h"
#include "flow_fixture.h"
#include "services/game_state.h"

namespace {

class LevelTickTest : public FlowTest
{
protected:
    // A cooperative level in play: ships in the first slots, one ball, counts to match.
    void playLevel(int players, int lvl)
    {
        appMode = MODE_GAME;
        gameMode = 1;
        playerCount = players;
        level = lvl;
        endCountdown = 0;
        objectCount = players;
        for (int i = 0; i < players; i++) {
            objects[i].type = OBJ_SHIP;
            objects[i].live = 5;
            objects[i].lives = 5;
            objects[i].radius = 14;
            objects[i].x = 60.0f + 40.0f * i;
            objects[i].y = 60.0f;
        }
        shipCount = players;
    }
};

// How many values the generator gave since `seed`, up to a limit.
int drawsSince(unsigned int seed, int limit = 1000)
{
    unsigned int now = randomState;
    randomState = seed;
    int n = 0;
    while (randomState != now && n < limit) {
        gameRandom();
        n++;
    }
    randomState = now;
    return n;
}

// A seed whose next values all miss their chances, so that no spawn (and no
// draw of a spawn's own) muddles the count.
unsigned int seedMissing(const int *odds, int count)
{
    for (unsigned int seed = 1;; seed++) {
        randomState = seed;
        bool missAll = true;
        for (int i = 0; i < count; i++)
            missAll = missAll && gameRandom() % odds[i] != 0;
        if (missAll) {
            randomState = seed;
            return seed;
        }
    }
}

TEST_F(LevelTickTest, CountdownFramesRunNothingElse)
{
    playLevel(1, 30);
    spawnHoldOff = -1;
    ballCount = 0;  // would arm the level change if tested
    endCountdown = 5;
    endAction = END_NEXT_LEVEL;
    unsigned int seed = randomState;
    levelTick();
    EXPECT_EQ(endCountdown, 4);
    EXPECT_EQ(spawnHoldOff, -1);
    EXPECT_EQ(randomState, seed);
    EXPECT_EQ(level, 30);
}

TEST_F(LevelTickTest, ClearedLevelGivesLifeBonusAndNextLevel)
{
    playLevel(2, 5);
    objects[0].live = 3;
    objects[0].score = 10;
    objects[1].live = 0;  // a ship between lives earns nothing
    objects[1].score = 40;
    endCountdown = 1;
    endAction = END_NEXT_LEVEL;
    ballCount = bballCount = inspectorCount = lunaticCount = 0;
    blackHoleCount = 2;  // holes do not hold a level up
    queueKeyTap();       // the black-hole briefing of level 6
    int presents = headlessPresentCount();
    levelTick();
    EXPECT_EQ(objects[0].score, 70);
    EXPECT_EQ(objects[1].score, 40);
    EXPECT_EQ(level, 6);
    EXPECT_EQ(endCountdown, 0);
    EXPECT_EQ(objects[0].live, 5);
    EXPECT_EQ(objects[1].live, 5);
    EXPECT_EQ(headlessPresentCount() - presents, 2);  // briefing and banner
    EXPECT_EQ(appMode, MODE_GAME);
}

// A creature spawned in the frame that armed the countdown cancels the change.
TEST_F(LevelTickTest, LevelChangeIsCancelledWhenCreaturesCameBack)
{
    int *counters[] = {&ballCount, &bballCount, &inspectorCount, &lunaticCount};
    for (int *counter : counters) {
        playLevel(1, 5);
        objects[0].score = 0;
        endCountdown = 1;
        endAction = END_NEXT_LEVEL;
        ballCount = bballCount = inspectorCount = lunaticCount = 0;
        *counter = 1;
        levelTick();
        EXPECT_EQ(level, 5);
        EXPECT_EQ(objects[0].score, 0);
        EXPECT_EQ(endCountdown, 0);
    }
}

TEST_F(LevelTickTest, WonGameReturnsToTheMenuAtLevelOne)
{
    playLevel(1, 99);
    startLevel = 42;
    endCountdown = 1;
    endAction = END_WON;
    controls[0] = 10;
    clipCursorToField();
    queueKeyTap();
    int presents = headlessPresentCount();
    levelTick();
    EXPECT_EQ(appMode, MODE_MENU);
    EXPECT_EQ(startLevel, 0);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(headlessPresentCount() - presents, 1);  // the closing story
    EXPECT_FALSE(headlessCursorClipped(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(objectCount, 1);  // the table is left to the menu
}

TEST_F(LevelTickTest, GameOverShowsItsScreenThenTheMenu)
{
    playLevel(1, 17);
    endCountdown = 1;
    endAction = END_GAME_OVER;
    queueKeyTap();
    int presents = headlessPresentCount();
    levelTick();
    EXPECT_EQ(appMode, MODE_MENU);
    EXPECT_EQ(level, 17);
    EXPECT_EQ(headlessPresentCount() - presents, 1);
}

TEST_F(LevelTickTest, UnknownEndActionDoesNothing)
{
    playLevel(1, 3);
    endCountdown = 1;
    endAction = 9;
    levelTick();
    EXPECT_EQ(appMode, MODE_GAME);
    EXPECT_EQ(level, 3);
    EXPECT_EQ(endCountdown, 0);
}

TEST_F(LevelTickTest, CooperativeEndTests)
{
    struct Case {
        int balls, bballs, inspectors, lunatics, ships, holes;
        int countdown, action;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 1, 3, 50, END_NEXT_LEVEL},  // holes left: still cleared
        {1, 0, 0, 0, 1, 0, 0, 0},
        {0, 1, 0, 0, 1, 0, 0, 0},
        {0, 0, 1, 0, 1, 0, 0, 0},
        {0, 0, 0, 1, 1, 0, 0, 0},
        {2, 0, 0, 0, 0, 0, 50, END_GAME_OVER},
        {0, 0, 0, 0, 0, 0, 50, END_GAME_OVER},  // game over beats a cleared level
    };
    for (const Case &c : cases) {
        playLevel(1, 0);
        spawnHoldOff = 10;
        endAction = 0;
        ballCount = c.balls;
        bballCount = c.bballs;
        inspectorCount = c.inspectors;
        lunaticCount = c.lunatics;
        shipCount = c.ships;
        blackHoleCount = c.holes;
        levelTick();
        EXPECT_EQ(endCountdown, c.countdown);
        EXPECT_EQ(endAction, c.action);
        EXPECT_EQ(spawnHoldOff, 9);
    }
}

TEST_F(LevelTickTest, FinalLevelEndTests)
{
    struct Case {
        int bosses, ships, countdown, action;
    };
    const Case cases[] = {
        {1, 1, 0, 0},
        {0, 1, 50, END_WON},
        {1, 0, 50, END_GAME_OVER},
        {0, 0, 50, END_GAME_OVER},  // boss and last ship in the same frame
    };
    for (const Case &c : cases) {
        playLevel(1, 99);
        spawnHoldOff = 10;
        endAction = 0;
        ballCount = 15;
        bballCount = 3;
        applepolisherCount = c.bosses;
        shipCount = c.ships;
        unsigned int seed = randomState;
        levelTick();
        EXPECT_EQ(endCountdown, c.countdown);
        EXPECT_EQ(endAction, c.action);
        EXPECT_EQ(spawnHoldOff, 10);   // not used on the final level
        EXPECT_EQ(randomState, seed);  // both spawn limits reached: nothing drawn
    }
}

TEST_F(LevelTickTest, LoneDeathmatchScoresAndRestarts)
{
    struct Case {
        int ships, lunatics, score;
        bool restart;
    };
    const Case cases[] = {
        {1, 1, 0, false},
        {0, 1, -100, true},
        {1, 0, 100, true},
        {0, 0, 0, true},
    };
    for (const Case &c : cases) {
        playLevel(1, 0);
        gameMode = 0;
        objects[0].score = 0;
        endCountdown = 0;
        shipCount = c.ships;
        lunaticCount = c.lunatics;
        const int odds[] = {60};
        seedMissing(odds, 1);
        levelTick();
        EXPECT_EQ(objects[0].score, c.score);
        EXPECT_EQ(endCountdown, c.restart ? 50 : 0);
        if (c.restart) {
            EXPECT_EQ(endAction, END_RESTART);
        }
    }
}

TEST_F(LevelTickTest, TeamDeathmatchRestartsWithOneSurvivor)
{
    for (int ships = 0; ships <= 4; ships++) {
        playLevel(4, 0);
        gameMode = 0;
        endCountdown = 0;
        ballCount = 3;
        lunaticCount = 4;
        specialsActive = 0;
        shipCount = ships;
        unsigned int seed = randomState;
        levelTick();
        EXPECT_EQ(endCountdown, ships <= 1 ? 50 : 0) << ships << " ships";
        EXPECT_EQ(randomState, seed);  // lunatics full, specials not yet on
    }
}

TEST_F(LevelTickTest, RestartActionSetsTheLevelUpAgain)
{
    gameMode = 0;
    playerCount = 2;
    appMode = MODE_GAME;
    setupLevel();
    objects[0].score = 300;
    objects[1].score = -100;
    objects[1].live = 0;
    endCountdown = 1;
    endAction = END_RESTART;
    levelTick();
    EXPECT_EQ(objects[0].score, 300);
    EXPECT_EQ(objects[1].score, -100);
    EXPECT_EQ(objects[1].live, 1);
    EXPECT_EQ(level, 0);
}

// Which chances draw a value in one frame: only those whose conditions hold,
// in the listed order, each its own value.
TEST_F(LevelTickTest, ChancesDrawOnlyWhenTheirConditionsHold)
{
    struct Case {
        const char *what;
        int mode, players, lvl, holdOff;
        int balls, lunatics, holes, bballs, inspectors, magnets;
        int specials;
        int odds[8];
        int draws;
    };
    const Case cases[] = {
        {"hold-off not yet over", 1, 1, 98, 1, 0, 0, 0, 0, 0, 0, 0, {}, 0},
        {"level 0 draws nothing", 1, 1, 0, -5, 0, 0, 0, 0, 0, 0, 0, {}, 0},
        {"level 1, one player: a ball", 1, 1, 1, -5, 1, 0, 0, 0, 0, 0, 0, {309}, 1},
        {"level 1, full of balls", 1, 1, 1, -5, 4, 0, 0, 0, 0, 0, 0, {}, 0},
        {"level 6: ball and black hole", 1, 2, 6, -5, 1, 0, 0, 0, 0, 0, 0, {254, 497}, 2},
        {"level 20, two players", 1, 2, 20, -5, 1, 0, 0, 0, 0, 0, 0, {240, 437, 631, 550}, 4},
        {"level 20, one player", 1, 1, 20, -5, 1, 0, 0, 0, 0, 0, 0, {290, 437, 831, 550}, 4},
        {"level 20, magnets full", 1, 1, 20, -5, 1, 0, 0, 0, 0, 2, 0, {290, 437, 831}, 3},
        {"level 70: inspector too", 1, 1, 70, -5, 1, 0, 0, 0, 0, 0, 0, {240, 419, 741, 1900, 514}, 5},
        {"level 81: a lunatic", 1, 2, 81, -5, 1, 0, 0, 0, 1, 0, 0, {179, 479, 418, 533, 512}, 5},
        {"level 83, three lunatics", 1, 2, 83, -5, 1, 3, 0, 0, 1, 0, 0, {177, 418, 533, 512}, 4},
        {"final level", 1, 1, 99, 5, 3, 0, 0, 0, 0, 0, 0, {40, 3000}, 2},
        {"lone deathmatch", 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, {60}, 1},
        {"team deathmatch, balls left", 0, 3, 0, 0, 2, 1, 0, 0, 0, 0, 0, {150}, 1},
        {"team deathmatch, specials", 0, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, {100, 60, 400, 400, 600}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        playLevel(c.players, c.lvl);
        gameMode = c.mode;
        shipCount = c.players;
        spawnHoldOff = c.holdOff;
        ballCount = c.balls;
        lunaticCount = c.lunatics;
        blackHoleCount = c.holes;
        bballCount = c.bballs;
        inspectorCount = c.inspectors;
        magnetHoleCount = c.magnets;
        applepolisherCount = 1;
        specialsActive = c.specials;
        unsigned int seed = seedMissing(c.odds, c.draws);
        levelTick();
        EXPECT_EQ(drawsSince(seed), c.draws);
    }
}

TEST_F(LevelTickTest, MenuKeepsAFewCreaturesGoing)
{
    struct Case {
        int balls, lunatics, bballs;
        int odds[3];
        int draws;
    };
    const Case cases[] = {
        {0, 0, 0, {50, 50, 200}, 3},
        {5, 0, 3, {50, 200}, 2},
        {4, 5, 4, {50}, 1},
        {5, 5, 4, {}, 0},
    };
    for (const Case &c : cases) {
        appMode = MODE_MENU;
        endCountdown = 7;
        ballCount = c.balls;
        lunaticCount = c.lunatics;
        bballCount = c.bballs;
        unsigned int seed = seedMissing(c.odds, c.draws);
        levelTick();
        EXPECT_EQ(drawsSince(seed), c.draws);
        EXPECT_EQ(endCountdown, 7);  // the menu leaves a pending countdown alone
    }
}

// Over many frames with a fixed seed: the kinds that arrive on a cooperative
// level, counted by what the creators will become.
struct Arrivals {
    int byType[OBJ_TYPE_COUNT];
    int mostAtOnce[OBJ_TYPE_COUNT];
};

Arrivals runFrames(int frames)
{
    Arrivals a = {};
    for (int f = 0; f < frames; f++) {
        countObjects();
        int now[OBJ_TYPE_COUNT] = {};
        for (int i = 0; i < objectCount; i++) {
            if (objects[i].type == OBJ_CREATOR)
                now[objects[i].pendingType]++;
        }
        for (int t = 0; t < OBJ_TYPE_COUNT; t++) {
            if (now[t] > a.mostAtOnce[t])
                a.mostAtOnce[t] = now[t];
        }
        levelTick();
        if (endCountdown != 0)
            break;
    }
    for (int i = 0; i < objectCount; i++) {
        if (objects[i].type == OBJ_CREATOR)
            a.byType[objects[i].pendingType]++;
    }
    return a;
}

TEST_F(LevelTickTest, CreatureKindsArriveFromTheirLevels)
{
    struct Case {
        int players, lvl;
        int type;
        bool arrives;
        int limit;  // most of the kind at once (creators plus the one ball)
    };
    const Case cases[] = {
        {1, 0, OBJ_BALL, false, 0},        {1, 1, OBJ_BALL, true, 3},  // 4 x level, one ball already on the field
        {1, 5, OBJ_BLACKHOLE, false, 0},   {1, 6, OBJ_BLACKHOLE, true, 4},   {1, 12, OBJ_BBALL, false, 0},
        {1, 13, OBJ_BBALL, true, 4},       {2, 10, OBJ_BBALL, false, 0},     {2, 11, OBJ_BBALL, true, 4},
        {1, 19, OBJ_MAGNETHOLE, false, 0}, {1, 20, OBJ_MAGNETHOLE, true, 2}, {1, 69, OBJ_INSPECTOR, false, 0},
        {1, 70, OBJ_INSPECTOR, true, 1},   {1, 80, OBJ_LUNATIC, false, 0},   {1, 81, OBJ_LUNATIC, true, 1},
        {2, 82, OBJ_LUNATIC, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, level " << c.lvl << ", type " << c.type);
        std::memset(objects, 0, sizeof objects);
        playLevel(c.players, c.lvl);
        // One ball that never leaves keeps the level from being cleared.
        int ball = c.players;
        objects[ball].type = OBJ_BALL;
        objects[ball].live = 1;
        objects[ball].radius = 8;
        objects[ball].x = 320.0f;
        objects[ball].y = 230.0f;
        objectCount = c.players + 1;
        spawnHoldOff = 0;
        seedRandom(2024);
        Arrivals a = runFrames(12000);
        ASSERT_EQ(endCountdown, 0);
        if (c.arrives) {
            EXPECT_EQ(a.byType[c.type], c.limit);
        } else {
            EXPECT_EQ(a.byType[c.type], 0);
        }
        EXPECT_LE(a.mostAtOnce[c.type], c.limit);
    }
}

}  // namespace
