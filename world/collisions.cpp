// The pairwise contact pass the frame loop runs after the forces: holes
// swallow, ships pick up letters, steal and score, creatures may be bound to
// ships, and every other contact pushes the pair apart by their masses.
#include "world/collisions.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "services/framebuffer.h"
#include "services/game_state.h"
#include "services/random.h"
#include "services/settings.h"
#include "services/sound.h"
#include "world/destruction.h"
#include "world/forces.h"
#include "world/objects.h"

int collisionSoundHold = 0;

static bool isHole(int type)
{
    return type == OBJ_BLACKHOLE || type == OBJ_MAGNETHOLE;
}

static void takeLetter(GameObject &ship, GameObject &goodie)
{
    bool scoring = appMode == MODE_GAME;
    switch (goodie.letter) {
    case 'A':
        ship.accel = (float)(ship.accel + 0.13);
        if (scoring)
            ship.score += 10;
        break;
    case 'M':
        ship.mass = (float)(ship.mass + 0.8);
        if (scoring)
            ship.score += 10;
        break;
    case 'T':
        ship.mass = objectMass(OBJ_SHIP);
        ship.accel = (float)(difficultyParams.shipAccel - 0.13);
        if (scoring)
            ship.score -= 30;
        break;
    case 'G': {
        int thrust = gameRandom() % 5;
        ship.accel = (float)(ship.accel + thrust * 0.13);
        int weight = gameRandom() % 10;
        ship.mass = (float)(ship.mass + weight * 0.8);
        if (scoring)
            ship.score += 30;
        break;
    }
    case 'S':
        ship.thiefToolkit = 1;
        if (scoring)
            ship.score += 30;
        break;
    default:
        // Not one of the five goodies: nothing to give, but it is used up all the same.
        break;
    }
    goodie.letter = ' ';
    if (goodie.type == OBJ_LETTER)
        goodie.type = OBJ_BALL;
}

// A thief takes what the victim has beyond a plain ship; the victim is left
// a plain ship that is a little slower.
static void stealFromShip(GameObject &thief, GameObject &victim)
{
    thief.mass += victim.mass - objectMass(OBJ_SHIP);
    thief.accel += victim.accel - difficultyParams.shipAccel;
    thief.thiefToolkit = 0;
    victim.mass = objectMass(OBJ_SHIP);
    victim.accel = (float)(difficultyParams.shipAccel - 0.13);
}

static void shipContact(int i, int j)
{
    GameObject &a = objects[i];
    GameObject &b = objects[j];
    // Only a ship holds a toolkit. A creature spawned into the slot of a
    // ship from an earlier game keeps that ship's flag (spawnObject leaves
    // it), and must not rob or swap with the ship it touches.
    bool partnerHasToolkit = b.type == OBJ_SHIP && b.thiefToolkit != 0;
    if (a.thiefToolkit != 0 && partnerHasToolkit) {
        float m = a.mass;
        a.mass = b.mass;
        b.mass = m;
        a.thiefToolkit = 0;
        b.thiefToolkit = 0;
    }
    if (a.thiefToolkit != 0) {
        if (b.type == OBJ_BBALL) {
            a.mass += b.mass - objectMass(OBJ_BALL);
            a.thiefToolkit = 0;
            b.mass = objectMass(OBJ_BALL);
        } else if (b.type == OBJ_SHIP) {
            stealFromShip(a, b);
        }
    }
    if (partnerHasToolkit && b.thiefToolkit != 0)
        stealFromShip(b, a);

    if (appMode == MODE_GAME && gameMode == 1)
        a.score += 1;

    if (b.letter != ' ')
        takeLetter(a, b);

    // Odds of 1 in spitOdds; with no odds at all (0) nothing is ever bound,
    // rather than dividing by zero.
    if (spitEnabled != 0 && spitOdds != 0) {
        if (b.type == OBJ_BALL && gameRandom() % spitOdds == 0)
            b.target = i;
        if (gameMode == 0 && b.type == OBJ_SHIP && gameRandom() % (2LL * spitOdds) == 0)
            b.target = i;
    }
}

static void pushApart(int i, int j, float dx, float dy)
{
    GameObject &a = objects[i];
    GameObject &b = objects[j];
    float ratio;
    if (b.type == OBJ_LUNATIC)
        ratio = -(difficultyParams.shipMass / difficultyParams.lunaticMass);
    else if (a.type == OBJ_LUNATIC)
        ratio = -(difficultyParams.lunaticMass / difficultyParams.shipMass);
    else
        ratio = a.mass / b.mass;
    // A massless partner makes the ratio 0, infinite or undefined; scaleVector
    // then drops the push instead of spreading inf and NaN into the velocities.
    scaleVector(dx, dy, difficultyParams.bounce * ratio);
    b.vx += dx;
    b.vy += dy;
    scaleVector(dx, dy, difficultyParams.bounce * (1 / ratio));
    a.vx -= dx;
    a.vy -= dy;
}

static void contact(int i, int j, float dx, float dy)
{
    int ti = objects[i].type, tj = objects[j].type;
    if (isHole(ti)) {
        if (tj != OBJ_APPLEPOLISHER)
            destroyObject(j);
        if (ti == OBJ_MAGNETHOLE)
            destroyObject(i);
        return;
    }
    if (isHole(tj)) {
        if (ti != OBJ_APPLEPOLISHER)
            destroyObject(i);
        if (tj == OBJ_MAGNETHOLE)
            destroyObject(j);
        return;
    }
    if (ti == OBJ_SHIP)
        shipContact(i, j);
    pushApart(i, j, dx, dy);

    GameObject &a = objects[i];
    GameObject &b = objects[j];
    // A shielded ship is not moved by anything it touches.
    if (a.type == OBJ_SHIP && a.timer != 0) {
        a.vx = 0.0f;
        a.vy = 0.0f;
    }
    if (b.type == OBJ_SHIP && b.timer != 0) {
        b.vx = 0.0f;
        b.vy = 0.0f;
    }
    if (b.type == OBJ_INSPECTOR && a.type == OBJ_SHIP) {
        b.vx = 0.0f;
        b.vy = 0.0f;
        a.vx *= -2.0f;
        a.vy *= -2.0f;
    }
}

// A packed copy of what the overlap test reads, so the pair scan walks four
// small arrays instead of whole records. A contact changes only its own two
// slots (destroyObject and respawnShip touch no other position, radius or
// live), so refreshing those two keeps the copy exact.
// The scan works in blocks of SCAN_BLOCK slots; the tail past the table's
// end stays dead, so a block may run over it.
const int SCAN_BLOCK = 16;
static float packX[MAX_OBJECTS + SCAN_BLOCK], packY[MAX_OBJECTS + SCAN_BLOCK];
static float packRadius[MAX_OBJECTS + SCAN_BLOCK];
static unsigned char packLive[MAX_OBJECTS + SCAN_BLOCK];

static void pack(int s)
{
    packX[s] = objects[s].x;
    packY[s] = objects[s].y;
    packRadius[s] = (float)objects[s].radius;
    packLive[s] = objects[s].live != 0;
}

// Radii up to this size make the float reach (ri + rj) and its square exact,
// which the early reject relies on.
const int EXACT_RADIUS = 2048;

void collideObjects()
{
    bool touched = false;
    int end = objectLimit();
    bool exactSquares = true;
    for (int s = 0; s < end; s++) {
        pack(s);
        if (objects[s].radius > EXACT_RADIUS || objects[s].radius < -EXACT_RADIUS)
            exactSquares = false;
    }
    for (int s = end; s < MAX_OBJECTS + SCAN_BLOCK; s++)
        packLive[s] = 0;
    for (int i = 0; i < objectLimit(); i++) {
        if (objects[i].live == 0)
            continue;
        for (int j = i + 1; j < objectLimit(); j++) {
            end = objectLimit();
            // Skip to the next live partner that may overlap. d2 >= reach^2
            // already means sqrtf(d2) >= reach (sqrtf rounds monotonically and
            // reach is exact), so only near pairs pay for the square root.
            float ax = packX[i], ay = packY[i], ar = packRadius[i];
            if (exactSquares) {
                for (; j < end; j += SCAN_BLOCK) {
                    unsigned char near[SCAN_BLOCK];
                    for (int k = 0; k < SCAN_BLOCK; k++) {
                        float ex = packX[j + k] - ax, ey = packY[j + k] - ay;
                        float reach = ar + packRadius[j + k];
                        near[k] = packLive[j + k] & (ex * ex + ey * ey < reach * reach);
                    }
                    uint64_t w0, w1;
                    memcpy(&w0, near, 8);
                    memcpy(&w1, near + 8, 8);
                    if ((w0 | w1) == 0)
                        continue;
                    int k = 0;
                    while (!near[k])
                        k++;
                    j += k;
                    break;
                }
            } else {
                while (j < end && !packLive[j])
                    j++;
            }
            if (j >= end)
                break;
            const GameObject &a = objects[i];
            const GameObject &b = objects[j];
            float dx = b.x - a.x, dy = b.y - a.y;
            float reach = (float)(a.radius + b.radius);
            if (!(reach > std::sqrt(dx * dx + dy * dy)))
                continue;
            touched = true;
            contact(i, j, dx, dy);
            pack(i);
            pack(j);
        }
    }
    if (touched && collisionSoundHold == 0) {
        playSound(SND_COLLIDE);
        collisionSoundHold = 4;
        // Presented at once, with the buffer as it stands before this
        // frame is composed.
        presentFrame();
    }
    if (collisionSoundHold != 0)
        collisionSoundHold--;
}
