// Contacts: touching versus overlapping, holes, letters, thefts, the contact
// point, random binding, the mass-ratio push, shields, inspectors and the
// collision sound's hold.
#include "world_fixture.h"
#include "services/game_state.h"

#include <cmath>

namespace {

// Checks what collideObjects() does to overlapping pairs: which pairs count as in contact, and how
// that changes velocity, type, letter, score, mass and the sound hold. Each test places objects by
// slot number, runs the pass and reads the globals back. The fixture starts every test in menu
// mode with a two-player deathmatch, so a test that depends on game mode or cooperative play sets
// it itself. Loops over cases reset the world per row, because a contact leaves speeds and the
// sound hold behind.
class Collisions : public World
{
protected:
    void SetUp() override
    {
        resetWorld();
        appMode = MODE_MENU;
        gameMode = 0;
        playerCount = 2;
    }
};

TEST_F(Collisions, TouchingIsNoContact)
{
    // Two inspectors of radius 14 touch at 28. The comparison is strict, so 28.0 is no contact and
    // 27.99 is one.
    const struct {
        float gap;
        bool contact;
    } cases[] = {{28.0f, false}, {27.99f, true}, {28.01f, false}, {0.0f, true}};
    for (auto c : cases) {
        SCOPED_TRACE(c.gap);
        resetWorld();
        place(3, OBJ_INSPECTOR, 100, 100);
        GameObject &b = place(4, OBJ_INSPECTOR, 100 + c.gap, 100);
        collideObjects();
        EXPECT_EQ(collisionSoundHold != 0, c.contact);
        // At gap 0 the contact counts, but there is no line between the centres to push along, so
        // the speed stays 0.
        EXPECT_EQ(b.vx != 0.0f, c.contact && c.gap != 0.0f);
    }
}

// The square-root-free early reject must decide exactly like the plain
// distance test, also within rounding of the boundary.
TEST_F(Collisions, ContactDecisionMatchesTheSquareRoot)
{
    Lcg l{99};
    int mismatches = 0, contacts = 0;
    for (int k = 0; k < 20000; k++) {
        resetWorld();
        float ax = 100 + (l.next() % 1000) / 997.0f, ay = 100 + (l.next() % 1000) / 991.0f;
        float angle = l.next() / 32768.0f * 6.2831853f;
        // The remainder 0..2000 becomes -0.001..+0.001, so distances run from 27.999 to 28.001,
        // where float rounding can tip the decision.
        float dist = 28.0f + ((l.next() % 2001) - 1000) * 1e-6f;
        float bx = ax + dist * std::cos(angle), by = ay + dist * std::sin(angle);
        place(3, OBJ_INSPECTOR, ax, ay);
        place(4, OBJ_INSPECTOR, bx, by);
        // Taken from the stored positions rather than from dist, because rounding bx and by has
        // already shifted the real distance.
        float dx = bx - ax, dy = by - ay;
        bool expected = 28.0f > std::sqrt(dx * dx + dy * dy);
        collideObjects();
        bool got = collisionSoundHold != 0;
        contacts += got;
        mismatches += got != expected;
    }
    EXPECT_EQ(mismatches, 0);
    // Both outcomes must occur often; if nearly all pairs fell on one side, zero mismatches would
    // prove little.
    EXPECT_GT(contacts, 1000);
    EXPECT_LT(contacts, 19000);
}

// Radii too large for the squared shortcut take the plain test.
TEST_F(Collisions, HugeRadiiStillTouchWithoutContact)
{
    const struct {
        float gap;
        bool contact;
    } cases[] = {{6000.0f, false}, {5999.5f, true}};
    for (auto c : cases) {
        resetWorld();
        place(3, OBJ_INSPECTOR, 100, 100).radius = 3000;
        place(4, OBJ_INSPECTOR, 100 + c.gap, 100).radius = 3000;
        place(5, OBJ_INSPECTOR, 100, 300);  // and ordinary neighbours still meet
        place(6, OBJ_INSPECTOR, 110, 300);
        collideObjects();
        // Slots 5 and 6 lie nearly 6000 away from slot 4, far beyond 3000 + 14, so only slot 3 can
        // have set it moving.
        EXPECT_EQ(objects[4].vx != 0.0f, c.contact) << c.gap;
        EXPECT_NE(objects[6].vx, 0.0f);
    }
}

struct HoleCase {
    const char *name;
    int lower, higher;           // types of slots 3 and 4
    bool lowerGone, higherGone;  // no longer active as that type
    bool pushed;                 // the pair was pushed apart instead
};

// The mixed pairs with a hole stand in both slot orders, as the outcome must not depend on which
// is lower. A magnetic hole is used up in each of its rows, a black hole in none.
const HoleCase holeCases[] = {
    {"black hole swallows a letter", OBJ_BLACKHOLE, OBJ_LETTER, false, true, false},
    {"letter falls into a black hole", OBJ_LETTER, OBJ_BLACKHOLE, true, false, false},
    {"black hole against black hole", OBJ_BLACKHOLE, OBJ_BLACKHOLE, false, false, false},
    {"magnetic hole goes with what it takes", OBJ_MAGNETHOLE, OBJ_LETTER, true, true, false},
    {"letter takes a magnetic hole with it", OBJ_LETTER, OBJ_MAGNETHOLE, true, true, false},
    {"APPLEPOLISHER is never swallowed", OBJ_BLACKHOLE, OBJ_APPLEPOLISHER, false, false, false},
    {"APPLEPOLISHER above a black hole", OBJ_APPLEPOLISHER, OBJ_BLACKHOLE, false, false, false},
    {"magnetic hole dies even on the APPLEPOLISHER", OBJ_MAGNETHOLE, OBJ_APPLEPOLISHER, true, false, false},
    {"APPLEPOLISHER above a magnetic hole", OBJ_APPLEPOLISHER, OBJ_MAGNETHOLE, false, true, false},
    {"two magnetic holes", OBJ_MAGNETHOLE, OBJ_MAGNETHOLE, true, true, false},
    {"no hole: a push", OBJ_LETTER, OBJ_BBALL, false, false, true},
};

// Both fields are needed: an exploded object is dead but may keep its type, while a destroyed
// magnetic hole can live on as a letter.
bool gone(const GameObject &o, int type)
{
    return o.live == 0 || o.type != type;
}

TEST_F(Collisions, Holes)
{
    for (const HoleCase &c : holeCases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        GameObject &a = place(3, c.lower, 200, 200);
        GameObject &b = place(4, c.higher, 205, 200);
        // An 'A' explodes for good. A 'T' would return as a live 'G' letter in deathmatch, and
        // gone() would then take it for untouched.
        a.letter = b.letter = 'A';
        collideObjects();
        EXPECT_EQ(gone(a, c.lower), c.lowerGone);
        EXPECT_EQ(gone(b, c.higher), c.higherGone);
        EXPECT_EQ(a.vx != 0.0f || b.vx != 0.0f, c.pushed);
        EXPECT_EQ(collisionSoundHold, 3);
    }
}

TEST_F(Collisions, ShipInABlackHoleLosesALife)
{
    // Only game mode costs a life; in the menu a destroyed ship comes back with its lives
    // unchanged.
    appMode = MODE_GAME;
    GameObject &s = place(0, OBJ_SHIP, 200, 200);
    s.live = s.lives = 3;
    place(3, OBJ_BLACKHOLE, 210, 200);
    collideObjects();
    EXPECT_EQ(s.lives, 2);
    EXPECT_EQ(s.type, OBJ_CREATOR);
    EXPECT_EQ(objects[3].live, 1);
}

// 'T' first drops the ship to its plain values, 1.2 and 4.0, and then takes 0.13 off the
// acceleration, so its row does not start from 1.5 and 5.0.
struct LetterCase {
    char letter;
    float accel, mass;  // after, from 1.5 and 5.0
    int score;          // in game mode
    int toolkit;
};

TEST_F(Collisions, LetterEffects)
{
    Lcg l{4242};
    int g1 = 0, g2 = 0;
    {
        // Draws from a copy, so l keeps its state. Loading l.state into randomState later makes
        // the pass draw the same two numbers for 'G': 0..4 steps of acceleration, then 0..9 of
        // mass.
        Lcg p = l;
        g1 = p.next() % 5;
        g2 = p.next() % 10;
    }
    const LetterCase cases[] = {
        {'A', (float)(1.5f + 0.13), 5.0f, 10, 0},
        {'M', 1.5f, (float)(5.0f + 0.8), 10, 0},
        {'T', (float)(1.2f - 0.13), 4.0f, -30, 0},
        {'G', (float)(1.5f + g1 * 0.13), (float)(5.0f + g2 * 0.8), 30, 0},
        {'S', 1.5f, 5.0f, 30, 1},
    };
    for (int mode : {MODE_GAME, MODE_MENU}) {
        for (const LetterCase &c : cases) {
            SCOPED_TRACE(testing::Message() << c.letter << " mode " << mode);
            resetWorld();
            appMode = mode;
            gameMode = 0;  // deathmatch: no contact point to muddle the score
            GameObject &s = place(0, OBJ_SHIP, 200, 200);
            s.accel = 1.5f;
            s.mass = 5.0f;
            s.score = 100;
            GameObject &g = place(2, OBJ_LETTER, 210, 200);
            g.letter = c.letter;
            randomState = l.state;
            collideObjects();
            EXPECT_FLOAT_EQ(s.accel, c.accel);
            EXPECT_FLOAT_EQ(s.mass, c.mass);
            EXPECT_EQ(s.score, 100 + (mode == MODE_GAME ? c.score : 0));
            EXPECT_EQ(s.thiefToolkit, c.toolkit);
            EXPECT_EQ(g.letter, ' ');
            EXPECT_EQ(g.type, OBJ_BALL);
            EXPECT_EQ(g.mass, 3.0f);  // a picked-up letter keeps its mass and radius
            // An extra draw for another letter would shift every later random event, so the count
            // is checked as well as the effect.
            EXPECT_EQ(drawsSince(l.state), c.letter == 'G' ? 2 : 0);
        }
    }
}

TEST_F(Collisions, ALetterCarriedByAnotherTypeIsTakenToo)
{
    // Pick-up goes by the letter field, not the type. The BBALL loses its 'A' but stays a BBALL,
    // whereas an OBJ_LETTER turns into a ball.
    GameObject &s = place(0, OBJ_SHIP, 200, 200);
    GameObject &b = place(2, OBJ_BBALL, 210, 200);
    b.letter = 'A';
    collideObjects();
    EXPECT_FLOAT_EQ(s.accel, (float)(1.2f + 0.13));
    EXPECT_EQ(b.letter, ' ');
    EXPECT_EQ(b.type, OBJ_BBALL);
}

TEST_F(Collisions, ContactPointOnlyInACooperativeGame)
{
    const struct {
        int mode, game, points;
    } cases[] = {{MODE_GAME, 1, 1}, {MODE_GAME, 0, 0}, {MODE_MENU, 1, 0}};
    for (auto c : cases) {
        resetWorld();
        appMode = c.mode;
        gameMode = c.game;
        GameObject &s = place(0, OBJ_SHIP, 200, 200);
        place(2, OBJ_BALL, 210, 200);
        collideObjects();
        // The point is given per pass, not per new contact, and the running sound hold does not
        // stop it: two passes make 2.
        collideObjects();
        EXPECT_EQ(s.score, 2 * c.points) << c.mode << " " << c.game;
    }
}

TEST_F(Collisions, Thefts)
{
    // A thief takes what its victim has above the plain values. From a BBALL that is 8 - 3 = 5, so
    // the ship goes from 5 to 10 and the BBALL keeps 3. A robbed ship falls to 4 and also loses
    // 0.13 below the plain 1.2. A plain ball has nothing to take, so the toolkit is not spent; two
    // toolkits cancel out, and only the masses change sides.
    const struct {
        const char *name;
        int partner;
        int shipKit, partnerKit;
        float shipMass, shipAccel, partnerMass, partnerAccel;  // afterwards
        int shipKitAfter, partnerKitAfter;
    } cases[] = {
        // ship: mass 5, accel 1.5; partner ship: mass 6, accel 1.7; BBALL mass 8; ball 3.
        {"toolkit against a ball keeps the toolkit", OBJ_BALL, 1, 0, 5, 1.5f, 3, 1.2f, 1, 0},
        {"toolkit against a BBALL", OBJ_BBALL, 1, 0, 5 + 8 - 3, 1.5f, 3, 1.2f, 0, 0},
        {"toolkit against a ship", OBJ_SHIP, 1, 0, 5 + 6 - 4, 1.5f + 1.7f - 1.2f, 4, (float)(1.2f - 0.13), 0, 0},
        {"the higher ship steals", OBJ_SHIP, 0, 1, 4, (float)(1.2f - 0.13), 6 + 5 - 4, 1.7f + 1.5f - 1.2f, 0, 0},
        {"two toolkits swap masses", OBJ_SHIP, 1, 1, 6, 1.5f, 5, 1.7f, 0, 0},
        {"no toolkit, no theft", OBJ_SHIP, 0, 0, 5, 1.5f, 6, 1.7f, 0, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        appMode = MODE_MENU;
        playerCount = 2;
        GameObject &s = place(0, OBJ_SHIP, 200, 200);
        s.mass = 5;
        s.accel = 1.5f;
        s.thiefToolkit = c.shipKit;
        GameObject &p = place(1, c.partner, 215, 200);
        if (c.partner == OBJ_SHIP) {
            p.mass = 6;
            p.accel = 1.7f;
        }
        p.thiefToolkit = c.partnerKit;
        collideObjects();
        EXPECT_FLOAT_EQ(s.mass, c.shipMass);
        EXPECT_FLOAT_EQ(s.accel, c.shipAccel);
        EXPECT_FLOAT_EQ(p.mass, c.partnerMass);
        EXPECT_FLOAT_EQ(p.accel, c.partnerAccel);
        EXPECT_EQ(s.thiefToolkit, c.shipKitAfter);
        EXPECT_EQ(p.thiefToolkit, c.partnerKitAfter);
    }
}

TEST_F(Collisions, RandomBinding)
{
    // Binding sets the partner's target to the ship's slot, here 0. With odds 1 any draw % 1 is 0,
    // so one draw always binds. Odds 0 must be caught before the draw, since a remainder by 0 is
    // undefined.
    const struct {
        const char *name;
        int spit, odds, game, partner;
        int draws;
        bool bound;
    } cases[] = {
        {"spit off draws nothing", 0, 1, 0, OBJ_BALL, 0, false},
        {"ball, odds 1 in 1", 1, 1, 1, OBJ_BALL, 1, true},
        {"ship in deathmatch", 1, 1, 0, OBJ_SHIP, 1, true},
        {"ship in a cooperative game", 1, 1, 1, OBJ_SHIP, 0, false},
        {"a BBALL never", 1, 1, 0, OBJ_BBALL, 0, false},
        {"odds 0 bind nothing and draw nothing", 1, 0, 0, OBJ_BALL, 0, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        appMode = MODE_MENU;
        playerCount = 2;
        spitEnabled = c.spit;
        spitOdds = c.odds;
        gameMode = c.game;
        place(0, OBJ_SHIP, 200, 200);
        GameObject &p = place(1, c.partner, 215, 200);
        unsigned int before = randomState;
        collideObjects();
        EXPECT_EQ(drawsSince(before), c.draws);
        EXPECT_EQ(p.target == 0, c.bound);
    }
}

TEST_F(Collisions, RandomBindingOdds)
{
    spitEnabled = 1;
    spitOdds = 2;
    place(0, OBJ_SHIP, 200, 200);
    GameObject &p = place(2, OBJ_LETTER, 210, 200);  // becomes a ball, then may be bound
    p.letter = 'M';
    // Picking up an 'M' draws nothing, so the forced number reaches the binding. Later 8 % 2 is 0
    // and binds.
    forceNextRandom(7);  // 7 % 2 is not 0
    collideObjects();
    EXPECT_EQ(p.target, -1);
    p.x = 210;
    forceNextRandom(8);
    collideObjects();
    EXPECT_EQ(p.target, 0);
}

TEST_F(Collisions, MassRatioPush)
{
    // A ball (mass 3) and a BBALL (mass 8) 10 pixels apart along x.
    GameObject &a = place(3, OBJ_BALL, 200, 200);
    GameObject &b = place(4, OBJ_BBALL, 210, 200);
    collideObjects();
    // The push of 20 is scaled by the mass ratio: 20 * 3 / 8 = 7.5 for the heavy one, 20 * 8 / 3 =
    // 53.3 the other way for the light one.
    EXPECT_FLOAT_EQ(b.vx, 20.0f * 3 / 8);   // the light one pushes the heavy one a little
    EXPECT_FLOAT_EQ(a.vx, -20.0f * 8 / 3);  // and flies off itself
    EXPECT_EQ(a.vy, 0.0f);
}

TEST_F(Collisions, LunaticPullsItsPartnerIn)
{
    // The lunatic below: the ship is pushed away from it, the lunatic drawn in.
    GameObject &s = place(0, OBJ_SHIP, 200, 200);
    GameObject &l = place(2, OBJ_LUNATIC, 210, 200);
    collideObjects();
    float ratio = -(4.0f / 3.14f);
    // About -25.5 for the lunatic and -15.7 for the ship: the negative ratio sends both towards
    // lower x instead of apart.
    EXPECT_FLOAT_EQ(l.vx, 20.0f * ratio);
    EXPECT_FLOAT_EQ(s.vx, 20.0f * (1 / ratio));
    EXPECT_LT(l.vx, 0.0f);
    EXPECT_LT(s.vx, 0.0f);
    // The lunatic lower: the other ratio, the same sense.
    resetWorld();
    GameObject &l2 = place(3, OBJ_LUNATIC, 200, 200);
    GameObject &b2 = place(4, OBJ_BALL, 210, 200);
    collideObjects();
    // The ball weighs 3, yet the ratio still uses 4.0, so it is a fixed number for a lunatic and
    // not the pair's masses. The lunatic again gets 25.5 and its partner 15.7.
    float ratio2 = -(3.14f / 4.0f);
    EXPECT_FLOAT_EQ(b2.vx, 20.0f * ratio2);
    EXPECT_FLOAT_EQ(l2.vx, 20.0f * (1 / ratio2));
}

TEST_F(Collisions, MasslessPartnersStayFinite)
{
    // Plain ratios would give 0 and infinity, or NaN for 0 / 0, and such a speed would spoil the
    // position at the next move.
    const float masses[][2] = {{0, 3}, {3, 0}, {0, 0}};
    for (auto m : masses) {
        resetWorld();
        GameObject &a = place(3, OBJ_BALL, 200, 200);
        GameObject &b = place(4, OBJ_BALL, 210, 200);
        a.mass = m[0];
        b.mass = m[1];
        collideObjects();
        EXPECT_TRUE(std::isfinite(a.vx) && std::isfinite(b.vx)) << m[0] << " " << m[1];
    }
}

TEST_F(Collisions, ShieldedShipsAndInspectors)
{
    const struct {
        const char *name;
        int partner;
        int shield;
        bool shipStill;
    } cases[] = {
        {"shielded ship against a ball", OBJ_BALL, 50, true},
        {"shielded ship against an inspector", OBJ_INSPECTOR, 50, true},
        {"open ship against a ball", OBJ_BALL, 0, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        GameObject &s = place(0, OBJ_SHIP, 200, 200);
        // The timer of a ship is its shield. Both objects start with a speed, so standing still
        // afterwards shows that they were stopped, not merely left unpushed.
        s.timer = c.shield;
        s.vx = 1;
        GameObject &p = place(2, c.partner, 210, 200);
        p.vy = 2;
        collideObjects();
        EXPECT_EQ(s.vx == 0.0f && s.vy == 0.0f, c.shipStill);
        if (c.partner == OBJ_INSPECTOR) {
            EXPECT_EQ(p.vx, 0.0f);
            EXPECT_EQ(p.vy, 0.0f);
        } else {
            EXPECT_GT(p.vx, 0.0f);
        }
    }
}

TEST_F(Collisions, InspectorThrowsTheShipBackDoubled)
{
    GameObject &s = place(0, OBJ_SHIP, 200, 200);
    s.vx = 1;
    s.vy = 0.5f;
    GameObject &p = place(2, OBJ_INSPECTOR, 210, 200);
    collideObjects();
    // The vector is scaled for the inspector and then with the inverse ratio for the ship; that
    // second result comes off the ship's speed before it is reversed and doubled. As dy is 0, vy
    // shows the doubling alone: 0.5 becomes -1.
    float dx = 10, dy = 0;
    scaleVector(dx, dy, 20.0f * (4.0f / 2.0f));
    scaleVector(dx, dy, 20.0f * (1 / (4.0f / 2.0f)));
    EXPECT_FLOAT_EQ(s.vx, (1 - dx) * -2);
    EXPECT_FLOAT_EQ(s.vy, 0.5f * -2);
    EXPECT_EQ(p.vx, 0.0f);
}

TEST_F(Collisions, ADestroyedObjectGoesOnMeetingHigherSlots)
{
    // Slot 3 falls into the hole at 4, then still pushes the inspector at 5.
    GameObject &a = place(3, OBJ_LETTER, 200, 200);
    a.letter = 'A';
    // Hole and inspector are 30 apart, more than their radii 12 + 14, so they never meet; the
    // inspector's speed can only come from the dead letter between them.
    place(4, OBJ_BLACKHOLE, 185, 200);
    GameObject &c = place(5, OBJ_INSPECTOR, 215, 200);
    collideObjects();
    EXPECT_EQ(a.live, 0);
    EXPECT_GT(c.vx, 0.0f);
}

// The probe itself presents a frame, so callers must compare counts before and after rather than
// rely on a total.
bool presentationWorks()
{
    int before = headlessPresentCount();
    presentFrame();
    return headlessPresentCount() > before;
}

TEST_F(Collisions, SoundHoldsFourFrames)
{
    place(3, OBJ_INSPECTOR, 100, 100);
    place(4, OBJ_INSPECTOR, 110, 100);
    // A contact at hold 0 sets it to 4, and the same pass counts one off, leaving 3. The next
    // three passes only count down, though the pair still touches.
    const int expectedHold[] = {3, 2, 1, 0, 3, 2, 1, 0, 3};
    for (int frame = 0; frame < 9; frame++) {
        objects[3].x = 100;  // keep them pressed together
        objects[4].x = 110;
        collideObjects();
        EXPECT_EQ(collisionSoundHold, expectedHold[frame]) << frame;
    }
    // With nothing touching the hold still runs out.
    objects[4].x = 500;
    collisionSoundHold = 4;
    collideObjects();
    EXPECT_EQ(collisionSoundHold, 3);
    // The countdown must not depend on the loop over pairs, which has nothing to do here.
    objectCount = 0;
    collideObjects();
    EXPECT_EQ(collisionSoundHold, 2);
}

// The sound's frames also present the picture at once: one presentation per
// sound, on frames 0, 4 and 8.
TEST_F(Collisions, SoundFramesPresent)
{
    if (!presentationWorks())
        GTEST_SKIP() << "this build's frame buffer does not present yet";
    place(3, OBJ_INSPECTOR, 100, 100);
    place(4, OBJ_INSPECTOR, 110, 100);
    for (int frame = 0; frame < 9; frame++) {
        objects[3].x = 100;
        objects[4].x = 110;
        int before = headlessPresentCount();
        collideObjects();
        EXPECT_EQ(headlessPresentCount() - before, frame % 4 == 0 ? 1 : 0) << frame;
    }
}

}  // namespace
