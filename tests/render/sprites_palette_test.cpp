// The palette's fixed colours and ramps, the player colours, the pixel-format
// header and presentation, and the generated sprite tables pixel by pixel.
#include "render_fixture.h"

namespace {

struct PaletteCase {
    int index;
    uint32_t colour;
};

// A ramp is 32 entries long and k is the offset from its start, so 167 is the ramp at 160 with k =
// 7. The grey rows fit k * 8 in each channel: entry 200 has k = 8 and gives 0x40, entry 223 has k
// = 31 and gives 0xF8.
const PaletteCase paletteCases[] = {
    {0, 0x000000},
    {1, 0xFFFFFF},
    {2, 0x666666},
    {3, 0xFF0000},
    {4, 0x884444},
    {8, 0x000066},
    {11, 0x006666},
    {12, 0x000000},
    {24, 0xD1CBB4},
    {31, 0xCCCCCC},
    // ramp examples and the pure colours at k = 7
    {33, 0xF0C0F0},
    {67, 0xE06464},
    {100, 0xD8D860},
    {131, 0x80E080},
    {163, 0x4040E0},
    {200, 0x404040},
    {39, 0xC000C0},
    {71, 0xC00000},
    {103, 0xC0C000},
    {135, 0x00C000},
    {167, 0x0000C0},
    // pale starts, black ends, the grey ramp running the other way
    {32, 0xF8E0F8},
    {64, 0xF8B0B0},
    {96, 0xF8F8E0},
    {128, 0xE0F8E0},
    {160, 0x7070F8},
    {63, 0x000000},
    {95, 0x000000},
    {127, 0x000000},
    {159, 0x000000},
    {191, 0x000000},
    {70, 0xC81818},
    {164, 0x3030D8},
    {192, 0x000000},
    {223, 0xF8F8F8},
};

TEST(palette, FixedEntriesAndRamps)
{
    for (const PaletteCase &c : paletteCases)
        EXPECT_EQ(palette[c.index], c.colour) << "entry " << c.index;
    // The table above samples only some entries, so the empty top byte is checked over the whole
    // palette.
    for (int i = 0; i < PALETTE_SIZE; i++)
        EXPECT_EQ(palette[i] & 0xFF000000u, 0u) << "entry " << i;
}

TEST(palette, PlayerColours)
{
    // Four of these are the pure colours at k = 7. The second is 0x4040E0, entry 163 at k = 3, not
    // the darker 0x0000C0 of entry 167.
    const uint32_t expected[5] = {0xC0C000, 0x4040E0, 0xC00000, 0xC000C0, 0x00C000};
    // The lookup goes through playerColourIndex, so this pins the resulting colour and not the
    // index. The message counts players from 1.
    for (int p = 0; p < 5; p++)
        EXPECT_EQ(palette[playerColourIndex[p]], expected[p]) << "player " << p + 1;
}

const uint32_t *presentedPixels;
int presentCalls;
// Stands in for the platform's present. It keeps the address without copying a pixel, and a second
// call would overwrite it, which is why calls are counted too.
void recordPresent(const uint32_t *pixels, const PlatformChanges *)
{
    presentedPixels = pixels;
    presentCalls++;
}

TEST(framebuffer, PresentHandsOverTheWholeBuffer)
{
    // Static, so the table stays valid for as long as the global platform pointer may refer to it.
    static PlatformApi recording;
    // Starting from a full copy of the headless table leaves its other routines in place; only
    // present is swapped.
    recording = headlessPlatform;
    recording.present = recordPresent;
    platform = &recording;
    presentCalls = 0;
    presentFrame();
    // platform is shared by the whole test program, so it is put back before anything else can
    // present through the recorder.
    platform = &headlessPlatform;
    EXPECT_EQ(presentCalls, 1);
    // Compares addresses: the backend must be given the frame buffer itself, not a copy with equal
    // contents.
    EXPECT_EQ(presentedPixels, frameBuffer.pixels);
    EXPECT_EQ(sizeof frameBuffer.pixels, 640u * 512u * 4u);
}

// n is the side of a square sprite in pixels, and sprite is the index within a table that holds
// several of that size.
struct SpriteCase {
    const char *name;
    const uint32_t *table;
    int n;
    int sprite;
    int x, y;
    uint32_t colour;
};

const uint32_t T = TRANSPARENT_PIXEL;

// Rows hold table addresses, not pixels, so they may be set up before the sprites are generated.
// Highlights sit at (3n/8, n/8) rounded down, centres at (n/2, n/2): for n = 28 that is (10, 3)
// and (14, 14).
const SpriteCase spriteCases[] = {
    {"ball highlight", ballSprite, 16, 0, 6, 2, 0xF8B0B0},
    {"ball centre", ballSprite, 16, 0, 8, 8, 0xB10000},
    {"ball left rim", ballSprite, 16, 0, 1, 8, 0x8C0000},
    {"ball right rim", ballSprite, 16, 0, 15, 8, 0x280000},
    {"ball column 0", ballSprite, 16, 0, 0, 8, T},
    {"ball row 0", ballSprite, 16, 0, 8, 0, T},
    {"ship 0 highlight", shipSprites, 28, 0, 10, 3, 0xF8F8E0},
    {"ship 0 centre", shipSprites, 28, 0, 14, 14, 0xA9A900},
    {"ship 0 rim", shipSprites, 28, 0, 1, 14, 0x838300},
    {"ship 0 column 0", shipSprites, 28, 0, 0, 14, T},
    {"ship 1 highlight", shipSprites, 28, 1, 10, 3, 0x7070F8},
    {"ship 2 highlight", shipSprites, 28, 2, 10, 3, 0xF8B0B0},
    {"ship 3 highlight", shipSprites, 28, 3, 10, 3, 0xF8E0F8},
    {"ship 4 highlight", shipSprites, 28, 4, 10, 3, 0xE0F8E0},
    {"eye 0 highlight", eyeSprites, 10, 0, 3, 1, 0xF8E0F8},
    {"eye 1 highlight", eyeSprites, 10, 1, 3, 1, 0xF8B0B0},
    {"eye 2 highlight", eyeSprites, 10, 2, 3, 1, 0xF8F8E0},
    {"eye 3 highlight", eyeSprites, 10, 3, 3, 1, 0xE0F8E0},
    {"eye 4 highlight", eyeSprites, 10, 4, 3, 1, 0x7070F8},
    {"eye 0 centre", eyeSprites, 10, 0, 5, 5, 0x9D009D},
    {"hole 0 centre", holeSprites, 24, 0, 12, 12, 0xF09898},
    {"hole 0 near centre", holeSprites, 24, 0, 11, 11, 0xED8F8F},
    {"hole 0 inner diagonal", holeSprites, 24, 0, 5, 5, 0x340000},
    {"hole 0 outside", holeSprites, 24, 0, 3, 3, T},
    {"hole 0 top middle", holeSprites, 24, 0, 12, 0, T},
    {"hole 0 corner", holeSprites, 24, 0, 0, 0, T},
    {"hole 1 centre", holeSprites, 24, 1, 12, 12, 0xC0F0C0},
    {"letter T highlight", letterSprites, 16, 2, 6, 2, 0x000000},
    {"letter T centre", letterSprites, 16, 2, 8, 8, 0x474747},
    {"letter T rim", letterSprites, 16, 2, 14, 12, 0xF8F8F8},
    {"letter G centre", letterSprites, 16, 3, 8, 8, 0x47471C},
    {"letter G band", letterSprites, 16, 3, 10, 12, 0xCECE38},
    {"letter G rim", letterSprites, 16, 3, 14, 12, 0xF8F88C},
    {"letter A highlight", letterSprites, 16, 0, 6, 2, 0xE0F8E0},
    {"letter M highlight", letterSprites, 16, 1, 6, 2, 0x7070F8},
    {"letter S highlight", letterSprites, 16, 4, 6, 2, 0xF8E0F8},
    {"apple highlight", applepolisherSprite, 64, 0, 24, 8, 0xE06868},
    {"apple centre", applepolisherSprite, 64, 0, 32, 32, 0x960000},
    {"apple above dent", applepolisherSprite, 64, 0, 32, 6, T},
    {"apple below dent", applepolisherSprite, 64, 0, 32, 58, T},
    {"lunatic highlight", lunaticSprite, 10, 0, 3, 1, 0x000000},
    {"lunatic centre", lunaticSprite, 10, 0, 5, 5, 0x5B5B5B},
    {"lunatic rim", lunaticSprite, 10, 0, 9, 5, 0xECECEC},
    {"inspector highlight", inspectorSprite, 28, 0, 10, 3, 0x7070F8},
    {"bball highlight", bballSprite, 32, 0, 12, 4, 0xE0F8E0},
    {"bball column 0", bballSprite, 32, 0, 0, 16, T},
};

TEST(sprites, PixelValues)
{
    // Fills the tables the rows point to. Each sprite test does this itself, so none depends on
    // another having run first.
    generateSprites();
    for (const SpriteCase &c : spriteCases)
        EXPECT_EQ(spritePixel(c.table, c.n, c.sprite, c.x, c.y), c.colour)
            << c.name << " (" << c.x << ", " << c.y << ")";
}

TEST(sprites, AppleMiddleColumnsAndEdges)
{
    generateSprites();
    // The dent spans these three columns: opaque from row 7 to row 57, while the whole shape
    // reaches rows 5 and 59.
    for (int x = 31; x <= 33; x++) {
        EXPECT_NE(spritePixel(applepolisherSprite, 64, 0, x, 7), T) << x;
        EXPECT_NE(spritePixel(applepolisherSprite, 64, 0, x, 57), T) << x;
        EXPECT_EQ(spritePixel(applepolisherSprite, 64, 0, x, 6), T) << x;
        EXPECT_EQ(spritePixel(applepolisherSprite, 64, 0, x, 58), T) << x;
    }
    // The start values lie outside the sprite, so the first opaque pixel replaces all four. With
    // no opaque pixel they stay as they are and the expectations below fail.
    int top = 64, bottom = -1, left = 64, right = -1;
    for (int x = 0; x < 64; x++) {
        for (int y = 0; y < 64; y++) {
            if (spritePixel(applepolisherSprite, 64, 0, x, y) == T)
                continue;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    // The extents are even about the centre (32, 32): 31 pixels to the left and right, 27 up and
    // down.
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 63);
    EXPECT_EQ(top, 5);
    EXPECT_EQ(bottom, 59);
}

// opaque is the count for one sprite, not the table's total; every sprite in a table must reach
// the same number.
struct CountCase {
    const char *name;
    const uint32_t *table;
    int n;
    int sprites;
    int opaque;
};

// For n = 10, 69 is the number of pixels no further than 4.5 from (5, 5); for n = 16, 177 is the
// number within 7.5 of (8, 8).
const CountCase countCases[] = {
    {"eyes", eyeSprites, 10, 5, 69},
    {"lunatic", lunaticSprite, 10, 1, 69},
    {"ball", ballSprite, 16, 1, 177},
    {"letters", letterSprites, 16, 5, 177},
    {"holes", holeSprites, 24, 2, 209},
    {"ships", shipSprites, 28, 5, 577},
    {"inspector", inspectorSprite, 28, 1, 577},
    {"bball", bballSprite, 32, 1, 749},
    {"apple", applepolisherSprite, 64, 1, 2921},
};

TEST(sprites, OpaqueCountsAndColourFormat)
{
    generateSprites();
    for (const CountCase &c : countCases) {
        for (int s = 0; s < c.sprites; s++) {
            int opaque = 0;
            for (int i = 0; i < c.n * c.n; i++) {
                // Sprites lie one after another, n * n pixels each: sprite 2 of the letters starts
                // at 2 * 256 = 512.
                const uint32_t p = c.table[s * c.n * c.n + i];
                // Black is a real sprite colour, as in the lunatic's highlight, so pixels are
                // skipped by comparing with T and not with zero.
                if (p == T)
                    continue;
                opaque++;
                EXPECT_EQ(p & 0xFF000000u, 0u) << c.name;
            }
            EXPECT_EQ(opaque, c.opaque) << c.name << " sprite " << s;
        }
    }
}

TEST(sprites, DiscsAreCentredAndSymmetric)
{
    generateSprites();
    // The outline (not the shading) is mirror-symmetric about the centre pixel.
    for (const CountCase &c : countCases) {
        // Tables are told apart by address; the other seven go on to the check.
        if (c.table == holeSprites || c.table == applepolisherSprite)
            continue;
        const int m = c.n / 2;
        // Starts at 1 because column 0 has no partner: with n = 16 and m = 8, x = 1 pairs with 15,
        // but 0 would pair with 16, outside the sprite. Only x is mirrored, and only the first
        // sprite of each table is looked at.
        for (int x = 1; x < c.n; x++)
            for (int y = 1; y < c.n; y++)
                EXPECT_EQ(spritePixel(c.table, c.n, 0, x, y) == T, spritePixel(c.table, c.n, 0, 2 * m - x, y) == T)
                    << c.name;
    }
}

}  // namespace
