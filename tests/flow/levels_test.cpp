// setupLevel: the difficulty constants, the objects of each kind of level
// (counts, kinds, lives, timers, masses, positions), spit and hold-off values,
// the story screen it shows, the Esc return, the banner and a field too full.
#include <cmath>
#include <vector>

#include "flow/story.h"
#include "flow_fixture.h"
#include "render/backgrounds.h"
#include "render/blit.h"
#include "services/text.h"
#include "services/framebuffer.h"
#include "services/game_state.h"
#include "services/pacing.h"

namespace {

// Each test writes the mode, player count, level and appMode into the shared globals, calls
// setupLevel() once per case, then reads back the object table, the flow globals and the headless
// platform's present count and clock. The base fixture resets all of this before a test but not
// between the cases of a loop, so a loop sets again whatever its checks depend on. Levels that
// open with a story screen need a key tap queued before the call, because setupLevel() returns
// only after that screen is dismissed. The expect helpers hold the checks shared by ships,
// creatures and banners.
class SetupLevelTest : public FlowTest
{
};

// The ten loaded fields of each difficulty, in record order but without
// inspectorMass and lunaticMass.
struct DifficultyRow {
    float shipAccel, ballAccel, bballAccel, slowdown, bounce;
    float ballMass, letterMass, holeMass, applepolisherMass, shipMass;
};

// The row index is the difficulty, 0 to 4. The values are compared exactly, so a tuning change in
// difficultyTable must be repeated here.
const DifficultyRow expectedRows[5] = {
    {1.0f, 1.3f, 1.3f, 0.9f, 20, 3, 3, 8, 40, 3.25f}, {1.0f, 1.2f, 1.2f, 0.9f, 20, 3, 3, 8, 40, 3.6f},
    {1.2f, 1.2f, 1.2f, 0.9f, 20, 3, 3, 8, 34, 4.0f},  {2.0f, 1.2f, 1.2f, 0.8f, 20, 3, 3, 8, 24, 5.0f},
    {2.0f, 1.2f, 1.2f, 0.8f, 15, 3, 3, 8, 24, 7.0f},
};

TEST_F(SetupLevelTest, EachDifficultyLoadsItsRowButNeverTheTwoFixedMasses)
{
    for (int d = 0; d < 5; d++) {
        SCOPED_TRACE(testing::Message() << "difficulty " << d);
        difficulty = d;
        // Both values differ from the 2.0 and 3.14 the fixture sets. They are written again on
        // each pass, so every difficulty is tested on its own.
        difficultyParams.inspectorMass = 2.5f;  // a sentinel: must survive
        difficultyParams.lunaticMass = 9.0f;
        setupLevel();
        const DifficultyRow &r = expectedRows[d];
        const DifficultyParams &p = difficultyParams;
        EXPECT_EQ(p.shipAccel, r.shipAccel);
        EXPECT_EQ(p.ballAccel, r.ballAccel);
        EXPECT_EQ(p.bballAccel, r.bballAccel);
        EXPECT_EQ(p.slowdown, r.slowdown);
        EXPECT_EQ(p.bounce, r.bounce);
        EXPECT_EQ(p.ballMass, r.ballMass);
        EXPECT_EQ(p.letterMass, r.letterMass);
        EXPECT_EQ(p.holeMass, r.holeMass);
        EXPECT_EQ(p.applepolisherMass, r.applepolisherMass);
        EXPECT_EQ(p.shipMass, r.shipMass);
        EXPECT_EQ(p.inspectorMass, 2.5f);
        EXPECT_EQ(p.lunaticMass, 9.0f);
    }
}

TEST_F(SetupLevelTest, DifficultyOutsideTheTableKeepsTheConstants)
{
    // -1 and 5 lie just outside the valid indexes 0 to 4, one on each side.
    for (int d : {-1, 5, 200}) {
        // Row 4 is the only one with a bounce of 15, and no row has a ship mass of 123. Loading
        // any row, even row 4 again, would therefore break at least one of the two checks.
        difficultyParams = difficultyTable[4];
        difficultyParams.shipMass = 123.0f;
        difficulty = d;
        setupLevel();
        EXPECT_EQ(difficultyParams.shipMass, 123.0f);
        EXPECT_EQ(difficultyParams.bounce, 15.0f);
    }
}

// The start-up call (and any call outside a game) empties the table and does
// nothing visible, but still raises maxLevel.
TEST_F(SetupLevelTest, OutsideAGameOnlyLoadsConstantsAndEmptiesTheTable)
{
    objectCount = 7;
    // Must still be 12 afterwards: outside a game the call returns before the part that clears the
    // countdown.
    endCountdown = 12;
    maxLevel = 10;
    level = 20;
    spitEnabled = 1;
    difficulty = 0;
    int presents = headlessPresentCount();
    // The virtual clock is compared as well as the present count, so a wait that draws nothing
    // would also be noticed.
    uint32_t before = headlessTime();
    setupLevel();
    EXPECT_EQ(objectCount, 0);
    EXPECT_EQ(maxLevel, 20);
    EXPECT_EQ(spitEnabled, 0);
    EXPECT_EQ(endCountdown, 12);
    EXPECT_EQ(difficultyParams.shipMass, 3.25f);
    EXPECT_EQ(headlessPresentCount(), presents);
    EXPECT_EQ(headlessTime(), before);
    EXPECT_EQ(appMode, MODE_MENU);
}

TEST_F(SetupLevelTest, MaxLevelIsRaisedNeverLowered)
{
    maxLevel = 50;
    level = 10;
    setupLevel();
    EXPECT_EQ(maxLevel, 50);
    level = 60;
    setupLevel();
    EXPECT_EQ(maxLevel, 60);
}

// Checks the first `count` slots after random placement: whole-number positions, x from 30 to 609
// and y from 30 to 429, with no two objects overlapping. A boss is exempt from the range check but
// still counts in the pair check.
void expectInsideAndApart(int count)
{
    for (int i = 0; i < count; i++) {
        const GameObject &a = objects[i];
        if (a.type == OBJ_APPLEPOLISHER)
            continue;
        EXPECT_GE(a.x, 30.0f) << "slot " << i;
        EXPECT_LE(a.x, 609.0f) << "slot " << i;
        EXPECT_GE(a.y, 30.0f) << "slot " << i;
        EXPECT_LE(a.y, 429.0f) << "slot " << i;
        EXPECT_EQ(a.x, std::floor(a.x)) << "slot " << i;
        EXPECT_EQ(a.y, std::floor(a.y)) << "slot " << i;
    }
    for (int i = 0; i < count; i++) {
        for (int j = i + 1; j < count; j++) {
            const GameObject &a = objects[i];
            const GameObject &b = objects[j];
            float dx = a.x - b.x, dy = a.y - b.y;
            // Squared distances avoid a square root. A ship of radius 14 and a ball of radius 8
            // need 22 pixels, so dx * dx + dy * dy must reach 484; just touching is allowed.
            float reach = float(a.radius + b.radius);
            EXPECT_GE(dx * dx + dy * dy, reach * reach) << "slots " << i << " and " << j;
        }
    }
}

// Position and target are left to the caller, because a lunatic is bound to a ship's slot while
// the other creatures checked here have target -1.
void expectCreature(int slot, int type, int radius, float mass, float accel)
{
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    const GameObject &o = objects[slot];
    EXPECT_EQ(o.type, type);
    EXPECT_EQ(o.live, 1);
    EXPECT_EQ(o.lives, 1);
    EXPECT_EQ(o.timer, 0);
    EXPECT_EQ(o.radius, radius);
    EXPECT_EQ(o.mass, mass);
    EXPECT_EQ(o.accel, accel);
    EXPECT_EQ(o.vx, 0.0f);
    EXPECT_EQ(o.vy, 0.0f);
    EXPECT_EQ(o.angle, 0.0f);
    EXPECT_EQ(o.thiefToolkit, 0);
    EXPECT_EQ(o.letter, ' ');
}

// `live` is also the expected number of lives: 5 in a cooperative game, 1 in a deathmatch. The
// score is not checked here, since the set-up leaves it alone.
void expectShip(int slot, int live, int timer, float mass)
{
    SCOPED_TRACE(testing::Message() << "ship slot " << slot);
    const GameObject &o = objects[slot];
    EXPECT_EQ(o.type, OBJ_SHIP);
    EXPECT_EQ(o.live, live);
    EXPECT_EQ(o.lives, live);
    EXPECT_EQ(o.timer, timer);
    EXPECT_EQ(o.radius, 14);
    // The cooperative factors are rounded literals such as 1.1022222f, so the product may differ
    // in its last bits and needs a tolerance.
    EXPECT_FLOAT_EQ(o.mass, mass);
    EXPECT_EQ(o.accel, difficultyParams.shipAccel);
    EXPECT_EQ(o.target, -1);
    EXPECT_EQ(o.vx, 0.0f);
    EXPECT_EQ(o.vy, 0.0f);
    EXPECT_EQ(o.angle, 0.0f);
    EXPECT_EQ(o.thiefToolkit, 0);
    EXPECT_EQ(o.letter, ' ');
}

// Leftovers of an earlier level that the set-up must overwrite.
void dirtyTable()
{
    // Fills the whole table, not just the slots in use, so a field the set-up forgets shows up in
    // whichever slot it lands.
    for (int i = 0; i < MAX_OBJECTS; i++) {
        objects[i].type = OBJ_LETTER;
        objects[i].thiefToolkit = 1;
        objects[i].target = 7;
        objects[i].vx = 3.0f;
        objects[i].angle = 1.0f;
        objects[i].letter = 'G';
        objects[i].timer = 33;
        // Unlike the other leftovers, this one must survive: callers look for 77 in the ship slots
        // afterwards.
        objects[i].score = 77;
        objects[i].x = -1000.0f;  // far off, so stale positions block nothing
        objects[i].y = -1000.0f;
    }
}

struct CoopCase {
    int players;
    int level;
    // Total of ships, bballs and balls. Five players on level 0 give 6: five ships and a single
    // ball.
    int objects;
    int bballs;
    int spit;
    int odds;
    int holdOff;
    float massFactor;  // the early-level bonus of the ships
};

// The rows fit these rules, with integer division: odds are 40 - level / 3 and the hold-off is 100
// + 1000 / (level + 1), so level 5 gives 39 and 266. Below level 25 the ship mass gains a factor 1
// + level / 120, and below level 5 also 1 + (5 - level) / 15. Level 4 gives 1.0333 * 1.0667 =
// 1.1022. The pairs 24/25, 30/31 and 89/90 sit on either side of the steps in mass, spit and
// bballs.
const CoopCase coopCases[] = {
    {1, 0, 4, 0, 0, 40, 1100, 4.0f / 3.0f}, {1, 4, 5, 0, 0, 39, 300, 1.1022222f},
    {1, 5, 5, 0, 0, 39, 266, 1.0416667f},   {1, 24, 8, 0, 0, 32, 140, 1.2f},
    {1, 25, 8, 0, 0, 32, 138, 1.0f},        {1, 30, 8, 0, 0, 30, 132, 1.0f},
    {1, 31, 8, 0, 1, 30, 131, 1.0f},        {1, 89, 12, 0, 1, 11, 111, 1.0f},
    {1, 90, 12, 1, 1, 10, 110, 1.0f},       {1, 98, 13, 1, 1, 8, 110, 1.0f},
    {2, 11, 6, 0, 0, 37, 183, 1.0916667f},  {5, 0, 6, 0, 0, 40, 1100, 4.0f / 3.0f},
    {5, 30, 13, 0, 0, 30, 132, 1.0f},       {5, 98, 20, 1, 1, 8, 110, 1.0f},
};

TEST_F(SetupLevelTest, CooperativeLevelsBeginWithShipsBallsAndTheirValues)
{
    for (const CoopCase &c : coopCases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, level " << c.level);
        dirtyTable();
        playerCount = c.players;
        level = c.level;
        appMode = MODE_GAME;
        endCountdown = 9;
        // Starts as the opposite of the expected value, so the check passes only if the set-up
        // really writes it.
        spitEnabled = 1 - c.spit;
        queueKeyTap();  // dismisses the story screen where there is one
        setupLevel();

        ASSERT_EQ(appMode, MODE_GAME);
        ASSERT_EQ(objectCount, c.objects);
        EXPECT_EQ(spitEnabled, c.spit);
        EXPECT_EQ(spitOdds, c.odds);
        EXPECT_EQ(spawnHoldOff, c.holdOff);
        EXPECT_EQ(endCountdown, 0);
        for (int i = 0; i < c.players; i++) {
            expectShip(i, 5, 100, difficultyParams.shipMass * c.massFactor);
            EXPECT_EQ(objects[i].score, 77);  // scores are never touched here
        }
        // Slots are filled in a fixed order: ships, then bballs, then balls. With one player on
        // level 90, slot 0 is the ship, slot 1 the bball and slots 2 to 11 the balls.
        for (int i = c.players; i < c.objects; i++) {
            if (i < c.players + c.bballs)
                expectCreature(i, OBJ_BBALL, 16, difficultyParams.holeMass, difficultyParams.shipAccel);
            else
                expectCreature(i, OBJ_BALL, 8, difficultyParams.ballMass, difficultyParams.shipAccel);
            EXPECT_EQ(objects[i].target, -1);
        }
        expectInsideAndApart(c.objects);
    }
}

TEST_F(SetupLevelTest, FinalLevelPutsShipsOnTheEllipseAroundTheBoss)
{
    dirtyTable();
    playerCount = 3;
    level = 99;
    appMode = MODE_GAME;
    // Arbitrary values that the final level must leave as they are, unlike the ordinary
    // cooperative levels, which compute both.
    spitOdds = 17;
    spawnHoldOff = 23;
    queueKeyTap();
    setupLevel();

    // Three ships, the boss and nine balls, in that slot order.
    ASSERT_EQ(objectCount, 13);
    EXPECT_EQ(spitEnabled, 0);
    EXPECT_EQ(spitOdds, 17);
    EXPECT_EQ(spawnHoldOff, 23);
    // The ellipse is centred on 320,230 with half-axes 640 / 3 and 460 / 3. Ship i stands at angle
    // i * 360 / players, measured from straight down. For the second of three, at 120 degrees, x =
    // 320 + 213.333 * 0.866 = 504.752 and y = 230 - 153.333 * 0.5 = 153.333.
    const float expected[3][2] = {{320.0f, 383.333333f}, {504.752f, 153.333333f}, {135.248f, 153.333333f}};
    for (int i = 0; i < 3; i++) {
        expectShip(i, 5, 100, difficultyParams.shipMass);
        EXPECT_NEAR(objects[i].x, expected[i][0], 0.01f);
        EXPECT_NEAR(objects[i].y, expected[i][1], 0.01f);
    }
    const GameObject &boss = objects[3];
    EXPECT_EQ(boss.type, OBJ_APPLEPOLISHER);
    EXPECT_EQ(boss.live, 1);
    EXPECT_EQ(boss.x, 320.0f);
    EXPECT_EQ(boss.y, 230.0f);
    EXPECT_EQ(boss.radius, 32);
    EXPECT_EQ(boss.mass, difficultyParams.applepolisherMass);
    EXPECT_EQ(boss.target, -1);
    EXPECT_EQ(boss.vx, 0.0f);
    EXPECT_EQ(boss.vy, 0.0f);
    EXPECT_EQ(boss.thiefToolkit, 0);
    // Fields the level leaves open get the values of every other creature.
    EXPECT_EQ(boss.letter, ' ');
    EXPECT_EQ(boss.angle, 0.0f);
    EXPECT_EQ(boss.timer, 0);
    EXPECT_EQ(boss.lives, 1);
    for (int i = 4; i < 13; i++) {
        // Balls take ballAccel here, whereas on the ordinary levels they are expected to have
        // shipAccel.
        expectCreature(i, OBJ_BALL, 8, difficultyParams.ballMass, difficultyParams.ballAccel);
        float dx = objects[i].x - 320.0f, dy = objects[i].y - 230.0f;
        // 40 is the boss's radius of 32 plus a ball's 8, so no ball starts inside the boss.
        EXPECT_GE(dx * dx + dy * dy, 40.0f * 40.0f);
    }
}

TEST_F(SetupLevelTest, FinalLevelEllipseForOneTwoAndFourPlayers)
{
    struct Spot {
        float x, y;
    };
    // Indexed by player count. Rows 0 and 3 are empty because the loop below does not use them.
    const Spot spots[5][4] = {
        {},
        {{320.0f, 383.333f}},
        {{320.0f, 383.333f}, {320.0f, 76.667f}},
        {},
        {{320.0f, 383.333f}, {533.333f, 230.0f}, {320.0f, 76.667f}, {106.667f, 230.0f}},
    };
    for (int players : {1, 2, 4}) {
        SCOPED_TRACE(testing::Message() << players << " players");
        playerCount = players;
        level = 99;
        appMode = MODE_GAME;
        queueKeyTap();
        setupLevel();
        ASSERT_EQ(objectCount, players + 10);
        for (int i = 0; i < players; i++) {
            EXPECT_NEAR(objects[i].x, spots[players][i].x, 0.01f);
            EXPECT_NEAR(objects[i].y, spots[players][i].y, 0.01f);
        }
    }
}

TEST_F(SetupLevelTest, LoneDeathmatchIsAShipWithABoundLunatic)
{
    dirtyTable();
    gameMode = 0;
    playerCount = 1;
    appMode = MODE_GAME;
    specialsActive = 1;
    spawnHoldOff = 55;
    // No key is queued in the deathmatch tests: that mode has no story screen to dismiss.
    setupLevel();
    ASSERT_EQ(objectCount, 2);
    expectShip(0, 1, 99, difficultyParams.shipMass);
    expectCreature(1, OBJ_LUNATIC, 5, difficultyParams.lunaticMass, difficultyParams.shipAccel);
    // The lunatic's target is the slot of the only ship.
    EXPECT_EQ(objects[1].target, 0);
    EXPECT_EQ(spitEnabled, 1);
    EXPECT_EQ(spitOdds, 40);
    EXPECT_EQ(specialsActive, 0);
    EXPECT_EQ(spawnHoldOff, 55);
    expectInsideAndApart(2);
}

TEST_F(SetupLevelTest, TeamDeathmatchPlacesShipsAndBallsThenCreatorsFollow)
{
    struct Case {
        int players;
        int blackHoles;
    };
    for (Case c : {Case{2, 1}, Case{3, 2}, Case{5, 2}}) {
        SCOPED_TRACE(testing::Message() << c.players << " players");
        dirtyTable();
        gameMode = 0;
        playerCount = c.players;
        appMode = MODE_GAME;
        specialsActive = 1;
        setupLevel();
        // One ship per player plus 2 * players + 3 balls. Two players give 2 + 7 = 9 placed
        // objects, then one black hole creator and two more creators, 12 in all.
        int placed = 3 * c.players + 3;
        ASSERT_EQ(objectCount, placed + c.blackHoles + 2);
        for (int i = 0; i < c.players; i++) {
            expectShip(i, 1, 99, difficultyParams.shipMass);
            EXPECT_EQ(objects[i].score, 77);
        }
        for (int i = c.players; i < placed; i++)
            expectCreature(i, OBJ_BALL, 8, difficultyParams.ballMass, difficultyParams.shipAccel);
        // Only the ships and balls are checked for position; the creators behind them are left
        // out.
        expectInsideAndApart(placed);
        int creator = placed;
        for (int b = 0; b < c.blackHoles; b++, creator++) {
            EXPECT_EQ(objects[creator].type, OBJ_CREATOR);
            EXPECT_EQ(objects[creator].pendingType, OBJ_BLACKHOLE);
        }
        // The order is fixed: black hole creators first, then the inspector, then the magnet hole.
        EXPECT_EQ(objects[creator].pendingType, OBJ_INSPECTOR);
        EXPECT_EQ(objects[creator + 1].pendingType, OBJ_MAGNETHOLE);
        EXPECT_EQ(spitEnabled, 1);
        EXPECT_EQ(spitOdds, 40);
        EXPECT_EQ(specialsActive, 0);
    }
}

// The story screen costs one presentation of its own before the banner's.
TEST_F(SetupLevelTest, StoryScreensBelongToTheirCooperativeLevelsOnly)
{
    struct Case {
        int mode;
        int players;
        int level;
        bool story;
    };
    // Levels 11 and 13 depend on the player count: 11 has its story with two players and not with
    // one, 13 the other way round. The deathmatch rows use levels 0 and 6, which do have a story
    // in a cooperative game.
    const Case cases[] = {
        {1, 1, 0, true},  {1, 1, 1, false},  {1, 1, 6, true},   {1, 2, 11, true},  {1, 1, 11, false},
        {1, 1, 13, true}, {1, 2, 13, false}, {1, 1, 20, true},  {1, 1, 30, false}, {1, 1, 31, true},
        {1, 3, 40, true}, {1, 1, 50, true},  {1, 1, 60, true},  {1, 1, 70, true},  {1, 1, 80, true},
        {1, 1, 90, true}, {1, 1, 99, true},  {1, 1, 98, false}, {0, 1, 0, false},  {0, 3, 6, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.players << " players, level " << c.level);
        gameMode = c.mode;
        playerCount = c.players;
        level = c.level;
        appMode = MODE_GAME;
        int before = headlessPresentCount();
        queueKeyTap();
        setupLevel();
        EXPECT_EQ(headlessPresentCount() - before, c.story ? 2 : 1);
        EXPECT_EQ(appMode, MODE_GAME);
    }
}

// Compares the banner row of the last presented picture with the banner text
// drawn afresh over the play field.
void expectBanner(const char *text)
{
    // The shown picture is copied before anything is redrawn, so the comparison cannot end up
    // reading the fresh drawing on both sides.
    std::vector<uint32_t> shown(headlessScreen(), headlessScreen() + SCREEN_WIDTH * SCREEN_HEIGHT);
    fillPlayfield();
    drawTextWhite(288, 226, text);
    int colours = 0;
    uint32_t first = shown[220 * SCREEN_WIDTH + 280];
    for (int y = 220; y < 240; y++) {
        for (int x = 280; x < 400; x++) {
            int i = y * SCREEN_WIDTH + x;
            // The assertion leaves the helper at the first wrong pixel instead of reporting up to
            // 2400 of them.
            ASSERT_EQ(shown[i], frameBuffer.pixels[i]) << "pixel " << x << "," << y;
            // Counts pixels that differ from the window's top left one. Without this, two equally
            // blank pictures would pass as a match.
            if (shown[i] != first)
                colours++;
        }
    }
    EXPECT_GT(colours, 0) << "no text in the banner row";
}

TEST_F(SetupLevelTest, BannerShowsTheSectorOrGetReadyForOneSecond)
{
    struct Case {
        int mode;
        int level;
        const char *text;
    };
    // The banner number is level + 1. The cooperative levels chosen have no story screen, so no
    // key is needed and the time measured belongs to the banner alone.
    for (Case c :
         {Case{1, 2, "SECTOR 3"}, Case{1, 98, "SECTOR 99"}, Case{0, 4, "GET READY"}, Case{7, 0, "GET READY"}}) {
        SCOPED_TRACE(c.text);
        gameMode = c.mode;
        level = c.level;
        appMode = MODE_GAME;
        uint32_t start = headlessTime();
        setupLevel();
        expectBanner(c.text);
        // The deadline is a second after the banner went up; nothing else waited.
        EXPECT_GE(frameDeadline - start, 1000u);
        EXPECT_LE(frameDeadline - start, 1010u);
        // The set-up itself waits out the banner: by the time it returns, the deadline has passed.
        EXPECT_GE(headlessTime(), frameDeadline);
    }
}

// A damaged game mode places nothing but still runs the rest of the set-up.
TEST_F(SetupLevelTest, UnknownGameModeKeepsTheTable)
{
    gameMode = 7;
    appMode = MODE_GAME;
    objectCount = 3;
    objects[2].type = OBJ_BALL;
    endCountdown = 5;
    setupLevel();
    EXPECT_EQ(objectCount, 3);
    EXPECT_EQ(objects[2].type, OBJ_BALL);
    EXPECT_EQ(endCountdown, 0);
}

TEST_F(SetupLevelTest, EscOnTheBriefingReturnsToTheMenuWithoutBanner)
{
    controls[0] = 10;
    // Gives the way back to the menu a cursor clip to release, which is checked after the call.
    clipCursorToField();
    appMode = MODE_GAME;
    level = 0;
    int before = headlessPresentCount();
    queueKeyTap(KEY_ESC);
    setupLevel();
    EXPECT_EQ(appMode, MODE_MENU);
    // The key must not still count as held once the menu is back.
    EXPECT_FALSE(escapeHeld);
    EXPECT_FALSE(headlessCursorClipped(nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(headlessPresentCount() - before, 1);  // the story screen only
    // The level's objects stay and move on behind the menu.
    EXPECT_EQ(objectCount, 4);
    // The ship already has its five lives, which shows that the objects are set up before the
    // story screen waits for a key.
    EXPECT_EQ(objects[0].live, 5);
}

// A stale slot covering the whole field leaves no free spot for the first
// ship: the set-up stops there, with the full count and nothing made active.
TEST_F(SetupLevelTest, FieldWithoutRoomCutsTheSetUpShort)
{
    appMode = MODE_GAME;
    // Level 1 has no story screen and uses four slots for one player, so the blocking slot 3 lies
    // within the level's own count.
    level = 1;
    objects[3].x = 320.0f;
    objects[3].y = 230.0f;
    // The farthest corner of the placement area is about 352 pixels from 320,230, so every
    // candidate spot overlaps this slot. It blocks even though its `live` is 0.
    objects[3].radius = 2000;
    objects[3].live = 0;
    endCountdown = 17;
    int before = headlessPresentCount();
    setupLevel();
    EXPECT_EQ(objectCount, 4);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(objects[i].live, 0) << "slot " << i;
    // The untouched countdown and the unchanged present count show that neither the later resets
    // nor the banner were reached.
    EXPECT_EQ(endCountdown, 17);
    EXPECT_EQ(headlessPresentCount(), before);
    EXPECT_EQ(appMode, MODE_GAME);
}

TEST_F(SetupLevelTest, RestartingTheSameLevelKeepsEveryScore)
{
    gameMode = 0;
    playerCount = 4;
    appMode = MODE_GAME;
    setupLevel();
    // A different score for each ship, so scores that were swapped would be noticed as well as
    // scores that were cleared.
    for (int i = 0; i < 4; i++)
        objects[i].score = 100 * (i + 1);
    setupLevel();
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(objects[i].score, 100 * (i + 1));
}

}  // namespace
