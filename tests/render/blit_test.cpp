// The sprite blitters' clipping and colour key, the font's fixed rows and
// style, and the text routines' clipping, advance and shadow.
#include "render_fixture.h"
#include "services/text.h"

namespace {

// Checks drawing against slow models worked out pixel by pixel. expectBlit scans the whole buffer
// after a sprite was drawn, drawnPixels counts what a string wrote, and glyphPixels counts what
// the font says it should write. The buffer is filled with MARK before drawing, so a changed pixel
// was drawn. Sprites are clipped at the bottom of the field, row 460, but text at the bottom of
// the buffer, row 512. The last test draws each string as two plain passes and again as one
// shadowed call, then compares the buffers.
class blit : public RenderTest
{
};

const uint32_t MARK = 0x123456;

// Which pixels of an n-pixel sprite drawn at (x0, y0) must show, by the
// clipping rule applied pixel by pixel.
void expectBlit(const uint32_t *sprite, int n, int x0, int y0, const char *what)
{
    int wrong = 0;
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            // i is the column inside the sprite and j the row. Sprites are stored column by
            // column, hence the index i * n + j.
            const int i = x - x0, j = y - y0;
            uint32_t expected = MARK;
            // The range tests come first, so the table is not read outside the sprite. The
            // FIELD_HEIGHT test cuts a sprite at the panel although the buffer goes on below.
            if (i >= 0 && i < n && j >= 0 && j < n && y < FIELD_HEIGHT && sprite[i * n + j] != TRANSPARENT_PIXEL)
                expected = sprite[i * n + j];
            if (pixelAt(x, y) != expected)
                wrong++;
        }
    }
    EXPECT_EQ(wrong, 0) << what << " at (" << x0 << ", " << y0 << ")";
}

// One entry per blitter, so a single test can drive them all: n is the side of the square sprite,
// and sprites is the number of pictures stored one after another in table.
struct BlitRoutine {
    const char *name;
    void (*draw)(int x, int y, int s);
    const uint32_t *table;
    int n;
    int sprites;
};

void eye(int x, int y, int s)
{
    drawEyeSprite(x, y, s);
}
// Ignores the sprite number; the parameter is there to match the pointer type in BlitRoutine.
void lunatic(int x, int y, int)
{
    drawLunaticSprite(x, y);
}
void ball(int x, int y, int)
{
    drawBallSprite(x, y);
}
void letter(int x, int y, int s)
{
    drawLetterSprite(x, y, s);
}
void hole(int x, int y, int s)
{
    drawHoleSprite(x, y, s);
}
void ship(int x, int y, int s)
{
    drawShipSprite(x, y, s);
}
void inspector(int x, int y, int)
{
    drawInspectorSprite(x, y);
}
void bball(int x, int y, int)
{
    drawBBallSprite(x, y);
}
void apple(int x, int y, int)
{
    drawApplepolisherSprite(x, y);
}

// n and sprites must match the tables, since the test steps through them by n * n: picture 2 of
// the ship starts at entry 2 * 28 * 28 = 1568.
const BlitRoutine routines[] = {
    {"eye", eye, eyeSprites, 10, 5},
    {"lunatic", lunatic, lunaticSprite, 10, 1},
    {"ball", ball, ballSprite, 16, 1},
    {"letter", letter, letterSprites, 16, 5},
    {"hole", hole, holeSprites, 24, 2},
    {"ship", ship, shipSprites, 28, 5},
    {"inspector", inspector, inspectorSprite, 28, 1},
    {"bball", bball, bballSprite, 32, 1},
    {"apple", apple, applepolisherSprite, 64, 1},
};

TEST_F(blit, EverySpriteEverywhereAlongTheEdges)
{
    for (const BlitRoutine &r : routines) {
        // With n = 10 the list puts half a sprite over each edge of the field (x = -5, x = 635, y
        // = -5, y = 455) and leaves one pixel in two opposite corners, at (-9, -9) and (639, 459).
        // The rest lie just outside, in the panel or far away, where nothing may be written.
        const int positions[][2] = {
            {100, 100},
            {-r.n / 2, 100},
            {SCREEN_WIDTH - r.n / 2, 200},
            {300, -r.n / 2},
            {300, FIELD_HEIGHT - r.n / 2},
            {-r.n + 1, -r.n + 1},
            {639, 459},
            {-r.n, 10},
            {640, 10},
            {10, 460},
            {10, 500},
            {-5000, 3},
            {3, 40000},
        };
        for (int s = 0; s < r.sprites; s++) {
            for (const auto &p : positions) {
                fillBuffer(MARK);
                r.draw(p[0], p[1], s);
                expectBlit(r.table + s * r.n * r.n, r.n, p[0], p[1], r.name);
            }
        }
    }
}

TEST_F(blit, BallHalvesAndQuarters)
{
    struct {
        int x, y, firstCol, lastCol, firstRow, lastRow;
    } cases[] = {
        {-8, 100, 0, 7, 101, 115},       // right half only (the disc spans sprite rows 1..15)
        {632, 452, 633, 639, 453, 459},  // top-left quarter, cut at the last field row
    };
    // At x = -8 sprite columns 8 to 15 land on 0 to 7. At (632, 452) columns and rows 1 to 7 are
    // left, which gives 633 to 639 and 453 to 459.
    for (const auto &c : cases) {
        fillBuffer(MARK);
        drawBallSprite(c.x, c.y);
        // The limits start inside out, so a blitter that draws nothing leaves 640 and -1 and fails
        // the checks.
        int minX = 640, maxX = -1, minY = 512, maxY = -1;
        for (int y = 0; y < SCREEN_HEIGHT; y++)
            for (int x = 0; x < SCREEN_WIDTH; x++)
                if (pixelAt(x, y) != MARK) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        EXPECT_EQ(minX, c.firstCol);
        EXPECT_EQ(maxX, c.lastCol);
        EXPECT_EQ(minY, c.firstRow);
        EXPECT_EQ(maxY, c.lastRow);
    }
    // Column 0 of the buffer shows sprite column 8, the ball's middle.
    fillBuffer(MARK);
    drawBallSprite(-8, 100);
    EXPECT_EQ(pixelAt(0, 108), ballSprite[8 * 16 + 8]);
}

TEST_F(blit, BlackIsOpaqueTransparentIsSkipped)
{
    fillBuffer(MARK);
    drawLunaticSprite(50, 50);
    EXPECT_EQ(pixelAt(53, 51), 0x000000u);  // black highlight written
    EXPECT_EQ(pixelAt(50, 50), MARK);       // transparent corner skipped
    for (int i = 0; i < BUFFER_PIXELS; i++)
        ASSERT_NE(frameBuffer.pixels[i], TRANSPARENT_PIXEL);
}

struct GlyphCase {
    int code;
    // Bit 7 is the leftmost column: 0x7C, the top of 'A', is 01111100 and lights columns 1 to 5.
    unsigned char rows[8];
};

const GlyphCase fixedGlyphs[] = {
    {'A', {0x7C, 0xFE, 0xEE, 0xFE, 0xEE, 0xEE, 0xEE, 0xEE}}, {'a', {0x00, 0x7C, 0xFE, 0xEE, 0xFE, 0xEE, 0xEE, 0xEE}},
    {'0', {0x7C, 0xFE, 0xEE, 0xEE, 0xEE, 0xFE, 0xFE, 0x7C}}, {'1', {0x38, 0x78, 0xF8, 0x38, 0x38, 0xFE, 0xFE, 0xFE}},
    {'!', {0x38, 0x38, 0x38, 0x38, 0x38, 0x00, 0x38, 0x38}}, {':', {0x00, 0x00, 0x1C, 0x1C, 0x00, 0x1C, 0x1C, 0x1C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x38, 0x38}}, {'-', {0x00, 0x00, 0x00, 0x00, 0x7C, 0x7C, 0x00, 0x00}},
    {'%', {0x62, 0xE6, 0xCC, 0x18, 0x30, 0x66, 0xCE, 0x8C}}, {127, {0x00, 0x10, 0x38, 0x7C, 0xFE, 0xFE, 0xFE, 0xFE}},
};

TEST(font, FixedRowsAndStyle)
{
    for (const GlyphCase &g : fixedGlyphs)
        for (int r = 0; r < 8; r++)
            EXPECT_EQ(font8x8[g.code * 8 + r], g.rows[r]) << "code " << g.code << " row " << r;
    for (int c = 0; c <= 32; c++)
        for (int r = 0; r < 8; r++)
            EXPECT_EQ(font8x8[c * 8 + r], 0) << "code " << c << " must be blank";
    for (int c = 33; c < 128; c++) {
        int set = 0;
        for (int r = 0; r < 8; r++) {
            set += font8x8[c * 8 + r] != 0;
            // Column 7 is the gap to the next character; '*' and '+' may use it and so touch their
            // neighbour.
            if (c != '*' && c != '+') {
                EXPECT_EQ(font8x8[c * 8 + r] & 1, 0) << "column 7 of code " << c;
            }
        }
        EXPECT_GT(set, 0) << "code " << c << " has no pixels";
    }
    // Lower-case letters: a blank top row, and their capital's rows below it
    // where the capital is only shortened.
    for (int c = 'a'; c <= 'z'; c++) {
        EXPECT_EQ(font8x8[c * 8], 0) << (char)c;
        EXPECT_NE(font8x8[c * 8 + 7], 0) << (char)c;
    }
    for (int c = 'A'; c <= 'Z'; c++) {
        EXPECT_NE(font8x8[c * 8], 0) << (char)c;
        EXPECT_NE(font8x8[c * 8 + 7], 0) << (char)c;
    }
}

// Draws one string over MARK and counts the pixels it wrote.
int drawnPixels(int x, int y, const char *text)
{
    fillBuffer(MARK);
    textColour = 0xFFFFFF;
    drawText(x, y, text);
    int n = 0;
    for (int i = 0; i < BUFFER_PIXELS; i++)
        n += frameBuffer.pixels[i] != MARK;
    return n;
}

int glyphPixels(int code, int cols, int rows, int firstRow = 0)
{
    int n = 0;
    // Counts a block from the glyph's left edge. What remains after a cut on the left is got by
    // subtraction: all 8 columns minus the first 4 leaves the right half.
    for (int r = firstRow; r < firstRow + rows; r++)
        for (int c = 0; c < cols; c++)
            n += (font8x8[code * 8 + r] >> (7 - c)) & 1;
    return n;
}

TEST_F(blit, TextClipsPixelByPixel)
{
    // 'A' keeps columns 0 to 3 at 636 to 639, and 'B' would start at 644, past the edge.
    EXPECT_EQ(drawnPixels(636, 0, "AB"), glyphPixels('A', 4, 8));
    for (int y = 0; y < 8; y++)
        for (int x = 636; x < 640; x++)
            EXPECT_EQ(pixelAt(x, y) != MARK, ((font8x8['A' * 8 + y] >> (7 - (x - 636))) & 1) != 0);
    // Rows 508 to 511 take the upper four rows of the glyph; text may enter the panel, unlike
    // sprites.
    EXPECT_EQ(drawnPixels(0, 508, "A"), glyphPixels('A', 8, 4));
    EXPECT_EQ(drawnPixels(-4, 100, "A"), glyphPixels('A', 8, 8) - glyphPixels('A', 4, 8));
    EXPECT_EQ(drawnPixels(10, -6, "A"), glyphPixels('A', 8, 2, 6));
    EXPECT_EQ(drawnPixels(-8, 0, "A"), 0);
    // The first 'A' covers -9 to -2 and is lost; the second starts at -1 and loses its column 0.
    EXPECT_EQ(drawnPixels(-9, 0, "AA"), glyphPixels('A', 8, 8) - glyphPixels('A', 1, 8));
    EXPECT_EQ(drawnPixels(640, 0, "A"), 0);
    EXPECT_EQ(drawnPixels(0, 512, "A"), 0);
    EXPECT_EQ(drawnPixels(0, -8, "A"), 0);
    EXPECT_EQ(drawnPixels(-100000, 100, "A"), 0);
}

TEST_F(blit, BlankCodesAdvanceEightPixels)
{
    // The literals are split because a hex escape takes every hex digit that follows: \x01A would
    // be the single character 0x1A.
    const char *strings[] = {" A",
                             "\x01"
                             "A",
                             "\x1F"
                             "A",
                             "\x80"
                             "A",
                             "\xFF"
                             "A"};
    for (const char *s : strings) {
        EXPECT_EQ(drawnPixels(100, 100, s), glyphPixels('A', 8, 8)) << (int)(unsigned char)s[0];
        // The A sits one cell to the right.
        for (int r = 0; r < 8; r++)
            for (int c = 0; c < 8; c++)
                EXPECT_EQ(pixelAt(108 + c, 100 + r) != MARK, ((font8x8['A' * 8 + r] >> (7 - c)) & 1) != 0);
    }
    EXPECT_EQ(drawnPixels(100, 100, ""), 0);
    EXPECT_EQ(drawnPixels(100, 100, "\x80\x90\xA0\xC0\xFE"), 0);
}

TEST_F(blit, ShadowedTextVariants)
{
    struct {
        // The lambdas below capture nothing, so they convert to this plain pointer type while
        // fixing the player number.
        void (*draw)(int, int, const char *);
        uint32_t colour;
    } variants[] = {
        {drawTextWhite, 0xFFFFFF},
        {drawTextRed, 0xFF0000},
        {[](int x, int y, const char *t) { drawTextPlayer(x, y, t, 0); }, 0xC0C000},
        {[](int x, int y, const char *t) { drawTextPlayer(x, y, t, 1); }, 0x4040E0},
        {[](int x, int y, const char *t) { drawTextPlayer(x, y, t, 2); }, 0xC00000},
        {[](int x, int y, const char *t) { drawTextPlayer(x, y, t, 3); }, 0xC000C0},
        {[](int x, int y, const char *t) { drawTextPlayer(x, y, t, 4); }, 0x00C000},
    };
    for (const auto &v : variants) {
        fillBuffer(MARK);
        v.draw(10, 10, "A");
        for (int y = 0; y < 20; y++) {
            for (int x = 0; x < 20; x++) {
                const bool front =
                    x >= 10 && x < 18 && y >= 10 && y < 18 && ((font8x8['A' * 8 + y - 10] >> (7 - (x - 10))) & 1);
                const bool shadow =
                    x >= 11 && x < 19 && y >= 11 && y < 19 && ((font8x8['A' * 8 + y - 11] >> (7 - (x - 11))) & 1);
                // The text is drawn over its shadow, so where both have a pixel the front colour
                // wins.
                const uint32_t expected = front ? v.colour : shadow ? 0x000000 : MARK;
                EXPECT_EQ(pixelAt(x, y), expected) << "(" << x << ", " << y << ")";
            }
        }
        EXPECT_EQ(textColour, v.colour);
    }
    // "A" has pixels in columns 0..6 and all eight rows, so its shadow
    // reaches (17, 18) and no further.
    fillBuffer(MARK);
    drawTextWhite(10, 10, "A");
    EXPECT_EQ(pixelAt(17, 18), 0x000000u);
    EXPECT_EQ(pixelAt(18, 18), MARK);
    fillBuffer(MARK);
    drawTextBlack(10, 10, "A");
    // The black variant has no shadow and no shift: (10, 10) is the empty column 0 of the top row
    // 0x7C, (11, 10) is its first lit column, and (17, 18), where a shadow would end, stays MARK.
    EXPECT_EQ(pixelAt(10, 10), MARK);
    EXPECT_EQ(pixelAt(11, 10), 0x000000u);
    EXPECT_EQ(pixelAt(17, 18), MARK);
}

// The shadowed variants must equal the plain two passes (black string one
// pixel down and right, then the coloured one) everywhere, also where
// glyphs touch column 7, where codes are blank or past the font, and at
// every edge of the buffer.
TEST_F(blit, ShadowedTextEqualsTwoPasses)
{
    // 96 codes from 32 to 127 plus the terminator. At 8 pixels each the string is 768 wide, so
    // even from x = 0 it runs over the right edge.
    static char every[97];
    for (int c = 32; c < 128; c++)
        every[c - 32] = (char)c;
    every[96] = 0;
    const char *strings[] = {"A", "*+*+", "++",  "Level: 100", "HELP - PRESS 'H' TO DISABLE", "\x01\x80*\xFF+",
                             "",  every,  "%%%", "Mass:"};
    // Neighbouring positions bracket the shadow's clipping: a character at x = 631 has its shadow
    // in 632 to 639, and at 632 the shadow's column 7 is lost; from y = 503 the shadow ends in row
    // 511, and from 504 its last row is cut.
    const int positions[][2] = {{0, 0},   {10, 10}, {631, 100}, {632, 100}, {200, 503}, {200, 504},
                                {-1, 50}, {50, -1}, {-7, -7},   {639, 511}, {300, 460}, {0, 462}};
    static Snapshot reference;
    for (const char *text : strings) {
        for (const auto &p : positions) {
            for (int variant = 0; variant < 3; variant++) {
                // 0x4040E0 has to be the colour of player 1, which the third variant draws.
                const uint32_t colour = variant == 0 ? 0xFFFFFF : variant == 1 ? 0xFF0000 : 0x4040E0;
                fillBuffer(MARK);
                textColour = 0;
                drawText(p[0] + 1, p[1] + 1, text);
                textColour = colour;
                drawText(p[0], p[1], text);
                reference.take();
                fillBuffer(MARK);
                if (variant == 0)
                    drawTextWhite(p[0], p[1], text);
                else if (variant == 1)
                    drawTextRed(p[0], p[1], text);
                else
                    drawTextPlayer(p[0], p[1], text, 1);
                int x = -1, y = -1;
                EXPECT_EQ(countDifferences(reference, &x, &y), 0)
                    << "\"" << text << "\" at (" << p[0] << ", " << p[1] << ") first (" << x << ", " << y << ")";
                EXPECT_EQ(textColour, colour);
            }
        }
    }
}

}  // namespace
