// The sprite tables of ships, creatures, holes, letters and the boss,
// computed once by generateSprites at start-up and read by the blitters.
#include "render/sprites.h"

#include <cmath>

#include "services/framebuffer.h"

// Computes each sprite from integer shading formulas and then converts it into a form that can be
// drawn row by row. generateSprites fills the column-major tables through makeDisc, makeHole and
// makeApple, which take their pixel colours from shadeColour and leave TRANSPARENT_PIXEL outside
// the shape. makeBlitSprites then walks tableInfo and packs the sprites one after another into
// shared row-major arrays, and blitSprite hands out records that point into those arrays.
// generateSprites must therefore have run before blitSprite is used.
uint32_t eyeSprites[5 * 10 * 10];
uint32_t lunaticSprite[10 * 10];
uint32_t ballSprite[16 * 16];
uint32_t letterSprites[5 * 16 * 16];
uint32_t holeSprites[2 * 24 * 24];
uint32_t shipSprites[5 * 28 * 28];
uint32_t inspectorSprite[28 * 28];
uint32_t bballSprite[32 * 32];
uint32_t applepolisherSprite[64 * 64];

namespace {

enum Colouring {
    COLOUR_RED,
    COLOUR_GREEN,
    COLOUR_YELLOW,
    COLOUR_BLUE,
    COLOUR_MAGENTA,
    COLOUR_INVERSE_GREY,
    COLOUR_STRIPED
};

uint32_t rgb(int r, int g, int b)
{
    return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

// f grows from the highlight outwards; the bright colourings fade to black
// with it, the two grey ones grow lighter.
uint32_t shadeColour(int colouring, int f)
{
    // Each channel is clamped because f can pass 248 on the side far from the highlight: in the
    // 10-pixel disc, pixel (7, 9) gets f = 1024 * 80 / 225 = 364. Unclamped, a negative channel
    // would spill into the others in rgb.
    const int mainValue = f <= 248 ? 248 - f : 0;
    const int m4 = f <= 56 ? 224 - 4 * f : 0;
    const int m3 = f <= 58 ? 176 - 3 * f : 0;
    const int m2 = f <= 56 ? 112 - 2 * f : 0;
    const int grey = f < 248 ? f : 248;
    switch (colouring) {
    case COLOUR_RED:
        return rgb(mainValue, m3, m3);
    case COLOUR_GREEN:
        return rgb(m4, mainValue, m4);
    case COLOUR_YELLOW:
        return rgb(mainValue, mainValue, m4);
    case COLOUR_BLUE:
        return rgb(m2, m2, mainValue);
    case COLOUR_MAGENTA:
        return rgb(mainValue, m4, mainValue);
    case COLOUR_INVERSE_GREY:
        return rgb(grey, grey, grey);
    default:
        // Blue climbs in steps of four and wraps every 64 values of f, which makes the stripes: f
        // = 60 gives 240, f = 64 gives 0 again. Below 56 it stays 0, so the area round the
        // highlight is a dark yellow.
        return rgb(grey, grey, f >= 56 ? (4 * f) % 256 : 0);
    }
}

// Disc geometry by size, in quarters so that the half-pixel radii and the
// 7.5-pixel shading distance of the smallest disc stay in integers.
struct DiscShape {
    int n;
    int radius4;    // 4 * R^2
    int hx, hy;     // highlight
    int distance4;  // 4 * D^2
};

const DiscShape DISC10 = {10, 81, 3, 1, 225};
const DiscShape DISC16 = {16, 225, 6, 2, 576};
const DiscShape DISC28 = {28, 729, 10, 3, 1764};
const DiscShape DISC32 = {32, 961, 12, 4, 2304};

void makeDisc(uint32_t *sprite, const DiscShape &shape, int colouring)
{
    const int n = shape.n;
    const int c = n / 2;
    for (int x = 0; x < n; x++) {
        for (int y = 0; y < n; y++) {
            const int e = (x - c) * (x - c) + (y - c) * (y - c);
            uint32_t pixel = TRANSPARENT_PIXEL;
            // Both sides are four times the squared distance. For the 10-pixel disc 4 * e < 81
            // admits e up to 20, so offsets -4 to 4 pass and -5 does not; in all four shapes row 0
            // and column 0 stay transparent.
            if (4 * e < shape.radius4) {
                const int d2 = (x - shape.hx) * (x - shape.hx) + (y - shape.hy) * (y - shape.hy);
                // This is 256 * d2 / D^2 in integers, since distance4 already holds the factor 4;
                // d2 = 20 in the 10-pixel disc gives 20480 / 225 = 91.
                pixel = shadeColour(colouring, 1024 * d2 / shape.distance4);
            }
            sprite[x * n + y] = pixel;
        }
    }
}

// The outline radius steps with the direction from 6 to 11 and wraps to 6,
// which makes a star with four long diagonal points.
void makeHole(uint32_t *sprite, int colouring)
{
    for (int x = 0; x < 24; x++) {
        for (int y = 0; y < 24; y++) {
            const int dx = x - 12;
            const int dy = y - 12;
            // The added halves keep the divisor from ever being zero and make the angle symmetric
            // about the middle of the 24 pixels. The angle lies between 0 and pi / 2, so 6 * a
            // stays below 9.5 and the remainder wraps once, at one radian.
            const double a = std::atan(std::fabs(dx + 0.5) / std::fabs(dy + 0.5));
            const int g = (int)(6.0 * a) % 6 + 6;
            const int e = dx * dx + dy * dy;
            uint32_t pixel = TRANSPARENT_PIXEL;
            // Dividing by g * g scales the shade to the outline in that direction, so f runs from
            // 8 at the centre to at most 199 at the edge. With dx = dy = 7, g is 10 and e is 98,
            // giving 188 + 8 = 196.
            if (e < g * g)
                pixel = shadeColour(colouring, 192 * e / (g * g) + 8);
            sprite[x * 24 + y] = pixel;
        }
    }
}

// The radius widens in steps away from the middle column, which gives the
// dent at top and bottom and the faint vertical bands.
void makeApple(uint32_t *sprite)
{
    for (int x = 0; x < 64; x++) {
        const int dx = x - 32;
        const int adx = dx < 0 ? -dx : dx;
        // The middle column gets 50 * 32 / 60 = 26 and the full 32 is reached 20 columns out;
        // further out the formula would reach 35, so it is capped at half the sprite's size.
        int g = (adx / 2 + 50) * 32 / 60;
        if (g > 32)
            g = 32;
        for (int y = 0; y < 64; y++) {
            uint32_t pixel = TRANSPARENT_PIXEL;
            if (dx * dx + (y - 32) * (y - 32) < g * g) {
                // The highlight is at x = 24, y = 8, where f is 24, its lowest value.
                const int d2 = (y - 8) * (y - 8) + (dx + 8) * (dx + 8);
                pixel = shadeColour(COLOUR_RED, 704 * d2 / (9 * g * g) + 24);
            }
            sprite[x * 64 + y] = pixel;
        }
    }
}

struct TableInfo {
    const uint32_t *pixels;
    int n;
    int count;
};

// Indexed by SpriteTable, so the entries must stay in the order of that enum, and each size and
// count must match the array's declaration.
const TableInfo tableInfo[SPRITE_TABLE_COUNT] = {
    {eyeSprites, 10, 5},      {lunaticSprite, 10, 1}, {ballSprite, 16, 1},
    {letterSprites, 16, 5},   {holeSprites, 24, 2},   {shipSprites, 28, 5},
    {inspectorSprite, 28, 1}, {bballSprite, 32, 1},   {applepolisherSprite, 64, 1},
};

// The sum of n * n * count over tableInfo. This and the two totals below size the packed arrays,
// so a new or resized sprite must be added to all three or makeBlitSprites writes past their ends.
const int ALL_SPRITE_PIXELS = 13112;
const int ALL_SPRITE_ROWS = 5 * 10 + 10 + 16 + 5 * 16 + 2 * 24 + 5 * 28 + 28 + 32 + 64;
const int ALL_SPRITES = 22;

uint32_t rowColour[ALL_SPRITE_PIXELS];
uint32_t rowKeep[ALL_SPRITE_PIXELS];
unsigned char rowFirst[ALL_SPRITE_ROWS];
unsigned char rowEnd[ALL_SPRITE_ROWS];
unsigned char rowSolid[ALL_SPRITE_ROWS];
BlitSprite blitSprites[ALL_SPRITES];
int firstSpriteOfTable[SPRITE_TABLE_COUNT];

void makeBlitSprites()
{
    // Running positions in the packed arrays: each sprite advances them by n * n pixels, n rows
    // and one record.
    int pixel = 0, row = 0, sprite = 0;
    for (int t = 0; t < SPRITE_TABLE_COUNT; t++) {
        const TableInfo &info = tableInfo[t];
        const int n = info.n;
        firstSpriteOfTable[t] = sprite;
        for (int s = 0; s < info.count; s++) {
            const uint32_t *src = info.pixels + s * n * n;
            BlitSprite &b = blitSprites[sprite++];
            b = BlitSprite{n, rowColour + pixel, rowKeep + pixel, rowFirst + row, rowEnd + row, rowSolid + row};
            for (int y = 0; y < n; y++) {
                int first = n, end = 0;
                for (int x = 0; x < n; x++) {
                    // The source is column-major and the destination row-major, so the indices
                    // swap here.
                    const uint32_t p = src[x * n + y];
                    const bool opaque = p != TRANSPARENT_PIXEL;
                    rowColour[pixel + y * n + x] = opaque ? p : 0;
                    rowKeep[pixel + y * n + x] = opaque ? 0 : 0xFFFFFFFFu;
                    if (opaque) {
                        if (x < first)
                            first = x;
                        end = x + 1;
                    }
                }
                // A row with no opaque pixel leaves first at n and end at 0; storing 0 for both
                // gives an empty range. Columns go up to 64, so they fit a byte.
                rowFirst[row + y] = (unsigned char)(first < end ? first : 0);
                rowEnd[row + y] = (unsigned char)end;
                bool solid = true;
                // Looks for gaps between the outermost opaque pixels. An empty row skips the loop
                // and counts as solid, which is harmless as its range holds nothing to copy.
                for (int x = first; x < end; x++)
                    solid = solid && src[x * n + y] != TRANSPARENT_PIXEL;
                rowSolid[row + y] = solid;
            }
            pixel += n * n;
            row += n;
        }
    }
}

}  // namespace

const BlitSprite &blitSprite(int table, int s)
{
    // The ships start at record 14, after 5 eyes, 1 lunatic, 1 ball, 5 letters and 2 holes, so
    // ship 3 is record 17.
    return blitSprites[firstSpriteOfTable[table] + s];
}

void generateSprites()
{
    const int eyeColourings[5] = {COLOUR_MAGENTA, COLOUR_RED, COLOUR_YELLOW, COLOUR_GREEN, COLOUR_BLUE};
    const int letterColourings[5] = {COLOUR_GREEN, COLOUR_BLUE, COLOUR_INVERSE_GREY, COLOUR_STRIPED, COLOUR_MAGENTA};
    // Yellow, blue, red, magenta, green is also the order of the ramps that playerColourIndex
    // picks from the palette.
    const int shipColourings[5] = {COLOUR_YELLOW, COLOUR_BLUE, COLOUR_RED, COLOUR_MAGENTA, COLOUR_GREEN};
    for (int s = 0; s < 5; s++) {
        // The strides 100, 256 and 784 are the squares of the sizes 10, 16 and 28, and must change
        // with them.
        makeDisc(eyeSprites + s * 100, DISC10, eyeColourings[s]);
        makeDisc(letterSprites + s * 256, DISC16, letterColourings[s]);
        makeDisc(shipSprites + s * 784, DISC28, shipColourings[s]);
    }
    makeDisc(lunaticSprite, DISC10, COLOUR_INVERSE_GREY);
    makeDisc(ballSprite, DISC16, COLOUR_RED);
    makeDisc(inspectorSprite, DISC28, COLOUR_BLUE);
    makeDisc(bballSprite, DISC32, COLOUR_GREEN);
    makeHole(holeSprites, COLOUR_RED);
    makeHole(holeSprites + 576, COLOUR_GREEN);
    makeApple(applepolisherSprite);
    // Must come last, because it copies the finished pixels; a table changed afterwards would not
    // show in the blit sprites.
    makeBlitSprites();
}
