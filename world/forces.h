// The forces of each frame (bindings, shields and magnetic pull, homing,
// slowdown), creator countdown and motion, and the wall test.
#pragma once

// Rescales (x, y) to the signed length; a zero vector stays zero.
void scaleVector(float &x, float &y, float length);
void applyForces();
void advanceObjects();
void checkWalls();
