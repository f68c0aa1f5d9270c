// Ship steering by each player's control record, thrust with its exhaust,
// and the respawn of a ship that still has lives.
#pragma once

const float TURN_STEP = 0.17453292f;

void steerShips();
void thrustShip(int slot, double power);
void respawnShip(int slot);
