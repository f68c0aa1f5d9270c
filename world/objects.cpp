// Placeholder definitions until the module is written.
#include "world/objects.h"

ObjectTable objects{};
int objectCount{};
DifficultyParams difficultyParams{};
int shipCount, ballCount, blackHoleCount, magnetHoleCount{};
int bballCount, applepolisherCount, inspectorCount, lunaticCount{};
int objectRadius(int type) { return {}; }
float objectMass(int type) { return {}; }
bool findFreePosition(float radius, float *x, float *y) { return {}; }
void spawnObject(int type) {}
void countObjects() {}
