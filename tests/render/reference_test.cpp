// The fast drawing routines (blitters, text, spit lines, particles, status
// figures) against plain pixel-by-pixel versions of the same rules, on
// random inputs over a random picture, so that no shortcut changes a pixel.
#include "render_fixture.h"
#include "services/text.h"

#include <cstdio>

namespace {

// Each test draws a case with the game's fast routine, keeps the result in `expected`, then draws
// the case again with the plain version and counts the differing pixels. For text, sprites, lines
// and particles both drawings must start from the same noise, so the order is fillRandom,
// `before.take()`, fast routine, `expected.take()`, copy `before` back, plain version. The
// particle test also compares the particles themselves, and the status figures test compares the
// bar with text formatted afresh. Fixed seeds give the same cases on every run, so a failure can
// be repeated.
class reference : public RenderTest
{
};

// A small generator of our own: the tests must not disturb gameRandom.
struct TestRandom {
    // Must not be zero: shifts and exclusive-ors turn zero into zero again, and the generator
    // would stay there.
    uint32_t state;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Both ends are included, so range(0, 3) is next() % 4. hi must not be below lo: with hi one
    // less than lo the divisor is zero.
    int range(int lo, int hi)
    {
        return lo + (int)(next() % (uint32_t)(hi - lo + 1));
    }
};

// Noise rather than one flat colour, so that a pixel written by mistake or left out is unlikely to
// match what was there already.
void fillRandom(TestRandom &rng)
{
    for (int i = 0; i < BUFFER_PIXELS; i++)
        frameBuffer.pixels[i] = rng.next() & 0xFFFFFF;
}

void plainText(int x, int y, const char *text, uint32_t colour)
{
    // Read as unsigned, since a code of 128 or more could be a negative char and would index
    // before the font. The x step sits in the loop header so that skipped codes still take up
    // their 8 pixels.
    for (const unsigned char *c = (const unsigned char *)text; *c; c++, x += 8) {
        if (*c >= 128)
            continue;
        for (int col = 0; col < 8; col++)
            for (int r = 0; r < 8; r++) {
                const int px = x + col, py = y + r;
                // A glyph is 8 bytes, one per row, with the leftmost column in the highest bit:
                // column 2 tests 0x80 >> 2, which is 0x20. Clipping is against the whole buffer,
                // as text may also stand below the field.
                if (px >= 0 && px < SCREEN_WIDTH && py >= 0 && py < SCREEN_HEIGHT &&
                    (font8x8[*c * 8 + r] & (0x80 >> col)))
                    frameBuffer.pixels[py * SCREEN_WIDTH + px] = colour;
            }
    }
}

void plainShadowed(int x, int y, const char *text, uint32_t colour)
{
    // The shadow goes first, so that where the two overlap the text lies on top.
    plainText(x + 1, y + 1, text, palette[0]);
    plainText(x, y, text, colour);
}

// Sprites are stored column by column: i runs across, j down, and the pixel is at i * n + j. They
// are clipped at FIELD_HEIGHT, not SCREEN_HEIGHT, so a sprite hanging over the field's lower edge
// leaves the rows beneath untouched.
void plainBlit(const uint32_t *sprite, int n, int x0, int y0)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const int x = x0 + i, y = y0 + j;
            if (x < 0 || x >= SCREEN_WIDTH || y < 0 || y >= FIELD_HEIGHT)
                continue;
            if (sprite[i * n + j] != TRANSPARENT_PIXEL)
                frameBuffer.pixels[y * SCREEN_WIDTH + x] = sprite[i * n + j];
        }
}

// Mostly printable text with blanks, codes past the font, "*" and "+" (the
// only glyphs that reach column 7) mixed in.
void randomText(TestRandom &rng, char *text, int maxLength)
{
    // text needs room for maxLength + 1 bytes because of the closing zero; the longest request,
    // 39, just fills the caller's 40.
    const int n = rng.range(0, maxLength);
    for (int i = 0; i < n; i++) {
        const int kind = rng.range(0, 9);
        // Starts at 1, as a zero here would end the string early.
        text[i] = kind == 0   ? (char)rng.range(1, 255)
                  : kind == 1 ? (rng.range(0, 1) ? '*' : '+')
                              : (char)rng.range(32, 126);
    }
    text[n] = 0;
}

// Positions biased towards the edges, where the clipping paths meet.
int randomCoordinate(TestRandom &rng, int limit, int reach)
{
    // Values 2 and 3 both take the default, so half the positions come from the whole span and a
    // quarter from around each edge. For a 10-pixel sprite across the screen, limit is 630 and
    // reach 12: case 0 gives -12 to 12, case 1 gives 618 to 642.
    switch (rng.range(0, 3)) {
    case 0:
        return rng.range(-reach, reach);
    case 1:
        return rng.range(limit - reach, limit + reach);
    default:
        return rng.range(-reach, limit + reach);
    }
}

// Whole-screen copies, kept out of the tests' stack frames. The tests share them, so each one
// takes its own snapshots before comparing.
Snapshot before, expected;

TEST_F(reference, TextAndItsVariantsMatchThePlainRule)
{
    TestRandom rng{12345};
    char text[40];
    for (int trial = 0; trial < 600; trial++) {
        randomText(rng, text, trial % 10 == 0 ? 39 : 14);
        const int x = randomCoordinate(rng, SCREEN_WIDTH - 8 * (int)std::strlen(text), 12);
        const int y = randomCoordinate(rng, SCREEN_HEIGHT - 9, 10);
        const int variant = trial % 5;
        fillRandom(rng);
        before.take();
        // The white variant keeps this value; the other cases replace it.
        uint32_t colour = palette[1];
        switch (variant) {
        case 0:
            textColour = colour = rng.next() & 0xFFFFFF;
            drawText(x, y, text);
            break;
        case 1:
            drawTextWhite(x, y, text);
            break;
        case 2:
            colour = palette[3];
            drawTextRed(x, y, text);
            break;
        case 3: {
            const int p = rng.range(0, 4);
            colour = palette[playerColourIndex[p]];
            drawTextPlayer(x, y, text, p);
            break;
        }
        default:
            colour = palette[0];
            drawTextBlack(x, y, text);
            break;
        }
        expected.take();
        std::memcpy(frameBuffer.pixels, before.pixels, sizeof before.pixels);
        // Only the variants drawn in textColour and in black have no shadow.
        if (variant == 0 || variant == 4)
            plainText(x, y, text, colour);
        else
            plainShadowed(x, y, text, colour);
        int fx = -1, fy = -1;
        ASSERT_EQ(countDifferences(expected, &fx, &fy), 0) << "variant " << variant << " \"" << text << "\" at (" << x
                                                           << ", " << y << "), first at (" << fx << ", " << fy << ")";
        // The plain versions never touch textColour, so this checks what the fast routine left
        // behind: the text's own colour, not that of the shadow.
        EXPECT_EQ(textColour, colour);
    }
}

// One row per blitter, so that a single loop can test them all. pixels holds count sprites of n *
// n pixels one after another; draw takes a sprite number even where the routine has none, and
// those lambdas ignore it.
struct Table {
    void (*draw)(int x, int y, int s);
    const uint32_t *pixels;
    int n, count;
};

const Table tables[] = {
    {[](int x, int y, int s) { drawEyeSprite(x, y, s); }, eyeSprites, 10, 5},
    {[](int x, int y, int) { drawLunaticSprite(x, y); }, lunaticSprite, 10, 1},
    {[](int x, int y, int) { drawBallSprite(x, y); }, ballSprite, 16, 1},
    {[](int x, int y, int s) { drawLetterSprite(x, y, s); }, letterSprites, 16, 5},
    {[](int x, int y, int s) { drawHoleSprite(x, y, s); }, holeSprites, 24, 2},
    {[](int x, int y, int s) { drawShipSprite(x, y, s); }, shipSprites, 28, 5},
    {[](int x, int y, int) { drawInspectorSprite(x, y); }, inspectorSprite, 28, 1},
    {[](int x, int y, int) { drawBBallSprite(x, y); }, bballSprite, 32, 1},
    {[](int x, int y, int) { drawApplepolisherSprite(x, y); }, applepolisherSprite, 64, 1},
};

TEST_F(reference, BlittersMatchThePlainRule)
{
    TestRandom rng{777};
    for (const Table &t : tables) {
        for (int trial = 0; trial < 120; trial++) {
            const int s = rng.range(0, t.count - 1);
            // A reach of n + 2 also gives sprites wholly outside: a 10-pixel one at -12 ends at
            // column -3.
            const int x = randomCoordinate(rng, SCREEN_WIDTH - t.n, t.n + 2);
            const int y = randomCoordinate(rng, FIELD_HEIGHT - t.n, t.n + 2);
            fillRandom(rng);
            before.take();
            t.draw(x, y, s);
            expected.take();
            std::memcpy(frameBuffer.pixels, before.pixels, sizeof before.pixels);
            plainBlit(t.pixels + s * t.n * t.n, t.n, x, y);
            int fx = -1, fy = -1;
            ASSERT_EQ(countDifferences(expected, &fx, &fy), 0) << t.n << "-pixel sprite " << s << " at (" << x << ", "
                                                               << y << "), first at (" << fx << ", " << fy << ")";
        }
    }
}

// Steps along the longer axis and keeps the error doubled, so no fractions are needed. From (0, 0)
// to (4, 2), e starts at 2 * 2 - 4 = 0 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
// The test is e >= 0, so an exact half already steps sideways; with > the second pixel would be
// (1, 0).
void plainLine(int x0, int y0, int x1, int y1, uint32_t colour)
{
    const int dx = x1 - x0, dy = y1 - y0;
    const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int x = x0, y = y0;
    const bool xMajor = ax > ay;
    int e = xMajor ? 2 * ay - ax : 2 * ax - ay;
    // The <= draws both end points, and a line of no length still gives one pixel.
    for (int n = 0; n <= (xMajor ? ax : ay); n++) {
        // Pixels outside are skipped but still stepped through, so a clipped line keeps exactly
        // the pixels it would have had on a larger buffer.
        if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT)
            frameBuffer.pixels[y * SCREEN_WIDTH + x] = colour;
        if (xMajor) {
            if (e >= 0) {
                y += sy;
                e -= 2 * ax;
            }
            e += 2 * ay;
            x += sx;
        } else {
            if (e >= 0) {
                x += sx;
                e -= 2 * ay;
            }
            e += 2 * ax;
            y += sy;
        }
    }
}

TEST_F(reference, LinesMatchThePlainSteps)
{
    TestRandom rng{4242};
    for (int trial = 0; trial < 400; trial++) {
        // Half inside the buffer, half reaching out of it; every direction.
        const int reach = trial % 2 ? 0 : 40;
        const int x0 = rng.range(-reach, SCREEN_WIDTH - 1 + reach), y0 = rng.range(-reach, SCREEN_HEIGHT - 1 + reach);
        // Every seventh line is nearly vertical and every eleventh exactly horizontal, slopes that
        // free end points would seldom give.
        const int x1 = trial % 7 == 0 ? x0 + rng.range(-3, 3) : rng.range(-reach, SCREEN_WIDTH - 1 + reach);
        const int y1 = trial % 11 == 0 ? y0 : rng.range(-reach, SCREEN_HEIGHT - 1 + reach);
        fillRandom(rng);
        before.take();
        drawLine(x0, y0, x1, y1, 0xFFFFFF);
        expected.take();
        std::memcpy(frameBuffer.pixels, before.pixels, sizeof before.pixels);
        plainLine(x0, y0, x1, y1, 0xFFFFFF);
        ASSERT_EQ(countDifferences(expected), 0) << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
    }
}

// One frame of the plain rule. A function of its own, kept out of line: GCC 12
// at -O3 (its unroll-and-jam pass) fuses two frames of a frames-by-particles
// loop nest and lets the second frame's store to a pixel land before the first
// frame's store of a later particle to the same pixel. That is a miscompilation
// of well-defined code (a 20-line program shows it), not a fault of either side.
[[gnu::noinline]] void plainParticleFrame(Particle *ring)
{
    // Slot order matters: where two particles share a pixel, the later slot's colour stays.
    for (int k = 0; k < PARTICLE_CAPACITY; k++) {
        Particle &p = ring[k];
        if (p.life <= 0)
            continue;
        // Counted down before drawing, so a particle with life 1 is still drawn once in the frame
        // where it reaches 0.
        p.life--;
        // Added as unsigned because the test's wild velocities can pass the int range: unsigned
        // sums wrap, while signed overflow is undefined.
        p.x = (int)((unsigned int)p.x + (unsigned int)p.vx);
        p.y = (int)((unsigned int)p.y + (unsigned int)p.vy);
        // Positions carry 8 fraction bits: 639 * 256 + 255 is still column 639, 640 * 256 is
        // already outside. A particle that leaves keeps its moved position and velocity; only its
        // life is cleared.
        if (p.x < 0 || (p.x >> 8) >= SCREEN_WIDTH || p.y < 0 || (p.y >> 8) >= FIELD_HEIGHT) {
            p.life = 0;
            continue;
        }
        // A colour outside the palette hides the particle but does not stop it moving or ageing.
        if (p.colour >= 0 && p.colour < PALETTE_SIZE)
            frameBuffer.pixels[(p.y >> 8) * SCREEN_WIDTH + (p.x >> 8)] = palette[p.colour];
    }
}

TEST_F(reference, ParticlesMatchThePlainUpdate)
{
    TestRandom rng{99};
    static Particle start[PARTICLE_CAPACITY], plain[PARTICLE_CAPACITY];
    // The last positions inside the field and the first ones outside, on both axes, plus the steps
    // around a whole pixel.
    const int edges[] = {0, 1, 255, 256, 639 * 256 + 255, 640 * 256, 459 * 256 + 255, 460 * 256, -1, -256};
    for (int trial = 0; trial < 6; trial++) {
        for (int k = 0; k < PARTICLE_CAPACITY; k++) {
            Particle &p = particles[k];
            p.x = rng.range(0, 3) == 0 ? edges[rng.range(0, 9)] : rng.range(-2000, 641 * 256);
            p.y = rng.range(0, 3) == 0 ? edges[rng.range(0, 9)] : rng.range(-2000, 461 * 256);
            p.vx = rng.range(0, 20) == 0 ? (int)rng.next() : rng.range(-300, 300);
            p.vy = rng.range(0, 20) == 0 ? (int)rng.next() : rng.range(-300, 300);
            const int lifeKind = rng.range(0, 5);
            // Covers dead, negative, last-frame and longer lives, as each takes a different way
            // through the update.
            p.life = lifeKind == 0 ? 0 : lifeKind == 1 ? -rng.range(1, 5) : lifeKind == 2 ? 1 : rng.range(2, 120);
            p.colour = rng.range(0, 30) == 0 ? rng.range(-5, 300) : rng.range(0, PALETTE_SIZE - 1);
        }
        // Copied before updateParticles changes the ring, so that the plain version starts from
        // the same particles.
        std::memcpy(start, particles, sizeof start);
        fillRandom(rng);
        before.take();
        // Several frames in a row: dead particles must stay as they died.
        for (int frame = 0; frame < 3; frame++)
            updateParticles();
        expected.take();
        std::memcpy(plain, start, sizeof plain);
        std::memcpy(frameBuffer.pixels, before.pixels, sizeof before.pixels);
        for (int frame = 0; frame < 3; frame++)
            plainParticleFrame(plain);
        ASSERT_EQ(countDifferences(expected), 0) << "trial " << trial;
        // The picture cannot show the state of dead or hidden particles, so every field is
        // compared too.
        for (int k = 0; k < PARTICLE_CAPACITY; k++) {
            ASSERT_EQ(particles[k].x, plain[k].x) << k;
            ASSERT_EQ(particles[k].y, plain[k].y) << k;
            ASSERT_EQ(particles[k].vx, plain[k].vx) << k;
            ASSERT_EQ(particles[k].vy, plain[k].vy) << k;
            ASSERT_EQ(particles[k].life, plain[k].life) << k;
            ASSERT_EQ(particles[k].colour, plain[k].colour) << k;
        }
    }
}

// The figures are formatted again only when their value changes: going back
// and forth between values, and between ships, must always show the value
// of the frame being drawn.
TEST_F(reference, StatusFiguresFollowEveryChange)
{
    struct Values {
        int level, lives, score;
        float accel, mass;
    };
    // The first set comes back as the fourth and the last, so a figure kept from an earlier value
    // would show. The others change some figures and leave some alone, or go to the ends of the
    // int range.
    const Values steps[] = {
        {0, 3, 0, 1.2f, 4.0f},
        {0, 3, 10, 1.2f, 4.0f},
        {1, 2, 10, 0.7f, 3.7f},
        {0, 3, 0, 1.2f, 4.0f},
        {98, -1, 2147483647, 12.35f, 0.05f},
        {98, -1, -2147483647 - 1, 12.35f, 0.15f},
        {0, 3, 0, 1.2f, 4.0f},
    };
    playerCount = 5;
    for (const Values &v : steps) {
        level = v.level;
        for (int i = 0; i < 5; i++) {
            objects[i].lives = v.lives + i;
            // Away from the extreme, so that no step leaves the int's range.
            objects[i].score = v.score < 0 ? v.score + i : v.score - i;
            objects[i].accel = v.accel + 0.1f * (float)i;
            objects[i].mass = v.mass + 0.1f * (float)i;
        }
        fillPlayfield();
        drawStatusBar();
        expected.take();
        fillPlayfield();
        char text[32];
        // Levels count from 0 but are shown from 1: 98 appears as 99.
        std::snprintf(text, sizeof text, "Level: %3i", level + 1);
        drawTextWhite(50, 482, text);
        drawTextWhite(180, 467, "Lives:");
        drawTextWhite(180, 477, "Score:");
        drawTextWhite(180, 487, "Accel.:");
        drawTextWhite(180, 497, "Mass:");
        for (int i = 0; i < 5; i++) {
            const GameObject &s = objects[i];
            const int x = 244 + 64 * i;
            std::snprintf(text, sizeof text, "%7i", s.lives);
            drawTextPlayer(x, 467, text, i);
            std::snprintf(text, sizeof text, "%7i", s.score);
            drawTextPlayer(x, 477, text, i);
            // The tenth is cut off, not rounded, and 10.0 must stay a double. 0.7f is slightly
            // below 0.7, so the product is just under 7 and the figure reads 0.6; in float
            // arithmetic it would round up to 7 and read 0.7.
            std::snprintf(text, sizeof text, "%5d.%1d", (int)s.accel, (int)(s.accel * 10.0) % 10);
            drawTextPlayer(x, 487, text, i);
            std::snprintf(text, sizeof text, "%5d.%1d", (int)s.mass, (int)(s.mass * 10.0) % 10);
            drawTextPlayer(x, 497, text, i);
        }
        EXPECT_EQ(countDifferences(expected), 0) << "level " << v.level << " score " << v.score;
    }
}

}  // namespace
