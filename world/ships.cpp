// Ship steering, the first world step of each frame in a game: every player's
// control record turns and thrusts its ship. Also the thrust with its exhaust,
// and the respawn that destroyObject asks for when a ship has lives left.
#include "world/ships.h"

#include <cmath>

#include "services/controls.h"
#include "services/game_state.h"
#include "services/random.h"
#include "services/settings.h"
#include "world/objects.h"
#include "world/particles.h"

static const double PI = 3.14159265358979323846;

// Heading by direction code; a heading a points along (sin a, cos a), y down.
static const float directionHeading[9] = {
    0.0f,         // DIR_NONE: unused, the ship keeps its heading
    -2.3561945f,  // DIR_UP_LEFT
    2.3561945f,   // DIR_UP_RIGHT
    0.7853982f,   // DIR_DOWN_RIGHT
    -0.7853982f,  // DIR_DOWN_LEFT
    -1.5707964f,  // DIR_LEFT
    1.5707964f,   // DIR_RIGHT
    3.1415927f,   // DIR_UP
    0.0f,         // DIR_DOWN
};

static void faceMouse(GameObject &ship, const ControlRecord &record)
{
    double dx = (double)ship.x - record.x;
    double dy = (double)ship.y - record.y;
    if (dx == 0.0)
        dx = 0.001;
    double t = std::atan(std::fabs(dy) / std::fabs(dx));
    double a;
    if (dx < 0)
        a = dy < 0 ? PI / 2 - t : t + PI / 2;
    else
        a = dy < 0 ? t + 3 * PI / 2 : 3 * PI / 2 - t;
    ship.angle = (float)a;
}

void steerShips()
{
    if (appMode != MODE_GAME)
        return;
    // All five slots, whatever playerCount says: only live ships are steered.
    // A slot past the table's end is not in play: after a game with more
    // players it may still hold a live ship, whose stale record would thrust
    // it, unseen, with a jet of exhaust out of nowhere.
    for (int c = 0; c < 5 && c < objectLimit(); c++) {
        GameObject &ship = objects[c];
        if (ship.live == 0 || ship.type != OBJ_SHIP)
            continue;
        const ControlRecord &record = playerControls[c];
        switch (controls[c]) {
        case CONTROL_RELATIVE_LEFT:
        case CONTROL_RELATIVE_MIDDLE:
        case CONTROL_RELATIVE_RIGHT:
            if (record.command & CMD_TURN_LEFT)
                ship.angle += TURN_STEP;
            if (record.command & CMD_TURN_RIGHT)
                ship.angle -= TURN_STEP;
            if (record.command & CMD_THRUST)
                thrustShip(c, 1.0);
            break;
        case CONTROL_ABSOLUTE_LEFT:
        case CONTROL_ABSOLUTE_MIDDLE:
        case CONTROL_ABSOLUTE_RIGHT:
        case CONTROL_JOYSTICK1:
        case CONTROL_JOYSTICK2:
        case CONTROL_JOYSTICK3:
        case CONTROL_JOYSTICK4:
            // Holding a direction always thrusts that way.
            if (record.command >= DIR_UP_LEFT && record.command <= DIR_DOWN) {
                ship.angle = directionHeading[record.command];
                thrustShip(c, 1.0);
            }
            break;
        case CONTROL_MOUSE:
            faceMouse(ship, record);
            if (record.command != 0)
                thrustShip(c, 1.0);
            break;
        default:
            break;
        }
    }
}

void thrustShip(int slot, double power)
{
    if (slot < 0 || slot >= MAX_OBJECTS)
        return;
    GameObject &ship = objects[slot];
    ship.timer = 0;  // thrusting gives the shield up at once
    ship.vx = (float)(ship.vx + std::sin((double)ship.angle) * ship.accel * power);
    ship.vy = (float)(ship.vy + std::cos((double)ship.angle) * ship.accel * power);

    int base = particleColour(OBJ_SHIP, slot, ' ');
    for (int k = 0; k < 5; k++) {
        float spread = (float)((gameRandom() % 45 - 22) * PI / 180);
        int colour = base + gameRandom() % 16;
        double heading = (double)(ship.angle + spread);
        int f = gameRandom() % 512;
        int pvy = truncateToInt(f * (ship.vy - std::cos(heading) * ship.accel * power * 10));
        f = gameRandom() % 512;
        int pvx = truncateToInt(f * (ship.vx - std::sin(heading) * ship.accel * power * 10));
        emitParticle(truncateToInt(ship.x * 256), truncateToInt(ship.y * 256), pvx, pvy, colour, 10);
    }
}

void respawnShip(int slot)
{
    if (slot < 0 || slot >= MAX_OBJECTS)
        return;
    GameObject &ship = objects[slot];
    int colour = particleColour(OBJ_SHIP, slot, 0);
    // No room: the ship plays on where destroyObject left it.
    if (!findFreePosition(14.0f, &ship.x, &ship.y))
        return;
    ship.lives = ship.live;
    ship.live = 0;
    ship.thiefToolkit = 0;
    ship.pendingType = OBJ_SHIP;
    ship.target = -1;
    ship.vx = 0.0f;
    ship.vy = 0.0f;
    ship.timer = CREATOR_FRAMES;
    ship.angle = 0.0f;
    ship.type = OBJ_CREATOR;
    ship.mass = difficultyParams.shipMass;
    ship.radius = 14;
    ship.accel = difficultyParams.shipAccel;
    ship.letter = ' ';
    spawnImplosion(14, (int)ship.x, (int)ship.y, colour);
}
