// Placeholder definitions until the module is written.
#include "world/particles.h"

Particle particles[PARTICLE_CAPACITY]{};
int particleWriteIndex{};
const int playerParticleColours[5] = {};
void emitParticle(int x, int y, int vx, int vy, int colour, int life) {}
void updateParticles() {}
void spawnImplosion(int radius, int x, int y, int colour) {}
void spawnExplosion(int x, int y, int type, char letter, int slot) {}
int particleColour(int type, int slot, char letter) { return {}; }
void clearParticles() {}
int countLiveParticles() { return {}; }
