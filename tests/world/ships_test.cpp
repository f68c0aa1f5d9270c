// Ship steering by scheme, the mouse heading, thrust with its exhaust draws
// and the end of the shield, and the respawn with and without room.
#include "world_fixture.h"
#include "services/game_state.h"

#include <cmath>

namespace {

const double PI = 3.14159265358979323846;

// Each test starts with one live ship in slot 0, and its starting values are chosen so that a
// change shows. Tests that loop over cases call SetUp() again for each case, because steering
// alters the ship and one case would otherwise leak into the next.
class Ships : public World
{
protected:
    void SetUp() override
    {
        // This has to run before place(), since it clears the object table and restores the
        // difficulty parameters from which place() takes the ship's acceleration.
        resetWorld();
        playerCount = 1;
        // The pointer refers to the table slot itself, so it stays valid when a later place() or a
        // respawn rewrites slot 0.
        ship = &place(0, OBJ_SHIP, 300, 200);
        // At 1.0 both sine and cosine are non-zero, so a thrust shows in vx as well as vy.
        ship->angle = 1.0f;
        // Thrusting sets the timer to 0, so a timer still at 80 proves that no thrust happened.
        ship->timer = 80;
    }
    GameObject *ship = nullptr;
};

TEST_F(Ships, RelativeBits)
{
    const struct {
        int command;
        float angle;
        bool thrusts;
    } cases[] = {
        {0, 1.0f, false},
        {CMD_TURN_LEFT, 1.0f + TURN_STEP, false},
        {CMD_TURN_RIGHT, 1.0f - TURN_STEP, false},
        {CMD_TURN_LEFT | CMD_TURN_RIGHT, 1.0f, false},
        {CMD_TURN_LEFT | CMD_TURN_RIGHT | CMD_THRUST, 1.0f, true},
        {CMD_THRUST, 1.0f, true},
    };
    for (int scheme : {CONTROL_RELATIVE_LEFT, CONTROL_RELATIVE_MIDDLE, CONTROL_RELATIVE_RIGHT}) {
        for (auto c : cases) {
            SCOPED_TRACE(testing::Message() << "scheme " << scheme << " command " << c.command);
            // The controls must be set after this call, because it puts every slot back to
            // CONTROL_RELATIVE_LEFT with an empty record.
            SetUp();
            controls[0] = scheme;
            playerControls[0].command = c.command;
            steerShips();
            EXPECT_FLOAT_EQ(ship->angle, c.angle);
            EXPECT_EQ(ship->vx != 0.0f, c.thrusts);
            EXPECT_EQ(ship->timer, c.thrusts ? 0 : 80);
            if (c.thrusts) {
                // Straight on along the heading.
                EXPECT_FLOAT_EQ(ship->vx, (float)(std::sin(1.0) * 1.2f));
                // Sine drives x and cosine drives y, so angle 0 points down the screen. At 1.0 the
                // thrust of 1.2 splits into about 1.01 across and 0.65 down.
                EXPECT_FLOAT_EQ(ship->vy, (float)(std::cos(1.0) * 1.2f));
            }
        }
    }
}

TEST_F(Ships, BothTurnBitsLeaveTheHeadingExactly)
{
    controls[0] = CONTROL_RELATIVE_LEFT;
    playerControls[0].command = CMD_TURN_LEFT | CMD_TURN_RIGHT;
    // A tiny error in one call would pass unseen; a hundred calls let it add up beyond the
    // tolerance.
    for (int k = 0; k < 100; k++)
        steerShips();
    EXPECT_NEAR(ship->angle, 1.0f, 1e-5);
}

TEST_F(Ships, AbsoluteDirections)
{
    // Each code points the ship the way its name says (x right, y down).
    const struct {
        int code;
        // Each angle is atan2(dirX, dirY), with x first because angle 0 points down. For up-left,
        // atan2(-1, -1) gives -2.3561945.
        float angle;
        float dirX, dirY;
    } cases[] = {
        {DIR_UP_LEFT, -2.3561945f, -1, -1}, {DIR_UP_RIGHT, 2.3561945f, 1, -1},
        {DIR_DOWN_RIGHT, 0.7853982f, 1, 1}, {DIR_DOWN_LEFT, -0.7853982f, -1, 1},
        {DIR_LEFT, -1.5707964f, -1, 0},     {DIR_RIGHT, 1.5707964f, 1, 0},
        {DIR_UP, 3.1415927f, 0, -1},        {DIR_DOWN, 0.0f, 0, 1},
    };
    for (int scheme : {CONTROL_ABSOLUTE_LEFT, CONTROL_ABSOLUTE_MIDDLE, CONTROL_ABSOLUTE_RIGHT, CONTROL_JOYSTICK1,
                       CONTROL_JOYSTICK4}) {
        for (auto c : cases) {
            SCOPED_TRACE(testing::Message() << "scheme " << scheme << " code " << c.code);
            SetUp();
            controls[0] = scheme;
            playerControls[0].command = c.code;
            steerShips();
            // The comparison is exact because the code sets the heading outright, whatever the
            // ship's angle was before, instead of turning it by a step.
            EXPECT_EQ(ship->angle, c.angle);
            EXPECT_EQ(ship->timer, 0);
            // Dividing by the length keeps a diagonal thrust as strong as a straight one: 1.2 /
            // 1.414 gives about 0.849 on each axis.
            float len = std::hypot(c.dirX, c.dirY);
            EXPECT_NEAR(ship->vx, 1.2f * c.dirX / len, 1e-5);
            EXPECT_NEAR(ship->vy, 1.2f * c.dirY / len, 1e-5);
        }
    }
}

TEST_F(Ships, NoDirectionNoUnknownSchemeNoMenu)
{
    const struct {
        const char *name;
        int mode, scheme, command;
    } cases[] = {
        {"absolute, nothing held", MODE_GAME, CONTROL_ABSOLUTE_LEFT, DIR_NONE},
        {"joystick, nothing held", MODE_GAME, CONTROL_JOYSTICK2, DIR_NONE},
        {"code beyond the table", MODE_GAME, CONTROL_ABSOLUTE_RIGHT, 9},
        {"negative code", MODE_GAME, CONTROL_JOYSTICK3, -1},
        {"scheme above 10", MODE_GAME, 11, CMD_THRUST},
        {"negative scheme", MODE_GAME, -1, CMD_THRUST},
        {"under the menu", MODE_MENU, CONTROL_RELATIVE_LEFT, CMD_THRUST | CMD_TURN_LEFT},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        appMode = c.mode;
        controls[0] = c.scheme;
        playerControls[0].command = c.command;
        // Read after SetUp(), which reseeds the generator. Exhaust draws random numbers, so an
        // unchanged state shows that none was emitted.
        unsigned int before = randomState;
        steerShips();
        EXPECT_EQ(ship->angle, 1.0f);
        EXPECT_EQ(ship->vx, 0.0f);
        EXPECT_EQ(ship->timer, 80);
        EXPECT_EQ(randomState, before);
    }
}

TEST_F(Ships, MouseHeading)
{
    // The ship at (300, 200); the cursor relative to it.
    const struct {
        const char *name;
        int mx, my;
        // The expected angles run from 0 to 2 PI. With the cursor straight above or below, a
        // horizontal distance of 0.001 stands in for zero: for above, atan(100000) is about
        // 1.570786, and 3 PI / 2 less that is 3.141603, a hair off straight up.
        double angle;
    } cases[] = {
        {"on the ship faces left", 300, 200, 3 * PI / 2},
        {"directly above faces up", 300, 100, 3 * PI / 2 - std::atan(100 / 0.001)},
        {"directly below faces down", 300, 300, std::atan(100 / 0.001) + 3 * PI / 2},
        {"right", 400, 200, PI / 2},
        {"left", 200, 200, 3 * PI / 2},
        {"below right", 400, 300, PI / 2 - PI / 4},
        {"above right", 400, 100, PI / 4 + PI / 2},
        {"below left", 200, 300, PI / 4 + 3 * PI / 2},
        {"above left", 200, 100, 3 * PI / 2 - PI / 4},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        controls[0] = CONTROL_MOUSE;
        playerControls[0] = ControlRecord{0, c.mx, c.my};
        steerShips();
        EXPECT_FLOAT_EQ(ship->angle, (float)c.angle);
        EXPECT_GE(ship->angle, 0.0f);
        EXPECT_LE(ship->angle, (float)(2 * PI));
        // It faces the cursor: the heading points from the ship towards it.
        if (c.mx != 300 || c.my != 200) {
            double hx = std::sin(ship->angle), hy = std::cos(ship->angle);
            // The cursor lying on the ship is left out, since tl would be 0 and there is no
            // direction to compare.
            double tx = c.mx - 300, ty = c.my - 200, tl = std::hypot(tx, ty);
            EXPECT_NEAR(hx, tx / tl, 1e-4);
            EXPECT_NEAR(hy, ty / tl, 1e-4);
        }
        EXPECT_EQ(ship->vx, 0.0f);  // no button, no thrust
        EXPECT_EQ(ship->timer, 80);
    }
}

TEST_F(Ships, MouseButtonThrusts)
{
    controls[0] = CONTROL_MOUSE;
    playerControls[0] = ControlRecord{1, 300, 100};
    steerShips();
    EXPECT_NEAR(ship->vy, -1.2f, 1e-4);
    EXPECT_EQ(ship->timer, 0);
}

TEST_F(Ships, AllFiveSlotsOnlyLiveShips)
{
    playerCount = 1;  // steering looks at all five slots regardless
    for (int s = 0; s < 5; s++) {
        GameObject &o = place(s, OBJ_SHIP, 100.0f + 80 * s, 200);
        controls[s] = CONTROL_ABSOLUTE_LEFT;
        playerControls[s].command = DIR_RIGHT;
        o.angle = 0;
    }
    // Slots 2 and 3 hold valid controls but must stay still, one for being dead and the other for
    // not being a ship.
    objects[2].live = 0;
    objects[3].type = OBJ_CREATOR;
    place(5, OBJ_SHIP, 400, 400);  // beyond the ship slots
    steerShips();
    const bool steered[6] = {true, true, false, false, true, false};
    for (int s = 0; s < 6; s++)
        EXPECT_EQ(objects[s].vx != 0.0f, steered[s]) << s;
}

TEST_F(Ships, ExhaustDraws)
{
    ship->vx = 0.5f;
    ship->vy = -0.25f;
    ship->accel = 1.5f;
    // The copy is taken before the thrust, so it yields the same numbers that thrustShip() is
    // about to draw.
    Lcg l = predictor();
    int start = particleWriteIndex;
    thrustShip(0, 1.0);
    // The sum is worked out in double and rounded to float once, since the checks below are exact.
    float vx = (float)(0.5f + std::sin((double)1.0f) * 1.5f * 1.0);
    float vy = (float)(-0.25f + std::cos((double)1.0f) * 1.5f * 1.0);
    EXPECT_EQ(ship->vx, vx);
    EXPECT_EQ(ship->vy, vy);
    EXPECT_EQ(ship->timer, 0);
    // Each of the five particles takes four draws in a fixed order: spread, colour, vy factor, vx
    // factor. Swapping any two would shift every later prediction.
    for (int k = 0; k < 5; k++) {
        SCOPED_TRACE(k);
        // The spread runs from -22 to 22 degrees around the heading.
        float spread = (float)((l.next() % 45 - 22) * PI / 180);
        int colour = 96 + l.next() % 16;
        double heading = (double)(1.0f + spread);
        int f1 = l.next() % 512;
        // The ship's new velocity less ten times the thrust sends the exhaust backwards. With no
        // spread and f1 at 256, vy is 0.560 and the result is 256 * (0.560 - 8.105), about -1931.
        int pvy = (int)(f1 * (vy - std::cos(heading) * 1.5f * 1.0 * 10));
        int f2 = l.next() % 512;
        int pvx = (int)(f2 * (vx - std::sin(heading) * 1.5f * 1.0 * 10));
        const Particle &p = particles[start + k];
        EXPECT_EQ(p.colour, colour);
        EXPECT_EQ(p.vy, pvy);
        EXPECT_EQ(p.vx, pvx);
        EXPECT_EQ(p.life, 10);
        EXPECT_EQ(p.x, 300 * 256);
        EXPECT_EQ(p.y, 200 * 256);
    }
    EXPECT_EQ(randomState, l.state);  // exactly twenty draws
}

TEST_F(Ships, ExhaustUsesThePlayersColours)
{
    playerCount = 5;
    for (int s = 0; s < 5; s++) {
        place(s, OBJ_SHIP, 100.0f + 80 * s, 200);
        int start = particleWriteIndex;
        thrustShip(s, 1.0);
        // Dividing by 16 and multiplying back drops the random shade, so 107 becomes 96, the start
        // of its block of sixteen colours.
        for (int k = 0; k < 5; k++)
            EXPECT_EQ(particles[start + k].colour / 16 * 16, playerParticleColours[s]) << s;
    }
}

TEST_F(Ships, ExhaustOfAnExtremeVelocityStaysDefined)
{
    ship->vx = 3e30f;
    ship->vy = -3e30f;
    thrustShip(0, 1.0);
    // The product is far outside the int range, and both signs are expected to end at INT_MIN; the
    // positive one does not stop at INT_MAX.
    EXPECT_EQ(particles[0].vx, INT_MIN);
    EXPECT_EQ(particles[0].vy, INT_MIN);
    updateParticles();
    EXPECT_EQ(countLiveParticles(), 0);
}

TEST_F(Ships, RespawnWithRoom)
{
    // The fields get values unlike those a respawn leaves, so each check below shows whether the
    // field was reset, kept or taken from the difficulty parameters.
    ship->live = 2;
    ship->lives = 3;
    ship->score = 120;
    ship->thiefToolkit = 1;
    ship->target = 4;
    ship->mass = 9;
    ship->accel = 3;
    ship->letter = 'Q';
    difficultyParams.shipMass = 4.5f;
    respawnShip(0);
    EXPECT_EQ(ship->type, OBJ_CREATOR);
    EXPECT_EQ(ship->pendingType, OBJ_SHIP);
    EXPECT_EQ(ship->live, 0);
    // While the creator stands in the slot live is 0, and lives holds the 2 that live had before.
    EXPECT_EQ(ship->lives, 2);
    EXPECT_EQ(ship->timer, CREATOR_FRAMES);
    EXPECT_EQ(ship->target, -1);
    EXPECT_EQ(ship->thiefToolkit, 0);
    EXPECT_EQ(ship->mass, 4.5f);
    EXPECT_EQ(ship->accel, 1.2f);
    EXPECT_EQ(ship->radius, 14);
    EXPECT_EQ(ship->angle, 0.0f);
    EXPECT_EQ(ship->letter, ' ');
    EXPECT_EQ(ship->score, 120);
    EXPECT_EQ(particleWriteIndex, 615);
    EXPECT_EQ(particles[0].colour / 16 * 16, 96);
    // The creator is neither steered nor chased.
    controls[0] = CONTROL_RELATIVE_LEFT;
    playerControls[0].command = CMD_THRUST;
    steerShips();
    EXPECT_EQ(ship->vx, 0.0f);
}

TEST_F(Ships, RespawnWithoutRoomLeavesTheShipInPlay)
{
    // The field's corners are about 394 from its centre, so a radius of 1000 covers every possible
    // spot.
    place(1, OBJ_BLACKHOLE, 320, 230).radius = 1000;
    ship->live = 2;
    ship->x = 15;
    destroyObject(0);  // in a game: one life less, then no spot is found
    EXPECT_EQ(ship->type, OBJ_SHIP);
    EXPECT_EQ(ship->live, 1);
    EXPECT_EQ(ship->x, 15.0f);
    EXPECT_EQ(ship->vx, 0.0f);
    // The heading is reset from 1.0 even though the ship keeps its place.
    EXPECT_EQ(ship->angle, 0.0f);
    EXPECT_EQ(particleWriteIndex, 616);  // the explosion only
}

TEST_F(Ships, OutOfRangeSlotsAreIgnored)
{
    thrustShip(-1, 1.0);
    // MAX_OBJECTS is the first index past the table, so this checks the upper bound exactly.
    thrustShip(MAX_OBJECTS, 1.0);
    respawnShip(-3);
    respawnShip(1000);
    EXPECT_EQ(particleWriteIndex, 0);
}

}  // namespace
