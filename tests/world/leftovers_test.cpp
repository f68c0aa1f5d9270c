// What the table keeps from an earlier game: a creature spawned into the
// slot of an old ship must not act as that ship did, and an old ship left
// past the end of the table must not be steered.
#include "world_fixture.h"

namespace {

class Leftovers : public World
{
};

// A two-player game leaves ship 2 out of lives with a thief toolkit; in the
// next game, with one player, a spawn reuses its slot.
void ballFromOldShipSlot()
{
    playerCount = 2;
    place(0, OBJ_SHIP, 100.0f, 100.0f);
    GameObject &old = place(1, OBJ_SHIP, 400.0f, 300.0f);
    old.thiefToolkit = 1;
    old.live = 0;
    playerCount = 1;
    spawnObject(OBJ_BALL);
    for (int i = 0; i < CREATOR_FRAMES; i++)
        advanceObjects();
}

TEST_F(Leftovers, AToolkitLeftInTheSlotStealsNothing)
{
    ballFromOldShipSlot();
    ASSERT_EQ(objects[1].type, OBJ_BALL);
    ASSERT_EQ(objects[1].live, 1);

    // Ship 1 has won thrust and weight; the ball touches it.
    GameObject &ship = objects[0];
    ship.accel = difficultyParams.shipAccel + 0.26f;
    ship.mass = difficultyParams.shipMass + 1.6f;
    ship.timer = 0;
    GameObject &ball = objects[1];
    ball.x = ship.x + 15.0f;
    ball.y = ship.y;
    ball.vx = ball.vy = 0.0f;
    float accel = ship.accel, mass = ship.mass;
    collideObjects();
    EXPECT_EQ(ship.accel, accel) << "the ball robbed the ship of its thrust";
    EXPECT_EQ(ship.mass, mass) << "the ball robbed the ship of its weight";
    EXPECT_EQ(ball.mass, difficultyParams.ballMass);
}

TEST_F(Leftovers, AToolkitLeftInTheSlotSwapsNoMasses)
{
    ballFromOldShipSlot();
    GameObject &ship = objects[0];
    ship.thiefToolkit = 1;
    ship.mass = difficultyParams.shipMass + 0.8f;
    ship.timer = 0;
    GameObject &ball = objects[1];
    ball.x = ship.x + 15.0f;
    ball.y = ship.y;
    float mass = ship.mass;
    collideObjects();
    EXPECT_EQ(ship.mass, mass);
    EXPECT_EQ(ball.mass, difficultyParams.ballMass);
    EXPECT_EQ(ship.thiefToolkit, 1) << "a plain ball leaves the ship's toolkit alone";
}

// A five-player game left with Esc while player 5 was thrusting; a
// one-player game's first sector fills only slots 0 to 3, so slot 4 still
// holds that ship, and player 5's record is never read again.
TEST_F(Leftovers, AShipPastTheTableIsNotSteered)
{
    place(0, OBJ_SHIP, 100.0f, 100.0f);
    place(1, OBJ_BALL, 200.0f, 100.0f);
    place(2, OBJ_BALL, 300.0f, 100.0f);
    place(3, OBJ_BALL, 400.0f, 100.0f);
    GameObject &old = place(4, OBJ_SHIP, 500.0f, 300.0f);
    objectCount = 4;
    controls[4] = CONTROL_ABSOLUTE_MIDDLE;
    playerControls[4].command = DIR_UP;
    clearParticles();
    steerShips();
    EXPECT_EQ(old.vx, 0.0f);
    EXPECT_EQ(old.vy, 0.0f) << "the old ship thrusts where nobody sees it";
    EXPECT_EQ(countLiveParticles(), 0) << "exhaust out of an empty spot";
}

}  // namespace
