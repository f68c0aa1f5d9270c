// Placeholder definitions until the module is written.
#include "world/ships.h"

void steerShips() {}
void thrustShip(int slot, double power) {}
void respawnShip(int slot) {}
