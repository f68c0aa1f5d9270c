// The particle ring: implosions of objects being created, explosion rings of
// destroyed objects and ship exhaust. Emitters live in the world; the frame
// composition calls updateParticles once per drawn frame.
#include "world/particles.h"

#include <cmath>
#include <cstdint>

#include "services/framebuffer.h"
#include "services/random.h"
#include "world/objects.h"

Particle particles[PARTICLE_CAPACITY]{};
int particleWriteIndex = 0;
const int playerParticleColours[5] = {96, 160, 64, 32, 128};

static const double PI = 3.14159265358979323846;

void emitParticle(int x, int y, int vx, int vy, int colour, int life)
{
    // The oldest particle is overwritten without looking: an effect larger
    // than the ring simply replaces what came before it.
    Particle &p = particles[particleWriteIndex];
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.life = life;
    p.colour = colour;
    particleWriteIndex++;
    if (particleWriteIndex >= PARTICLE_CAPACITY)
        particleWriteIndex = 0;
}

// Two's-complement addition: an extreme exhaust velocity wraps the way the
// hardware does instead of overflowing a signed int.
static int wrapAdd(int a, int b)
{
    return (int)((unsigned int)a + (unsigned int)b);
}

const int PARTICLE_BLOCK = 32;
static_assert(PARTICLE_CAPACITY % PARTICLE_BLOCK == 0, "the ring is whole blocks");

// The lives of a block looked at in four lanes, so that no test waits on the
// one before it: this look runs over the whole ring every frame.
static bool blockHasLive(int first)
{
    int lanes[4] = {0, 0, 0, 0};
    // Kept a loop, so that the four lanes become one vector.
#pragma GCC unroll 1
    for (int j = 0; j < PARTICLE_BLOCK; j += 4)
        for (int l = 0; l < 4; l++)
            lanes[l] |= particles[first + j + l].life > 0;
    return (lanes[0] | lanes[1] | lanes[2] | lanes[3]) != 0;
}

// Runs on every drawn frame. Blocks with no live record are passed over;
// inside a block that has one, every record, live or not, takes the same
// steps, so that part has no branch on the data: a free record is moved by
// nothing and keeps its life, and a pixel that must not show goes to a
// scratch word instead of the buffer. A coordinate is in the field exactly
// when it is not negative and its pixel is below the limit, which as
// unsigned is one compare.
void updateParticles()
{
    static uint32_t offField;
    uint32_t *const pixels = frameBuffer.pixels;
    // Each shown pixel's offset goes down as drawn; a hidden one is written
    // past the end of the list and overwritten by the next.
    if (drawnAreas.pixelCount > DRAWN_PIXEL_CAPACITY - PARTICLE_CAPACITY)
        forgetDrawnAreas();
    uint32_t *const drawn = drawnAreas.pixels + drawnAreas.pixelCount;
    int shownCount = 0;
    // A block of free records changes nothing, and most of the ring is free
    // most of the time: a look at the lives tells which blocks to work.
    for (int k = 0; k < PARTICLE_CAPACITY; k++) {
        if ((k & (PARTICLE_BLOCK - 1)) == 0 && !blockHasLive(k)) {
            k += PARTICLE_BLOCK - 1;
            continue;
        }
        Particle &p = particles[k];
        const int life = p.life;
        const int live = -(life > 0);
        const int x = wrapAdd(p.x, p.vx & live);
        const int y = wrapAdd(p.y, p.vy & live);
        const bool inside =
            (unsigned int)x < (unsigned int)(SCREEN_WIDTH << 8) && (unsigned int)y < (unsigned int)(FIELD_HEIGHT << 8);
        p.x = x;
        p.y = y;
        p.life = live ? (inside ? life - 1 : 0) : life;
        const unsigned int colour = (unsigned int)p.colour;
        const bool shown = live && inside && colour < (unsigned int)PALETTE_SIZE;
        const uint32_t offset = (uint32_t)(y >> 8) * (uint32_t)SCREEN_WIDTH + (uint32_t)(x >> 8);
        uint32_t *const target = shown ? pixels + offset : &offField;
        *target = palette[shown ? colour : 0];
        drawn[shownCount] = offset;
        shownCount += shown;
    }
    drawnAreas.pixelCount += shownCount;
}

void spawnImplosion(int radius, int x, int y, int colour)
{
    int n = (int)(PI * radius * radius);
    double shrink = 0.9 * radius / 230;
    for (int k = 0; k < n; k++) {
        int sx, sy;
        do {
            sx = gameRandom() % 640;
            sy = gameRandom() % 460;
        } while ((sx - 320) * (sx - 320) + (sy - 230) * (sy - 230) > 52900);
        int c = gameRandom() % 16;
        int dx = sx - 320, dy = sy - 230;
        int tx = (int)(dx * shrink + x);
        int ty = (int)(dy * shrink + y);
        // 50 frames, the length of a creator's countdown: the disc lands on
        // the object just as it materialises.
        int vx = ((tx - sx) * 256) / 50;
        int vy = ((ty - sy) * 256) / 50;
        emitParticle(sx * 256, sy * 256, vx, vy, colour + c, 50);
    }
}

void spawnExplosion(int x, int y, int type, char letter, int slot)
{
    int r = objectRadius(type);
    // A radius-0 type gets an infinite step, hence a single particle.
    float step = r != 0 ? (float)((2.0 * PI / r / r) * (1.0 / PI)) : INFINITY;
    int base = particleColour(type, slot, letter);
    for (float a = 0.0f; a < 2.0 * PI; a = a + step) {
        int speed = gameRandom() % 3096 + 10;
        int colour = base + gameRandom() % 16;
        int life = gameRandom() % 100 + 10;
        emitParticle(x * 256, y * 256, (int)(std::sin((double)a) * speed), (int)(std::cos((double)a) * speed), colour,
                     life);
    }
}

int particleColour(int type, int slot, char letter)
{
    switch (type) {
    case OBJ_SHIP:
        // A ship only ever lives in a player's slot; anything else gets the
        // neutral base instead of reading past the table.
        return slot >= 0 && slot < 5 ? playerParticleColours[slot] : 0;
    case OBJ_BALL:
    case OBJ_BLACKHOLE:
    case OBJ_APPLEPOLISHER:
        return 64;
    case OBJ_LETTER:
        switch (letter) {
        case 'A':
            return 128;
        case 'G':
        case 'S':
            return 96;
        case 'T':
            return 192;
        default:
            return 160;
        }
    case OBJ_BBALL:
    case OBJ_MAGNETHOLE:
        return 128;
    case OBJ_INSPECTOR:
        return 160;
    case OBJ_LUNATIC:
        return 96;
    default:
        return 0;
    }
}

void clearParticles()
{
    for (int k = 0; k < PARTICLE_CAPACITY; k++)
        particles[k].life = 0;
}

int countLiveParticles()
{
    int n = 0;
    for (int k = 0; k < PARTICLE_CAPACITY; k++)
        if (particles[k].life > 0)
            n++;
    return n;
}
