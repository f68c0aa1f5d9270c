// The object table that everything on the play field lives in, the type
// properties (radius, mass, census counter), free-spot search, spawning and census.
#pragma once

#include <climits>

enum ObjectType {
    OBJ_NONE = 0,
    OBJ_SHIP = 1,
    OBJ_BALL = 2,
    OBJ_LETTER = 3,
    OBJ_CREATOR = 4,
    OBJ_BLACKHOLE = 5,
    OBJ_BBALL = 6,
    OBJ_APPLEPOLISHER = 7,
    OBJ_INSPECTOR = 8,
    OBJ_MAGNETHOLE = 9,
    OBJ_LUNATIC = 10,
    OBJ_TYPE_COUNT = 11
};

const int MAX_OBJECTS = 255;
const int CREATOR_FRAMES = 50;
const int SHIP_SHIELD_FRAMES = 200;
const int FREE_POSITION_TRIES = 10001;

struct GameObject {
    int type;
    int thiefToolkit;
    int pendingType;
    int live;
    int timer;
    int score;
    int target;
    int lives;
    int radius;
    float x, y;
    float vx, vy;
    float angle;
    float mass;
    float accel;
    char letter;
};

typedef GameObject ObjectTable[MAX_OBJECTS];

struct DifficultyParams {
    float shipAccel;
    float ballAccel;
    float bballAccel;
    float slowdown;
    float bounce;
    float ballMass;
    float letterMass;
    float holeMass;
    float applepolisherMass;
    float inspectorMass;
    float lunaticMass;
    float shipMass;
};

extern ObjectTable objects;
extern int objectCount;
extern DifficultyParams difficultyParams;

extern int shipCount, ballCount, blackHoleCount, magnetHoleCount;
extern int bballCount, applepolisherCount, inspectorCount, lunaticCount;

// objectCount as a loop bound: whatever a caller stored there, a pass never
// leaves the table.
inline int objectLimit()
{
    return objectCount < 0 ? 0 : objectCount > MAX_OBJECTS ? MAX_OBJECTS : objectCount;
}

// Float to int, truncating towards zero. A value no int can hold (or NaN)
// gives INT_MIN, what the x86 conversion instruction answers, instead of
// the undefined behaviour of a plain cast.
inline int truncateToInt(double v)
{
    if (v > -2147483649.0 && v < 2147483648.0)
        return (int)v;
    return INT_MIN;
}

int objectRadius(int type);
float objectMass(int type);
// Writes x and y only when a spot is found.
bool findFreePosition(float radius, float *x, float *y);
void spawnObject(int type);
void countObjects();
