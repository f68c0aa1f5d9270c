// Placeholder definitions until the module is written.
#include "world/forces.h"

void scaleVector(float &x, float &y, float length) {}
void applyForces() {}
void advanceObjects() {}
void checkWalls() {}
