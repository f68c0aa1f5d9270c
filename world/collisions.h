// The pairwise contact pass of each frame: holes swallow, ships pick up
// letters and steal, creatures may bind, everything else is pushed apart by mass.
#pragma once

extern int collisionSoundHold;

void collideObjects();
