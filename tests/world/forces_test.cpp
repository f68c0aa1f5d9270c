// Forces and motion: scaleVector, the binding spring, shields and magnetic
// pull, homing and its nearest-ship rule, creators materialising, the wall test.
#include "world_fixture.h"

#include <cmath>

namespace {

// Builds small object tables by hand, runs applyForces, advanceObjects or checkWalls on them and
// compares the resulting velocities, timers and types with worked values. Ships take the first
// slots, as many as playerCount says, and creatures follow. Loops that call resetWorld for each
// case and then applyForces must set slowdown to 1 again, or the expected velocities would also
// depend on the value the reset leaves. Where chance is involved, a test fixes the next draw or
// replays the generator from a copy before it runs the step.
class Forces : public World
{
protected:
    void SetUp() override
    {
        resetWorld();
        difficultyParams.slowdown = 1.0f;  // so each force shows on its own
    }
};

TEST_F(Forces, ScaleVector)
{
    // The vector keeps its direction and takes the given length: (3, 4) is 5 long, so length 10
    // doubles it to (6, 8) and -5 turns it round. A zero vector has no direction and must stay
    // zero.
    const struct {
        float x, y, length, ex, ey;
    } cases[] = {
        {3, 4, 10, 6, 8},
        {3, 4, -5, -3, -4},
        {0, 0, 5, 0, 0},
        {-2, 0, 1, -1, 0},
        {3, 4, 0, 0, 0},
        // An infinite or undefined length drops the push instead of making inf or NaN.
        {1, 0, INFINITY, 0, 0},
        {1, 0, NAN, 0, 0},
        {0, 0, INFINITY, 0, 0},
    };
    for (auto c : cases) {
        // scaleVector changes its arguments in place, so it works on copies and the failure
        // messages can still show the input.
        float x = c.x, y = c.y;
        scaleVector(x, y, c.length);
        EXPECT_FLOAT_EQ(x, c.ex) << c.x << "," << c.y << " to " << c.length;
        EXPECT_FLOAT_EQ(y, c.ey) << c.x << "," << c.y << " to " << c.length;
    }
}

// Inspectors: neither homing nor ships, so only the binding moves them.
TEST_F(Forces, BindingSpring)
{
    // The values of s follow whole distances measured from 64, cut toward zero: (d - 64) / 8
    // outside and (d - 64) * 3 / 8 inside. So 200 gives 136 / 8 = 17, 71.9 counts as 71 and gives
    // 0, 40 gives -72 / 8 = -9, and 0.5 counts as 0 and gives -24.
    const struct {
        float distance;
        int mode;
        int s;
    } cases
        [] =
            {
                {64, 1, 0},   {65, 1, 0},     {70, 1, 0},  {71.9f, 1, 0}, {72, 1, 1},
                {200, 1, 17}, {60, 1, -1},    {61, 1, -1}, {62, 1, 0},    {40, 1, -9},
                {1, 1, -23},  {0.5f, 1, -24}, {127, 0, 0}, {100, 0, 0},   {20, 0, 0},  // deathmatch: nothing below 128
                {128, 0, 8},  {200, 0, 17},
            };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " mode " << c.mode);
        resetWorld();
        difficultyParams.slowdown = 1.0f;
        gameMode = c.mode;
        GameObject &t = place(3, OBJ_INSPECTOR, 100, 200);
        // The two masses differ, so a force divided by the wrong object's mass shows up.
        t.mass = 4.0f;
        GameObject &o = place(5, OBJ_INSPECTOR, 100 + c.distance, 200);
        o.mass = 2.0f;
        o.target = 3;
        applyForces();
        // The bound object lies to the right of its target. With s = 17 and ballAccel 1.2 it gets
        // -17 * 1.2 / 2 = -10.2 and the target +5.1, so they close in. With s = -9 the bound
        // object is pushed off at +5.4 while the target still follows at +2.7.
        float ba = difficultyParams.ballAccel;
        // The bound object moves by -s against the target's direction; the
        // target is pulled in for either sign.
        EXPECT_FLOAT_EQ(o.vx, -c.s * ba / 2.0f);
        EXPECT_FLOAT_EQ(t.vx, std::fabs((float)c.s) * ba / 4.0f);
        EXPECT_EQ(o.vy, 0.0f);
        EXPECT_EQ(o.target, 3);  // the binding stays
    }
}

TEST_F(Forces, BindingAtDistanceZeroHasNoDirection)
{
    GameObject &t = place(3, OBJ_INSPECTOR, 100, 200);
    GameObject &o = place(5, OBJ_INSPECTOR, 100, 200);
    o.target = 3;
    // Both objects share one point, so the vector between them is (0, 0). Dividing by its length
    // would give NaN, which compares unequal to 0 and would fail these checks.
    applyForces();
    EXPECT_EQ(o.vx, 0.0f);
    EXPECT_EQ(o.vy, 0.0f);
    EXPECT_EQ(t.vx, 0.0f);
}

TEST_F(Forces, BindingsThatEnd)
{
    const struct {
        const char *name;
        // Only the "dead target" row depends on targetLive. In the others slot 3 is live, so the
        // binding has to end because of the index itself. 300 and -7 lie outside the array and
        // must be rejected before they are used to look up an object.
        int target;
        bool targetLive;
    } cases[] = {
        {"own slot", 5, true},         {"dead target", 3, false}, {"beyond the table", 200, true},
        {"past the array", 300, true}, {"negative", -7, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        difficultyParams.slowdown = 1.0f;
        place(3, OBJ_INSPECTOR, 100, 200).live = c.targetLive;
        GameObject &o = place(5, OBJ_INSPECTOR, 300, 200);
        o.target = c.target;
        applyForces();
        // -1 is the value for no binding. The velocity stays 0 because the binding is dropped
        // before it exerts any force.
        EXPECT_EQ(o.target, -1);
        EXPECT_EQ(o.vx, 0.0f);
    }
}

TEST_F(Forces, BindingWithAMasslessObjectStaysFinite)
{
    GameObject &t = place(3, OBJ_INSPECTOR, 100, 200);
    GameObject &o = place(5, OBJ_INSPECTOR, 300, 200);
    // The spring's push is divided by the mass, so a mass of 0 would make the velocity infinite,
    // and that would spread to the position on the next move.
    o.mass = 0.0f;
    o.target = 3;
    applyForces();
    EXPECT_TRUE(std::isfinite(o.vx));
    EXPECT_TRUE(std::isfinite(t.vx));
}

// A ship at distance D from a magnetic hole: 200 (cooperative) or 50
// (deathmatch) times ballAccel over D, capped at 0.8 ballAccel.
TEST_F(Forces, MagneticPull)
{
    // In mode 1 at 400 the pull is 240 / 400 = 0.6; at 100 it would be 2.4 and is capped at 0.8 *
    // 1.2 = 0.96. In mode 0 at 62 it is 60 / 62, about 0.968, just over the cap. The 100.9 row
    // expects the same as 100, so the distance is cut to whole pixels before the division.
    const struct {
        int mode;
        float distance;
        float pull;
    } cases[] = {
        {1, 400, 200 * 1.2f / 400},
        {1, 300, 200 * 1.2f / 300},
        {1, 100, 0.96f},
        {0, 100, 50 * 1.2f / 100},
        {0, 100.9f, 50 * 1.2f / 100},
        {0, 62, 0.96f},
        {1, 0, 0.0f},  // on the hole: capped strength, but no direction
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " distance " << c.distance);
        resetWorld();
        difficultyParams.slowdown = 1.0f;
        gameMode = c.mode;
        GameObject &s = place(0, OBJ_SHIP, 100, 100);
        place(4, OBJ_MAGNETHOLE, 100, 100 + c.distance);
        applyForces();
        EXPECT_FLOAT_EQ(s.vy, c.pull);
        EXPECT_EQ(s.vx, 0.0f);
    }
}

TEST_F(Forces, ShieldCountsDownAndBlocksThePull)
{
    GameObject &s = place(0, OBJ_SHIP, 100, 100);
    place(1, OBJ_MAGNETHOLE, 100, 400);
    // The countdown comes before the test for a shield. A timer of 2 therefore blocks the pull for
    // one frame, not two.
    s.timer = 2;
    applyForces();
    EXPECT_EQ(s.timer, 1);
    EXPECT_EQ(s.vy, 0.0f);
    applyForces();  // the shield ends this frame and the pull starts at once
    EXPECT_EQ(s.timer, 0);
    EXPECT_GT(s.vy, 0.0f);
}

TEST_F(Forces, OnlyActiveUnshieldedMagneticHolesPull)
{
    GameObject &s = place(0, OBJ_SHIP, 100, 100);
    // Each hole fails a different condition: the first is shielded, the second is not live, the
    // third is of a type that does not pull. They lie below, to the right and above, so the sign
    // and axis of a wrong velocity tell which one pulled.
    place(1, OBJ_MAGNETHOLE, 100, 400).timer = 3;
    place(2, OBJ_MAGNETHOLE, 400, 100).live = 0;
    place(3, OBJ_BLACKHOLE, 100, 30);
    applyForces();
    EXPECT_EQ(s.vx, 0.0f);
    EXPECT_EQ(s.vy, 0.0f);
}

TEST_F(Forces, MagneticHolesPullOnlyShips)
{
    place(0, OBJ_SHIP, 100, 100).timer = 9;  // shielded: the ball ignores it
    // The ball is straight below both the field's centre (320, 230) and the hole. A pull from the
    // hole, 30 pixels away, would add to the 1.2 of homing. The inspector is level with the hole,
    // so a pull on it would appear in vx.
    GameObject &ball = place(1, OBJ_BALL, 320, 330);
    GameObject &inspector = place(2, OBJ_INSPECTOR, 300, 300);
    place(3, OBJ_MAGNETHOLE, 320, 300);
    forceNextRandom(5);
    applyForces();
    EXPECT_EQ(ball.vx, 0.0f);
    EXPECT_FLOAT_EQ(ball.vy, -1.2f);  // straight for the centre, not the hole
    EXPECT_EQ(inspector.vx, 0.0f);
}

// The direction the homing force took, as a unit vector.
void homingDirection(const GameObject &o, float &ux, float &uy)
{
    // The object must have started at rest and received a force. With no velocity the length is 0
    // and both results are NaN, which fails the EXPECT_NEAR checks of the caller.
    float len = std::sqrt(o.vx * o.vx + o.vy * o.vy);
    ux = o.vx / len;
    uy = o.vy / len;
}

TEST_F(Forces, NearestShip)
{
    // A ball at (0, 100); each row places the ships and says where it goes.
    struct ShipAt {
        float x, y;
        int live, timer;
    };
    // goX and goY are the point the ball should head for; (320, 230), the field's centre, is the
    // fallback when no ship qualifies. In the tie both ships are 100 away, so a later ship must be
    // strictly nearer to replace an earlier one.
    const struct {
        const char *name;
        int ships;
        ShipAt at[3];
        float goX, goY;
    } cases[] = {
        {"nearest wins", 2, {{300, 100, 1, 0}, {100, 100, 1, 0}}, 100, 100},
        {"tie keeps the lower slot", 2, {{0, 200, 1, 0}, {0, 0, 1, 0}}, 0, 200},
        {"exactly 640 away is never chosen", 1, {{640, 100, 1, 0}}, 320, 230},
        {"639 away is chosen", 1, {{639, 100, 1, 0}}, 639, 100},
        {"shielded ignored", 2, {{10, 100, 1, 5}, {500, 100, 1, 0}}, 500, 100},
        {"dead ignored", 2, {{10, 100, 0, 0}, {500, 100, 1, 0}}, 500, 100},
        {"nobody eligible", 3, {{10, 100, 0, 0}, {20, 100, 1, 9}, {640, 100, 1, 0}}, 320, 230},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        difficultyParams.slowdown = 1.0f;
        playerCount = c.ships;
        for (int s = 0; s < c.ships; s++) {
            GameObject &ship = place(s, OBJ_SHIP, c.at[s].x, c.at[s].y);
            ship.live = c.at[s].live;
            ship.timer = c.at[s].timer;
        }
        // The ball goes into the slot after the ships, because the search for a target covers the
        // first playerCount slots.
        GameObject &b = place(c.ships, OBJ_BALL, 0, 100);
        applyForces();
        // For the fallback the way is (320, 130), about 345.4 long, so the unit vector is about
        // (0.926, 0.376).
        float ux, uy, ex = c.goX - 0, ey = c.goY - 100, el = std::sqrt(ex * ex + ey * ey);
        homingDirection(b, ux, uy);
        EXPECT_NEAR(ux, ex / el, 1e-5);
        EXPECT_NEAR(uy, ey / el, 1e-5);
        EXPECT_FLOAT_EQ(std::sqrt(b.vx * b.vx + b.vy * b.vy), 1.2f);
    }
}

TEST_F(Forces, HomingStrengthByType)
{
    // The two accelerations differ so that a type using the wrong one is caught.
    difficultyParams.ballAccel = 1.5f;
    difficultyParams.bballAccel = 2.5f;
    const struct {
        int type;
        float strength;
    } cases[] = {{OBJ_BALL, 1.5f},   {OBJ_LETTER, 1.5f}, {OBJ_BBALL, 2.5f},   {OBJ_LUNATIC, 1.5f},
                 {OBJ_INSPECTOR, 0}, {OBJ_BLACKHOLE, 0}, {OBJ_MAGNETHOLE, 0}, {OBJ_APPLEPOLISHER, 0}};
    // The creatures share one spot straight above the ship, so the whole force lands in vy. The
    // second loop counts slots in the same order to find them again. The lunatic's row needs a
    // draw that causes no jolt, so it depends on the fixture's random state.
    int slot = 1;
    for (auto c : cases)
        place(slot++, c.type, 100, 100);
    playerCount = 1;
    place(0, OBJ_SHIP, 100, 400);
    applyForces();
    slot = 1;
    for (auto c : cases) {
        const GameObject &o = objects[slot++];
        EXPECT_FLOAT_EQ(o.vy, c.strength) << c.type;
        EXPECT_EQ(o.vx, 0.0f) << c.type;
    }
}

TEST_F(Forces, LunaticDrawsOncePerFrame)
{
    place(0, OBJ_SHIP, 100, 100).timer = 0;
    place(1, OBJ_LUNATIC, 300, 300);
    place(2, OBJ_BALL, 400, 300);
    // A draw of 1 causes no jolt, which would take two more draws. The ball and the ship draw
    // nothing, so the total is the lunatic's single draw.
    forceNextRandom(1);
    unsigned int before = randomState;
    applyForces();
    EXPECT_EQ(drawsSince(before), 1);
}

TEST_F(Forces, LunaticJoltNeverPointsLeftOrUp)
{
    place(0, OBJ_SHIP, 100, 100);
    GameObject &l = place(1, OBJ_LUNATIC, 300, 300);  // the ship is up and to the left
    forceNextRandom(0);
    // The copy must be taken after the draw is forced and before applyForces uses it. The jolt
    // replaces homing in this frame. Adding 1 to the second draw keeps jy above 0 when that draw
    // is 0, so the vector has a length to divide by.
    Lcg p = predictor();
    p.next();  // the lunatic's own draw, the 0
    int jx = p.next(), jy = p.next() + 1;
    applyForces();
    float len = std::sqrt((float)jx * jx + (float)jy * jy);
    EXPECT_NEAR(l.vx, 1.2f * jx / len, 1e-5);
    EXPECT_NEAR(l.vy, 1.2f * jy / len, 1e-5);
    EXPECT_GT(l.vy, 0.0f);
}

TEST_F(Forces, SlowdownForEveryActiveType)
{
    difficultyParams.slowdown = 0.5f;
    for (int t = OBJ_SHIP; t <= OBJ_LUNATIC; t++) {
        GameObject &o = place(t, t, 100.0f + 30 * t, 100);
        o.vx = 4;
        o.vy = -2;
        // The table also holds a live magnetic hole, whose pull would add to the ship's halved
        // velocity, so the ship is shielded.
        if (t == OBJ_SHIP)
            o.timer = 50;
    }
    playerCount = 2;
    place(0, OBJ_CREATOR, 500, 400).live = 0;
    objects[0].vx = 4;
    applyForces();
    EXPECT_EQ(objects[0].vx, 4.0f);  // inactive: untouched
    for (int t = OBJ_SHIP; t <= OBJ_LUNATIC; t++) {
        if (t == OBJ_BALL || t == OBJ_LETTER || t == OBJ_BBALL || t == OBJ_LUNATIC)
            continue;  // homing adds to them
        EXPECT_EQ(objects[t].vx, 2.0f) << t;
        EXPECT_EQ(objects[t].vy, -1.0f) << t;
    }
}

TEST_F(Forces, CreatorMaterialisesOnItsFiftiethStep)
{
    playerCount = 1;
    GameObject &s = place(0, OBJ_SHIP, 100, 100);
    s.live = 0;
    spawnObject(OBJ_LUNATIC);
    GameObject &c = objects[1];
    c.vx = 3;  // a creator does not move, nor in the frame it materialises
    // The position is random, so it is read after the spawn. It is a whole number, which makes the
    // exact comparison with x + 3 valid at the end.
    float x = c.x;
    // These are steps 1 to 49, with the timer going from 49 down to 1. The step after the loop is
    // the fiftieth and changes the type.
    for (int step = 1; step < CREATOR_FRAMES; step++) {
        advanceObjects();
        ASSERT_EQ(c.type, OBJ_CREATOR) << step;
        ASSERT_EQ(c.timer, CREATOR_FRAMES - step);
    }
    difficultyParams.lunaticMass = 5.5f;  // the mass is taken when it materialises
    advanceObjects();
    EXPECT_EQ(c.type, OBJ_LUNATIC);
    EXPECT_EQ(c.live, 1);
    EXPECT_EQ(c.timer, 0);
    EXPECT_EQ(c.radius, 5);
    EXPECT_EQ(c.mass, 5.5f);
    EXPECT_EQ(c.x, x);
    advanceObjects();
    EXPECT_EQ(c.x, x + 3);
}

TEST_F(Forces, ShipMaterialisesShielded)
{
    playerCount = 1;
    GameObject &s = place(0, OBJ_SHIP, 100, 100);
    s.live = 2;
    respawnShip(0);
    ASSERT_EQ(s.type, OBJ_CREATOR);
    for (int step = 0; step < CREATOR_FRAMES; step++)
        advanceObjects();
    EXPECT_EQ(s.type, OBJ_SHIP);
    // The ship keeps its live value of 2 through the countdown, whereas a spawned creature starts
    // with 1. Its timer passes from the creator's countdown to the shield.
    EXPECT_EQ(s.live, 2);
    EXPECT_EQ(s.timer, SHIP_SHIELD_FRAMES);
    EXPECT_EQ(s.radius, 14);
}

TEST_F(Forces, CreatorsAreNeverTestedAtTheWalls)
{
    // At (0, 0) with radius 8 this object would overlap two walls if it were tested.
    GameObject &c = place(1, OBJ_CREATOR, 0, 0);
    c.live = 0;
    c.radius = 8;
    c.pendingType = OBJ_BALL;
    c.timer = 10;
    checkWalls();
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.timer, 10);
}

// A goodie letter is handed to destroyObject if it touches a wall (it dies);
// a hair inside, it lives.
TEST_F(Forces, WallsTouchingCounts)
{
    // With radius 8 in a 640 by 460 field the centre may lie strictly between 8 and 632 across,
    // and between 8 and 452 down. The 0.01 step is far larger than float spacing at 632, so the
    // rows just inside stay distinct from the limit.
    const float r = 8;
    const struct {
        float x, y;
        bool handled;
    } cases[] = {
        {r, 200, true},   {r + 0.01f, 200, false}, {640 - r, 200, true}, {640 - r - 0.01f, 200, false},
        {300, r, true},   {300, r + 0.01f, false}, {300, 460 - r, true}, {300, 460 - r - 0.01f, false},
        {-50, 200, true}, {300, 900, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        resetWorld();
        GameObject &o = place(1, OBJ_LETTER, c.x, c.y);
        o.letter = 'A';
        checkWalls();
        EXPECT_EQ(o.live == 0, c.handled);
        // The position is checked even for letters that died: one that starts at x = -50 must be
        // brought back to at least 8.
        EXPECT_GE(o.x - r, 0.0f);
        EXPECT_LE(o.x + r, 640.0f);
        EXPECT_GE(o.y - r, 0.0f);
        EXPECT_LE(o.y + r, 460.0f);
    }
}

}  // namespace
