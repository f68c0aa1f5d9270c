// Destruction: the push back and bounce, what each type becomes, the goodie
// odds by level band and mode, thief letters coming back, survivor points.
#include "world_fixture.h"
#include "services/game_state.h"

#include <cmath>
#include <set>

namespace {

// Checks destroyObject() and the random choice of goodies it relies on. Most tests place an
// object, destroy its slot and read back position, type and score, with particleWriteIndex showing
// how large an explosion was, if there was one. The choice depends on the globals gameMode, level
// and spawnHoldOff, so the tests set these after any reset and before drawing. Chance is tamed by
// forcing the next number, by searching for a seed whose first numbers fit, or by drawing many
// times from a fixed seed.
class Destruction : public World
{
};

TEST_F(Destruction, PushBackAndBounce)
{
    // A black hole (radius 12) only bounces, so the push back shows on its own.
    const struct {
        // Position and speed before, then the same four expected after. The field ends at 639 and
        // 459. Left and top put the object one pixel clear of the wall, 12 + 1 = 13; right and
        // bottom put it exactly at the wall, 639 - 12 = 627 and 459 - 12 = 447. Only the axis that
        // was moved has its speed reversed.
        float x, y, vx, vy, ex, ey, evx, evy;
    } cases[] = {
        {5, 200, -3, 1, 13, 200, 3, 1},     // past the left wall
        {12, 200, -3, 1, 12, 200, -3, 1},   // exactly touching: not moved
        {630, 200, 3, 1, 627, 200, -3, 1},  // past the right wall
        {300, 3, 1, -2, 300, 13, 1, 2},     // top
        {300, 455, 1, 2, 300, 447, 1, -2},  // bottom
        {-40, 470, -1, 9, 13, 447, 1, -9},  // a corner, both axes
        {300, 200, 1, 1, 300, 200, 1, 1},   // inside
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        resetWorld();
        GameObject &h = place(3, OBJ_BLACKHOLE, c.x, c.y);
        h.vx = c.vx;
        h.vy = c.vy;
        destroyObject(3);
        EXPECT_EQ(h.x, c.ex);
        EXPECT_EQ(h.y, c.ey);
        EXPECT_EQ(h.vx, c.evx);
        EXPECT_EQ(h.vy, c.evy);
        EXPECT_EQ(h.live, 1);
        EXPECT_EQ(h.type, OBJ_BLACKHOLE);
        EXPECT_EQ(particleWriteIndex, 0);
    }
}

TEST_F(Destruction, CreatureBecomesALetterOrExplodes)
{
    // Cooperative: the first draw % 4 picks none (0), A (1) or M (2).
    const struct {
        // The remainder decides, not the number: 5 % 4 = 1 gives 'A', 6 % 4 = 2 gives 'M', and 4,
        // 8 and 0 give nothing, so the object explodes with a particle count of its type.
        int type;
        int draw;
        int becomes;
        char letter;
        int particles;
    } cases[] = {
        {OBJ_BALL, 1, OBJ_LETTER, 'A', 0},      {OBJ_BALL, 2, OBJ_LETTER, 'M', 0},
        {OBJ_BALL, 4, OBJ_NONE, ' ', 202},      {OBJ_BBALL, 5, OBJ_LETTER, 'A', 0},
        {OBJ_INSPECTOR, 8, OBJ_NONE, ' ', 616}, {OBJ_MAGNETHOLE, 6, OBJ_LETTER, 'M', 0},
        {OBJ_LUNATIC, 0, OBJ_NONE, ' ', 79},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " draw " << c.draw);
        resetWorld();
        GameObject &o = place(3, c.type, 4, 200);  // across the left wall
        o.vx = -2;
        forceNextRandom(c.draw);
        destroyObject(3);
        if (c.becomes == OBJ_LETTER) {
            EXPECT_EQ(o.type, OBJ_LETTER);
            EXPECT_EQ(o.live, 1);
            EXPECT_EQ(o.letter, c.letter);
            EXPECT_EQ(o.mass, difficultyParams.letterMass);
            EXPECT_EQ(o.radius, objectRadius(c.type));  // keeps its size
        } else {
            EXPECT_EQ(o.live, 0);
            EXPECT_EQ(o.type, c.type);
        }
        // Checked for both outcomes, since the push back happens whether the object explodes or
        // turns into a letter.
        EXPECT_EQ(o.x, o.radius + 1.0f);  // put back and moving away
        EXPECT_EQ(o.vx, 2.0f);
        EXPECT_EQ(particleWriteIndex, c.particles);
    }
}

TEST_F(Destruction, LettersExplodeAndThievesMayComeBack)
{
    // In a cooperative game a 'T' comes back only from level 51, in deathmatch even at level 0. It
    // returns as 'G', and a destroyed 'G' stays gone, so the chain ends there.
    const struct {
        char letter;
        int game, lvl;
        bool back;
    } cases[] = {{'A', 1, 70, false}, {'T', 1, 50, false}, {'T', 1, 51, true}, {'T', 0, 0, true}, {'G', 0, 0, false}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << " mode " << c.game << " level " << c.lvl);
        resetWorld();
        gameMode = c.game;
        level = c.lvl;
        GameObject &o = place(3, OBJ_LETTER, 300, 470);
        o.letter = c.letter;
        destroyObject(3);
        EXPECT_EQ(o.live, c.back ? 1 : 0);
        EXPECT_EQ(o.letter, c.back ? 'G' : c.letter);
        EXPECT_EQ(o.y, 459.0f - 8);
        EXPECT_EQ(particleWriteIndex, 202);
        int base = particleColour(OBJ_LETTER, 3, c.letter);
        // Dividing and multiplying by 16 drops the shade within a run of 16 colours. The base is
        // that of the letter that died, even where the slot already holds a 'G'.
        EXPECT_EQ(particles[0].colour / 16 * 16, base);
    }
}

TEST_F(Destruction, ApplepolisherExplodesBlackHoleAndCreatorStay)
{
    GameObject &b = place(3, OBJ_APPLEPOLISHER, 320, 230);
    destroyObject(3);
    EXPECT_EQ(b.live, 0);
    // The explosion can write more particles than the buffer holds; the index then wraps round,
    // hence the remainder.
    EXPECT_EQ(particleWriteIndex, 3217 % PARTICLE_CAPACITY);

    resetWorld();
    GameObject &c = place(4, OBJ_CREATOR, -5, 230);
    // A creator is not live, yet it must still be put back inside the wall: -5 becomes 8 + 1 = 9.
    // A check for dead objects must not skip it.
    c.live = 0;
    c.radius = 8;
    destroyObject(4);
    EXPECT_EQ(c.type, OBJ_CREATOR);
    EXPECT_EQ(c.x, 9.0f);
    EXPECT_EQ(particleWriteIndex, 0);
}

TEST_F(Destruction, Ships)
{
    const struct {
        const char *name;
        int mode;
        int lives;
        bool respawns;
        int livesAfter;
    } cases[] = {
        {"game, lives left", MODE_GAME, 3, true, 2},
        {"game, last life", MODE_GAME, 1, false, 0},
        {"menu loses nothing", MODE_MENU, 1, true, 1},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        appMode = c.mode;
        GameObject &s = place(0, OBJ_SHIP, 630, 200);
        s.live = s.lives = c.lives;
        s.vx = 5;
        s.angle = 1;
        // Acceleration, mass and toolkit are set away from a new ship's values, so that a respawn
        // that kept the bonuses would show.
        s.accel = 2.5f;
        s.mass = 9;
        s.thiefToolkit = 1;
        s.score = 40;
        destroyObject(0);
        EXPECT_EQ(s.lives, c.livesAfter);
        EXPECT_EQ(s.score, 40);
        if (c.respawns) {
            EXPECT_EQ(s.type, OBJ_CREATOR);
            EXPECT_EQ(s.pendingType, OBJ_SHIP);
            // While it waits the ship is not live; pendingType alone remembers what the creator
            // will turn into.
            EXPECT_EQ(s.live, 0);
            EXPECT_EQ(s.mass, difficultyParams.shipMass);  // bonuses are lost
            EXPECT_EQ(s.thiefToolkit, 0);
            EXPECT_EQ(particleWriteIndex, 616 + 615);  // explosion, then implosion
        } else {
            EXPECT_EQ(s.type, OBJ_SHIP);
            EXPECT_EQ(s.live, 0);
            EXPECT_EQ(s.x, 639.0f - 14);  // out of the game where it died
            EXPECT_EQ(particleWriteIndex, 616);
        }
        EXPECT_EQ(particles[0].colour / 16 * 16, 96);  // player 1's colours
    }
}

// A ship on its last life touching two holes in one pass is destroyed once:
// it must not come back with -1 lives.
TEST_F(Destruction, ALostShipIsNotDestroyedAgainInTheSamePass)
{
    // In the menu no life would be lost, and the ship would respawn instead of being out.
    appMode = MODE_GAME;
    GameObject &s = place(0, OBJ_SHIP, 200, 200);
    s.live = s.lives = 1;
    // Both holes reach the ship, at 10 and 12 pixels against radii of 14 + 12. A destroyed object
    // goes on meeting higher slots, so the second hole still finds the dead ship.
    place(1, OBJ_BLACKHOLE, 190, 200);
    place(2, OBJ_BLACKHOLE, 212, 200);
    collideObjects();
    EXPECT_EQ(s.live, 0);
    EXPECT_EQ(s.lives, 0);
    EXPECT_EQ(s.type, OBJ_SHIP);
    EXPECT_EQ(particleWriteIndex, 616);  // one explosion
    // A respawn takes time, so a wrongly started one would show only after some moves.
    for (int k = 0; k < 60; k++)
        advanceObjects();
    EXPECT_EQ(s.live, 0);
}

TEST_F(Destruction, OutOfRangeSlotsAreIgnored)
{
    // An ignored slot must not draw either, or the random sequence would shift.
    unsigned int before = randomState;
    destroyObject(-1);
    destroyObject(MAX_OBJECTS);
    destroyObject(100000);
    EXPECT_EQ(randomState, before);
}

// Letters seen over many draws, by level band.
std::set<int> goodiesSeen(int game, int lvl, int holdOff, int runs = 40000)
{
    resetWorld();
    gameMode = game;
    level = lvl;
    spawnHoldOff = holdOff;
    // A fixed seed gives the same set on each run. The runs must be many: G at level 55 has a
    // chance of 1/4 * 345/400 * 45/700, about 1.4 in 100, or some 550 hits in 40000.
    seedRandom(777);
    std::set<int> seen;
    for (int k = 0; k < runs; k++)
        seen.insert(chooseGoodie());
    return seen;
}

TEST_F(Destruction, GoodiesByLevelBand)
{
    // The rows sit on both sides of each limit: T (3) appears from 41, G (4) from 51 but only with
    // a negative hold-off, and S (5) from 61 whatever the hold-off.
    const struct {
        int lvl, holdOff;
        std::set<int> allowed;
    } cases[] = {
        {0, 100, {0, 1, 2}},          {40, -1, {0, 1, 2}},        {41, 100, {0, 1, 2, 3}},
        {50, -1, {0, 1, 2, 3}},       {51, 100, {0, 1, 2, 3}},    {51, -1, {0, 1, 2, 3, 4}},
        {60, -1, {0, 1, 2, 3, 4}},    {61, 100, {0, 1, 2, 3, 5}}, {61, -1, {0, 1, 2, 3, 4, 5}},
        {99, -5, {0, 1, 2, 3, 4, 5}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.lvl << " hold-off " << c.holdOff);
        EXPECT_EQ(goodiesSeen(1, c.lvl, c.holdOff), c.allowed);
    }
}

TEST_F(Destruction, DeathmatchGoodieShares)
{
    seedRandom(31337);
    gameMode = 0;
    const int runs = 100000;
    int counts[6] = {};
    for (int k = 0; k < runs; k++)
        counts[chooseGoodie()]++;
    // One draw in five gives nothing; the other 0.80 is split 30, 30, 10, 20 and 10 in 100, so A
    // has 0.80 * 0.30 = 0.24.
    const double share[6] = {0.20, 0.24, 0.24, 0.08, 0.16, 0.08};
    for (int g = 0; g < 6; g++)
        EXPECT_NEAR((double)counts[g] / runs, share[g], 0.01) << g;
}

// A seed whose next four values satisfy the row's wish.
unsigned int seedWhere(bool (*wish)(const int v[4]))
{
    // There is no upper limit, so a wish that no four numbers can meet would never return.
    for (unsigned int seed = 1;; seed++) {
        Lcg l{seed};
        // Braces evaluate from left to right, which keeps v[0] the first draw; function arguments
        // would not promise that order.
        int v[4] = {l.next(), l.next(), l.next(), l.next()};
        if (wish(v))
            return seed;
    }
}

TEST_F(Destruction, GoodieDrawsOnlyWhenReached)
{
    // In a cooperative game the first draw must leave 3 before thieves are tried: T against the
    // level out of 400, above 60 then S, and last G. A closed hold-off skips G without a draw, so
    // that row ends after 2. The counts matter because an extra draw would change later events
    // even where the result is the same.
    const struct {
        const char *name;
        int game, lvl, holdOff;
        bool (*wish)(const int v[4]);
        int result, draws;
    } cases[] = {
        {"A at once", 1, 99, -1, [](const int v[4]) { return v[0] % 4 == 1; }, GOODIE_A, 1},
        {"none below 41", 1, 30, -1, [](const int v[4]) { return v[0] % 4 == 3; }, 0, 1},
        {"T at 45", 1, 45, -1, [](const int v[4]) { return v[0] % 4 == 3 && v[1] % 400 < 45; }, GOODIE_T, 2},
        {"no T at 45", 1, 45, -1, [](const int v[4]) { return v[0] % 4 == 3 && v[1] % 400 >= 45; }, 0, 2},
        {"G waits for the hold-off", 1, 55, 10, [](const int v[4]) { return v[0] % 4 == 3 && v[1] % 400 >= 55; }, 0, 2},
        {"G at 55", 1, 55, -1, [](const int v[4]) { return v[0] % 4 == 3 && v[1] % 400 >= 55 && v[2] % 700 < 45; },
         GOODIE_G, 3},
        {"S at 65", 1, 65, 10, [](const int v[4]) { return v[0] % 4 == 3 && v[1] % 400 >= 65 && v[2] % 600 < 45; },
         GOODIE_S, 3},
        {"G after S at 65", 1, 65, -1,
         [](const int v[4]) { return v[0] % 4 == 3 && v[1] % 400 >= 65 && v[2] % 600 >= 45 && v[3] % 700 < 55; },
         GOODIE_G, 4},
        {"nothing at 65", 1, 65, -1,
         [](const int v[4]) { return v[0] % 4 == 3 && v[1] % 400 >= 65 && v[2] % 600 >= 45 && v[3] % 700 >= 55; }, 0,
         4},
        {"deathmatch: nothing", 0, 0, 0, [](const int v[4]) { return v[0] % 100 >= 80; }, 0, 1},
        {"deathmatch: S", 0, 0, 0,
         [](const int v[4]) { return v[0] % 100 < 80 && v[1] % 100 >= 60 && v[1] % 100 < 70; }, GOODIE_S, 2},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        gameMode = c.game;
        level = c.lvl;
        spawnHoldOff = c.holdOff;
        unsigned int seed = seedWhere(c.wish);
        seedRandom(seed);
        EXPECT_EQ(chooseGoodie(), c.result);
        EXPECT_EQ(drawsSince(seed), c.draws);
    }
}

TEST_F(Destruction, ThiefBecomesGoodie)
{
    // The level counts only in a cooperative game, changing between 50 and 51; destroyObject()
    // follows the same rule when a 'T' dies.
    const struct {
        int game, lvl;
        bool result;
    } cases[] = {{1, 0, false}, {1, 50, false}, {1, 51, true}, {1, 99, true}, {0, 0, true}, {0, 99, true}};
    for (auto c : cases) {
        gameMode = c.game;
        level = c.lvl;
        EXPECT_EQ(thiefBecomesGoodie(), c.result) << c.game << " " << c.lvl;
    }
}

TEST_F(Destruction, SurvivorPoints)
{
    // Each row: state of ships 0..4 (0 none, 1 live ship, 2 out of the game,
    // 3 respawning); ship 0 is the one destroyed; expected score gains.
    const struct {
        // Only ships live at that moment are counted and paid: a single one left gets 150, several
        // get 100 each. Ships that are out or respawning neither get points nor lower the share of
        // the others, so {1, 3, 1} pays 150.
        const char *name;
        int mode, game, players;
        int state[5];
        int gain[5];
    } cases[] = {
        {"duel: the other gets 150", MODE_GAME, 0, 2, {1, 1}, {0, 150}},
        {"three live: 100 each", MODE_GAME, 0, 3, {1, 1, 1}, {0, 100, 100}},
        {"one live, one out", MODE_GAME, 0, 3, {1, 1, 2}, {0, 150, 0}},
        {"respawning gets nothing", MODE_GAME, 0, 3, {1, 3, 1}, {0, 0, 150}},
        {"five players", MODE_GAME, 0, 5, {1, 1, 1, 1, 1}, {0, 100, 100, 100, 100}},
        {"cooperative: none", MODE_GAME, 1, 2, {1, 1}, {0, 0}},
        {"menu: none", MODE_MENU, 0, 2, {1, 1}, {0, 0}},
        {"single player: none", MODE_GAME, 0, 1, {1}, {0}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        appMode = c.mode;
        gameMode = c.game;
        playerCount = c.players;
        for (int s = 0; s < c.players; s++) {
            GameObject &o = place(s, OBJ_SHIP, 100.0f + 100 * s, 200);
            // Starting from 1000 rather than 0 would also show a score that was cleared or
            // reduced.
            o.score = 1000;
            if (c.state[s] == 2)
                o.live = 0;
            if (c.state[s] == 3) {
                o.type = OBJ_CREATOR;
                o.live = 0;
            }
        }
        objects[0].live = 2;
        objects[0].x = -3;  // at the wall
        destroyObject(0);
        for (int s = 0; s < c.players; s++)
            EXPECT_EQ(objects[s].score, 1000 + c.gain[s]) << s;
    }
}

}  // namespace
