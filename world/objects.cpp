// The object table, the physics constants and the type properties; the
// free-spot search and spawnObject used by level set-up, progression and
// respawn; the census the frame loop runs before the level logic.
#include "world/objects.h"

#include "services/settings.h"
#include "services/sound.h"
#include "world/particles.h"
#include "services/random.h"

ObjectTable objects{};
int objectCount = 0;

// These hold until the first level set-up loads a difficulty; inspectorMass
// and lunaticMass are never rewritten.
DifficultyParams difficultyParams = {
    1.2f,   // shipAccel
    1.2f,   // ballAccel
    1.2f,   // bballAccel
    0.8f,   // slowdown
    20.0f,  // bounce
    3.0f,   // ballMass
    3.0f,   // letterMass
    8.0f,   // holeMass
    34.0f,  // applepolisherMass
    2.0f,   // inspectorMass
    3.14f,  // lunaticMass
    4.0f,   // shipMass
};

int shipCount = 0, ballCount = 0, blackHoleCount = 0, magnetHoleCount = 0;
int bballCount = 0, applepolisherCount = 0, inspectorCount = 0, lunaticCount = 0;

static const int typeRadius[OBJ_TYPE_COUNT] = {0, 14, 8, 8, 0, 12, 16, 32, 14, 12, 5};

int objectRadius(int type)
{
    if (type < 0 || type >= OBJ_TYPE_COUNT)
        return 0;
    return typeRadius[type];
}

float objectMass(int type)
{
    switch (type) {
    case OBJ_SHIP:
        return difficultyParams.shipMass;
    case OBJ_BALL:
    case OBJ_LETTER:
        return difficultyParams.ballMass;
    case OBJ_BLACKHOLE:
    case OBJ_BBALL:  // BBALLs are as heavy as holes, they have no mass of their own
    case OBJ_MAGNETHOLE:
        return difficultyParams.holeMass;
    case OBJ_APPLEPOLISHER:
        return difficultyParams.applepolisherMass;
    case OBJ_INSPECTOR:
        return difficultyParams.inspectorMass;
    case OBJ_LUNATIC:
        return difficultyParams.lunaticMass;
    default:
        return 0.0f;
    }
}

bool findFreePosition(float radius, float *x, float *y)
{
    int end = objectLimit();
    for (int attempt = 0; attempt < FREE_POSITION_TRIES; attempt++) {
        int cx = gameRandom() % 580 + 30;
        int cy = gameRandom() % 400 + 30;
        float fx = (float)cx, fy = (float)cy;
        bool blocked = false;
        // Dead objects and creators block too: a slot keeps its last spot
        // until it is reused, so a new creature never lands on a fresh explosion.
        for (int j = 0; j < end && !blocked; j++) {
            float reach = (float)objects[j].radius + radius;
            float ddx = fx - objects[j].x, ddy = fy - objects[j].y;
            if (reach * reach > ddx * ddx + ddy * ddy)
                blocked = true;
        }
        if (!blocked) {
            *x = fx;
            *y = fy;
            return true;
        }
    }
    return false;
}

void spawnObject(int type)
{
    int colour = particleColour(type, 0, 0);

    // Ship slots are never searched, so a ship keeps its slot for the whole game.
    int first = playerCount > 0 ? playerCount : 0;
    int end = objectLimit();
    int slot = end;
    for (int s = first; s < end; s++) {
        if (objects[s].live == 0 && objects[s].type != OBJ_CREATOR) {
            slot = s;
            break;
        }
    }
    if (slot >= MAX_OBJECTS)
        return;

    GameObject &o = objects[slot];
    if (!findFreePosition((float)objectRadius(type), &o.x, &o.y))
        return;
    if (slot >= objectCount)
        objectCount = slot + 1;

    o.live = 0;
    o.lives = 1;
    o.target = -1;
    o.pendingType = type;
    o.vx = 0.0f;
    o.vy = 0.0f;
    o.timer = CREATOR_FRAMES;
    o.angle = 0.0f;
    o.type = OBJ_CREATOR;
    o.mass = objectMass(type);
    o.radius = objectRadius(type);
    o.accel = difficultyParams.shipAccel;
    o.letter = ' ';

    spawnImplosion(o.radius, (int)o.x, (int)o.y, colour);
    playSound(SND_CREATOR1);
}

static int *censusCounter(int type)
{
    switch (type) {
    case OBJ_SHIP:
        return &shipCount;
    case OBJ_BALL:
    case OBJ_LETTER:
        return &ballCount;
    case OBJ_BLACKHOLE:
        return &blackHoleCount;
    case OBJ_BBALL:
        return &bballCount;
    case OBJ_APPLEPOLISHER:
        return &applepolisherCount;
    case OBJ_INSPECTOR:
        return &inspectorCount;
    case OBJ_MAGNETHOLE:
        return &magnetHoleCount;
    case OBJ_LUNATIC:
        return &lunaticCount;
    default:
        return nullptr;
    }
}

void countObjects()
{
    shipCount = ballCount = blackHoleCount = magnetHoleCount = 0;
    bballCount = applepolisherCount = inspectorCount = lunaticCount = 0;
    int end = objectLimit();
    for (int s = 0; s < end; s++) {
        const GameObject &o = objects[s];
        if (o.live != 0) {
            if (int *counter = censusCounter(o.type))
                (*counter)++;
        }
        // A creator counts as what it will become, so a level is never seen
        // cleared while creatures are still materialising.
        if (o.type == OBJ_CREATOR) {
            if (int *counter = censusCounter(o.pendingType))
                (*counter)++;
        }
    }
}
