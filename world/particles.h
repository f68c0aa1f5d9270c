// The ring of single-pixel particles (implosions, explosions, exhaust) in
// 1/256-pixel fixed point, moved and plotted once per drawn frame.
#pragma once

const int PARTICLE_CAPACITY = 4000;

struct Particle {
    int x, y;
    int vx, vy;
    int life;
    int colour;
};

extern Particle particles[PARTICLE_CAPACITY];
extern int particleWriteIndex;
extern const int playerParticleColours[5];

void emitParticle(int x, int y, int vx, int vy, int colour, int life);
void updateParticles();
void spawnImplosion(int radius, int x, int y, int colour);
void spawnExplosion(int x, int y, int type, char letter, int slot);
int particleColour(int type, int slot, char letter);
void clearParticles();
// Live particles, for dumps and tests.
int countLiveParticles();
