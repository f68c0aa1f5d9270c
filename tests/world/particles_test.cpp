// Particle ring: life and death at the field's edges, ring wrap, clearing,
// the sizes and colours of implosions and explosions.
#include "world_fixture.h"

#include <cmath>

namespace {

// Emits particles into the ring, singly or through implosions and explosions, and checks the
// stored records and the pixels drawn. emitParticle writes at particleWriteIndex and moves it on;
// updateParticles then moves the live particles, ages them and plots them in frameBuffer. Filling
// the buffer with one marker value first lets a test count the plotted pixels afterwards. A
// palette colour equal to the marker would go unseen, so some checks allow for it.
const uint32_t SENTINEL = 0xDEADBEEFu;

void fillSentinel()
{
    for (uint32_t &p : frameBuffer.pixels)
        p = SENTINEL;
}

int changedPixels()
{
    // This counts pixels, not particles: two particles on the same spot count once.
    int n = 0;
    for (uint32_t p : frameBuffer.pixels)
        if (p != SENTINEL)
            n++;
    return n;
}

// Positions and velocities are in 1/256 of a pixel, while column and row are whole pixels and go
// unread when drawn is false. 638 * 256 + 511 is 163839, still column 639; 639 * 256 + 255 + 1 is
// 163840, column 640 and outside. A position of -1 must die although -1 / 256 is 0 in C++, so the
// sign has to be tested apart from such a division.
struct EdgeCase {
    const char *name;
    int x, y, vx, vy;
    bool drawn;
    int column, row;  // where it lands when drawn
};

// Pixel 640 or row 460 is outside, pixel 0 and 639/459 are inside.
const EdgeCase edgeCases[] = {
    {"left edge stays", 256, 100 * 256, -256, 0, true, 0, 100},
    {"past left dies", 0, 100 * 256, -1, 0, false, 0, 0},
    {"right column 639 stays", 638 * 256, 5 * 256, 256 + 255, 0, true, 639, 5},
    {"column 640 dies", 639 * 256 + 255, 5 * 256, 1, 0, false, 0, 0},
    {"row 459 stays", 10 * 256, 458 * 256, 0, 256 + 255, true, 10, 459},
    {"row 460 dies", 10 * 256, 459 * 256 + 255, 0, 1, false, 0, 0},
    {"past top dies", 10 * 256, 0, 0, -1, false, 0, 0},
};

class Particles : public World
{
};

TEST_F(Particles, EdgesKillWithoutDrawing)
{
    for (const EdgeCase &c : edgeCases) {
        SCOPED_TRACE(c.name);
        resetWorld();
        fillSentinel();
        emitParticle(c.x, c.y, c.vx, c.vy, 40, 5);
        updateParticles();
        if (c.drawn) {
            EXPECT_EQ(particles[0].life, 4);
            // If palette[40] happens to equal the marker, the plotted pixel looks unchanged, and
            // the added 1 makes up for it.
            EXPECT_EQ(changedPixels() + (palette[40] == SENTINEL), 1);
            EXPECT_EQ(frameBuffer.pixels[c.row * 640 + c.column], palette[40]);
        } else {
            // Leaving the field ends the particle at once, whatever life it had left, and it is
            // not plotted in that frame.
            EXPECT_EQ(particles[0].life, 0);
            EXPECT_EQ(changedPixels(), 0);
        }
    }
}

TEST_F(Particles, LifeIsTheNumberOfDrawnFrames)
{
    // It moves one pixel a frame and is drawn in frames 0, 1 and 2. The last two updates must
    // leave it at 103.
    emitParticle(100 * 256, 100 * 256, 256, 0, 50, 3);
    for (int frame = 0; frame < 5; frame++) {
        fillSentinel();
        updateParticles();
        EXPECT_EQ(changedPixels() > 0 || palette[50] == SENTINEL, frame < 3) << "frame " << frame;
    }
    EXPECT_EQ(particles[0].x, 103 * 256);  // it stopped moving when it died
    EXPECT_EQ(countLiveParticles(), 0);
}

TEST_F(Particles, RingWrapsOntoTheOldest)
{
    // The loop emits one more than the ring holds. The last particle, with k equal to
    // PARTICLE_CAPACITY, replaces the one in slot 0 although that is still alive, and slot 1 keeps
    // k = 1.
    for (int k = 0; k < PARTICLE_CAPACITY + 1; k++)
        emitParticle(k, k + 1, k + 2, k + 3, k % 200, 7);
    EXPECT_EQ(particleWriteIndex, 1);
    const int last = PARTICLE_CAPACITY;
    EXPECT_EQ(particles[0].x, last);
    EXPECT_EQ(particles[0].vy, last + 3);
    EXPECT_EQ(particles[0].colour, last % 200);
    EXPECT_EQ(particles[1].x, 1);
}

TEST_F(Particles, ClearKeepsTheWritePosition)
{
    for (int k = 0; k < 17; k++)
        emitParticle(320 * 256, 230 * 256, 0, 0, 64, 20);
    // Clearing ends the lives but does not rewind the ring, so the next particle goes to slot 17.
    clearParticles();
    fillSentinel();
    updateParticles();
    EXPECT_EQ(changedPixels(), 0);
    EXPECT_EQ(countLiveParticles(), 0);
    EXPECT_EQ(particleWriteIndex, 17);
    emitParticle(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(particles[17].x, 1);
}

TEST_F(Particles, ImplosionSizeAndLanding)
{
    // The count is the area of the object's disc cut to a whole number: pi * 5 * 5 is 78.5 and
    // gives 78, and radius 16 gives 804.
    const struct {
        int radius, count;
    } cases[] = {{0, 0}, {5, 78}, {8, 201}, {12, 452}, {14, 615}, {16, 804}, {32, 3216}};
    for (auto c : cases) {
        SCOPED_TRACE(c.radius);
        resetWorld();
        spawnImplosion(c.radius, 100, 400, 32);
        ASSERT_EQ(particleWriteIndex, c.count);
        for (int k = 0; k < c.count; k++) {
            const Particle &p = particles[k];
            // Particles start on whole pixels within 230 of the field's centre; 52900 is 230
            // squared.
            int sx = p.x / 256 - 320, sy = p.y / 256 - 230;
            ASSERT_LE(sx * sx + sy * sy, 52900);
            ASSERT_EQ(p.life, 50);
            ASSERT_GE(p.colour, 32);
            ASSERT_LT(p.colour, 48);
            // After the 50 frames of a creator the particle is on the object.
            double ex = p.x + 50.0 * p.vx, ey = p.y + 50.0 * p.vy;
            double dist = std::hypot(ex / 256 - 100, ey / 256 - 400);
            // The goal lies within 0.9 of the radius. Cutting the goal to a whole pixel loses less
            // than 1 on each axis, and cutting the velocity less than 50 / 256 over the flight, so
            // 2 pixels cover both.
            ASSERT_LE(dist, 0.9 * c.radius + 2.0);
        }
    }
}

TEST_F(Particles, ImplosionDraws)
{
    Lcg l = predictor();
    spawnImplosion(5, 50, 60, 96);
    int sx, sy;
    // A start outside the circle is thrown away at a cost of two draws, so the colour's draw comes
    // at no fixed place in the sequence.
    do {
        sx = l.next() % 640;
        sy = l.next() % 460;
    } while ((sx - 320) * (sx - 320) + (sy - 230) * (sy - 230) > 52900);
    int c = l.next() % 16;
    // The factor shrinks the circle of 230 to 0.9 * 5 = 4.5 pixels around the object. A start at
    // sx = 550 aims at 54.5, cut to 54, and its vx is (54 - 550) * 256 / 50 = -2539.
    double s = 0.9 * 5 / 230;
    int tx = (int)((sx - 320) * s + 50), ty = (int)((sy - 230) * s + 60);
    EXPECT_EQ(particles[0].x, sx * 256);
    EXPECT_EQ(particles[0].y, sy * 256);
    EXPECT_EQ(particles[0].vx, (tx - sx) * 256 / 50);
    EXPECT_EQ(particles[0].vy, (ty - sy) * 256 / 50);
    EXPECT_EQ(particles[0].colour, 96 + c);
}

TEST_F(Particles, ExplosionSizeByType)
{
    // Each count is one more than an implosion of the same radius has, so a creator, with radius
    // 0, still emits one particle.
    const struct {
        int type;
        int count;
    } cases[] = {{OBJ_LUNATIC, 79},         {OBJ_BALL, 202}, {OBJ_LETTER, 202},    {OBJ_BLACKHOLE, 453},
                 {OBJ_MAGNETHOLE, 453},     {OBJ_SHIP, 616}, {OBJ_INSPECTOR, 616}, {OBJ_BBALL, 805},
                 {OBJ_APPLEPOLISHER, 3217}, {OBJ_CREATOR, 1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.type);
        resetWorld();
        unsigned int before = randomState;
        spawnExplosion(320, 230, c.type, 'A', 0);
        EXPECT_EQ(particleWriteIndex, c.count);
        // Each particle takes three draws: speed, colour and life. A change in that number would
        // shift every random event that follows.
        EXPECT_EQ(drawsSince(before), 3 * c.count);
        for (int k = 0; k < c.count; k++) {
            const Particle &p = particles[k];
            ASSERT_EQ(p.x, 320 * 256);
            double speed = std::hypot(p.vx, p.vy);
            // The largest speed drawn is 3095 + 10 = 3105, about 12 pixels a frame, and the limit
            // leaves one unit for rounding.
            ASSERT_LE(speed, 3106);
            ASSERT_GE(p.life, 10);
            ASSERT_LE(p.life, 109);
        }
    }
}

TEST_F(Particles, ExplosionDrawOrderAndDirection)
{
    Lcg l = predictor();
    spawnExplosion(10, 20, OBJ_BALL, ' ', 7);
    // The draws must be replayed in this order. 64 is the colour base of a ball, and the draw
    // picks one of 16 shades above it.
    int speed = l.next() % 3096 + 10;
    int colour = 64 + l.next() % 16;
    int life = l.next() % 100 + 10;
    // The first particle flies at angle 0, straight down the screen.
    EXPECT_EQ(particles[0].vx, 0);
    EXPECT_EQ(particles[0].vy, speed);
    EXPECT_EQ(particles[0].colour, colour);
    EXPECT_EQ(particles[0].life, life);
    EXPECT_EQ(particles[0].x, 10 * 256);
    EXPECT_EQ(particles[0].y, 20 * 256);
}

TEST_F(Particles, ApplepolisherImplosionAndAnotherEffectWrap)
{
    // The two effects emit 4021 particles together. Every slot can be alive at the end only while
    // the ring holds no more than that.
    particleWriteIndex = 500;
    spawnImplosion(32, 320, 230, 64);
    spawnExplosion(320, 230, OBJ_BBALL, ' ', 5);
    EXPECT_EQ(particleWriteIndex, (500 + 3216 + 805) % PARTICLE_CAPACITY);
    EXPECT_EQ(countLiveParticles(), PARTICLE_CAPACITY);
}

TEST_F(Particles, ColourBases)
{
    // The slot matters only for ships and the letter only for goodie letters. An unknown letter
    // such as 'x' shares the base of 'M', and an unknown type gets 0.
    const struct {
        int type, slot;
        char letter;
        int base;
    } cases[] = {{OBJ_SHIP, 0, ' ', 96},
                 {OBJ_SHIP, 1, ' ', 160},
                 {OBJ_SHIP, 2, ' ', 64},
                 {OBJ_SHIP, 3, ' ', 32},
                 {OBJ_SHIP, 4, ' ', 128},
                 {OBJ_SHIP, 5, ' ', 0},  // no player's colours beyond the five ship slots
                 {OBJ_SHIP, -1, ' ', 0},
                 {OBJ_BALL, 9, ' ', 64},
                 {OBJ_BLACKHOLE, 9, ' ', 64},
                 {OBJ_APPLEPOLISHER, 9, ' ', 64},
                 {OBJ_LETTER, 9, 'A', 128},
                 {OBJ_LETTER, 9, 'G', 96},
                 {OBJ_LETTER, 9, 'S', 96},
                 {OBJ_LETTER, 9, 'T', 192},
                 {OBJ_LETTER, 9, 'M', 160},
                 {OBJ_LETTER, 9, 'x', 160},
                 {OBJ_BBALL, 9, ' ', 128},
                 {OBJ_MAGNETHOLE, 9, ' ', 128},
                 {OBJ_INSPECTOR, 9, ' ', 160},
                 {OBJ_LUNATIC, 9, ' ', 96},
                 {OBJ_CREATOR, 9, ' ', 0},
                 {OBJ_NONE, 9, ' ', 0},
                 {42, 9, ' ', 0}};
    for (auto c : cases)
        EXPECT_EQ(particleColour(c.type, c.slot, c.letter), c.base)
            << "type " << c.type << " slot " << c.slot << " letter " << c.letter;
}

TEST_F(Particles, ExplosionColoursFollowTheLetterAndThePlayer)
{
    spawnExplosion(100, 100, OBJ_LETTER, 'T', 20);
    // Dividing by 16 and multiplying again removes the shade, so 197 becomes 192. This works
    // because the bases are multiples of 16.
    for (int k = 0; k < 202; k++)
        ASSERT_EQ(particles[k].colour / 16 * 16, 192);
    // The reset puts the write position back to 0, so the ship's particles are again found from
    // slot 0.
    resetWorld();
    spawnExplosion(100, 100, OBJ_SHIP, ' ', 3);
    for (int k = 0; k < 616; k++)
        ASSERT_EQ(particles[k].colour / 16 * 16, 32);
}

// A colour beyond the palette is moved but never plotted; an extreme
// velocity wraps instead of overflowing.
TEST_F(Particles, HostileRecordsStayInsideTheTables)
{
    fillSentinel();
    // The colours 5000, -3 and PALETTE_SIZE miss the palette on both sides, so both ends need a
    // test before the lookup.
    emitParticle(100 * 256, 100 * 256, 0, 0, 5000, 5);
    emitParticle(100 * 256, 101 * 256, 0, 0, -3, 5);
    // 153600 + 2147483647 wraps to -2147330049, which lies left of the field, so this particle
    // dies without being plotted.
    emitParticle(600 * 256, 10 * 256, 2147483647, 0, 40, 5);
    emitParticle(100 * 256, 102 * 256, 0, 0, PALETTE_SIZE, 5);  // the first colour past the palette
    updateParticles();
    EXPECT_EQ(changedPixels(), 0);
    EXPECT_EQ(particles[2].life, 0);
}

}  // namespace
