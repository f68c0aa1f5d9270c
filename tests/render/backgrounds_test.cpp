// The stars and waves pictures with their draw order, the plain colours by
// mode and level, the status panel frame and the logo conversion.
#include "render_fixture.h"
#include "services/game_state.h"

#include <cmath>

namespace {

// Compares the background painters with expectations worked out in the tests: colour tables for
// the plain fills and, for the two pictures, a replay of the same random draws from the same seed.
// Where a test first fills the buffer with 0x123456, a pixel still holding that value was not
// painted. The field ends at row 459, the panel line is row 460 and the status bar starts at row
// 462. The replays depend on the exact number and order of gameRandom calls in
// generateBackgrounds, so a change to either shows up here.
class backgrounds : public RenderTest
{
};

struct PlainCase {
    int mode;
    int coop;
    int level;
    uint32_t colour;
};

// The menu colour ignores game mode and level, and gameMode 0 gives 0x660000 at each level tried;
// with gameMode 1 the level picks the colour.
const PlainCase plainCases[] = {
    {MODE_MENU, 1, 0, 0x000066},  {MODE_MENU, 1, 99, 0x000066}, {MODE_MENU, 0, 7, 0x000066},
    {MODE_GAME, 1, 0, 0x884444},  {MODE_GAME, 1, 5, 0x006600},  {MODE_GAME, 1, 98, 0x884400},
    {MODE_GAME, 1, 3, 0x666600},  {MODE_GAME, 1, 99, 0x660066}, {MODE_GAME, 0, 0, 0x660000},
    {MODE_GAME, 0, 99, 0x660000}, {MODE_GAME, 0, 42, 0x660000},
};

TEST_F(backgrounds, PlainColourByModeAndLevel)
{
    background = 0;
    for (const PlainCase &c : plainCases) {
        appMode = c.mode;
        gameMode = c.coop;
        level = c.level;
        fillBuffer(0x123456);
        fillPlayfield();
        for (int y = 0; y < FIELD_HEIGHT; y += 17)
            for (int x = 0; x < SCREEN_WIDTH; x += 13)
                ASSERT_EQ(pixelAt(x, y), c.colour) << "mode " << c.mode << " level " << c.level;
        // The sampled columns are multiples of 13 and stop at 637, so the last column is checked
        // here.
        EXPECT_EQ(pixelAt(639, 459), c.colour);
        EXPECT_EQ(pixelAt(0, 460), 0x123456u);  // the panel line is not the field's
    }
}

TEST_F(backgrounds, StatusBarAreaRepaintedPanelLeftAlone)
{
    fillBuffer(0x123456);
    // The buffer is filled once, before the loop, so row 461 and column 589 must survive all four
    // fills.
    for (int b = 0; b < 4; b++) {
        background = b;
        fillPlayfield();
        EXPECT_EQ(pixelAt(0, 462), 0x666666u);
        EXPECT_EQ(pixelAt(588, 462), 0x666666u);
        EXPECT_EQ(pixelAt(588, 511), 0x666666u);
        EXPECT_EQ(pixelAt(589, 462), 0x123456u);
        EXPECT_EQ(pixelAt(0, 461), 0x123456u);
    }
}

TEST_F(backgrounds, UnknownBackgroundKeepsTheField)
{
    fillBuffer(0x123456);
    background = 3;
    fillPlayfield();
    EXPECT_EQ(pixelAt(0, 0), 0x123456u);
    EXPECT_EQ(pixelAt(639, 459), 0x123456u);
    fillStoryPlayfield();
    EXPECT_EQ(pixelAt(320, 230), 0x123456u);
}

TEST_F(backgrounds, StoryFillIsTealAndLeavesThePanel)
{
    fillBuffer(0x123456);
    for (int coopMode = 0; coopMode < 2; coopMode++) {
        gameMode = coopMode;
        background = 0;
        fillStoryPlayfield();
        EXPECT_EQ(pixelAt(0, 0), 0x006666u);
        EXPECT_EQ(pixelAt(639, 459), 0x006666u);
        EXPECT_EQ(pixelAt(0, 462), 0x123456u);
        EXPECT_EQ(pixelAt(0, 460), 0x123456u);
    }
}

TEST_F(backgrounds, PicturesAreCopiedWhole)
{
    seedRandom(7);
    generateBackgrounds();
    for (int b = 1; b <= 2; b++) {
        background = b;
        fillPlayfield();
        // One picture is 640 * 460 * 4 = 1,177,600 bytes, too much for many stacks, hence static.
        static uint32_t picture[640 * 460];
        for (int i = 0; i < 640 * 460; i++)
            picture[i] = b == 1 ? starsPicture[i] : wavesPixel(i);
        // The field is the start of the buffer, so comparing from pixel 0 covers rows 0 to 459 and
        // nothing below.
        EXPECT_EQ(std::memcmp(frameBuffer.pixels, picture, sizeof picture), 0) << b;
        fillStoryPlayfield();
        EXPECT_EQ(std::memcmp(frameBuffer.pixels, picture, sizeof picture), 0) << b;
    }
}

TEST_F(backgrounds, StarsFollowTheDrawOrder)
{
    const unsigned int seed = 12345;
    seedRandom(seed);
    generateBackgrounds();
    // Replay the five draws of every star; the last writer of each pixel wins.
    static uint32_t expected[640 * 460];
    std::memset(expected, 0, sizeof expected);
    seedRandom(seed);
    for (int i = 0; i < STAR_COUNT; i++) {
        // Each draw is a statement of its own because the order matters, and C++ does not fix the
        // order of calls among the operands of one expression.
        const int x = gameRandom() % 640;
        const int y = gameRandom() % 460;
        const int r = gameRandom() % 255;
        const int g = gameRandom() % 255;
        const int b = gameRandom() % 255;
        expected[y * 640 + x] = (uint32_t)(r << 16 | g << 8 | b);
    }
    EXPECT_EQ(std::memcmp(expected, starsPicture, sizeof expected), 0);
    int lit = 0;
    for (int i = 0; i < 640 * 460; i++) {
        const uint32_t p = starsPicture[i];
        if (p) {
            lit++;
            EXPECT_LE(p >> 16, 254u);
            EXPECT_LE(p >> 8 & 0xFF, 254u);
            EXPECT_LE(p & 0xFF, 254u);
        }
    }
    // Stars that share a pixel, or draw black, make the lit count fall below STAR_COUNT; fewer
    // than 20 such losses are accepted.
    EXPECT_LE(lit, STAR_COUNT);
    EXPECT_GT(lit, STAR_COUNT - 20);
}

// The waves computed the slow, obvious way, pixel by pixel.
uint32_t referenceWave(int x, int y, const int *cx, const int *cy, const int *w)
{
    double s = 0;
    double c[3];
    for (int k = 0; k < 3; k++) {
        const double d = std::sqrt((double)((x - cx[k]) * (x - cx[k]) + (y - cy[k]) * (y - cy[k])));
        c[k] = std::cos(d / w[k]);
    }
    s = 128.0 * c[0] + 128.0 * c[1] + 128.0 * c[2] + 384.0;
    // The sum runs from 0 to 768. Three cosines of 0 give 384 / 3 = 128, or 0x800080; three of 1
    // give 768 / 3 = 256, which the remainder wraps to 0, the same black as the low end.
    const int v = ((int)s / 3) % 256;
    return (uint32_t)(v * 65536 + v);
}

TEST_F(backgrounds, WavesFollowTheDrawOrderAfterTheStars)
{
    const unsigned int seeds[] = {1, 99, 2024, 0xDEADBEEF};
    for (unsigned int seed : seeds) {
        seedRandom(seed);
        generateBackgrounds();
        const unsigned int after = randomState;
        seedRandom(seed);
        // Skips the five draws of each star, after which the generator stands where the waves
        // begin.
        for (int i = 0; i < STAR_COUNT * 5; i++)
            gameRandom();
        int cx[3], cy[3], w[3];
        for (int k = 0; k < 3; k++) {
            cx[k] = gameRandom() % 640;
            cy[k] = gameRandom() % 460;
            // The divisor grows with k: 25 to 54, 35 to 64 and 45 to 74. It does not reach 0, so
            // the division in referenceWave is defined.
            w[k] = gameRandom() % 30 + 25 + 10 * k;
        }
        EXPECT_EQ(randomState, after) << "the waves draw nine values, no more";
        int wrong = 0;
        for (int y = 0; y < 460; y++)
            for (int x = 0; x < 640; x++)
                if (wavesPixel(y * 640 + x) != referenceWave(x, y, cx, cy, w))
                    wrong++;
        EXPECT_EQ(wrong, 0) << "seed " << seed;
        EXPECT_EQ(wavesPixel(0) & 0x00FF00u, 0u);
    }
}

TEST_F(backgrounds, StatusPanelFrame)
{
    fillBuffer(0x123456);
    fillPlayfield();
    drawStatusPanel();
    // Row 462 is grey at column 588 because fillPlayfield painted the status bar. Columns 598 and
    // 631 are the neighbours of the logo, which covers columns 599 to 630 and rows 471 to 502.
    struct {
        int x, y;
        uint32_t colour;
    } cases[] = {
        {0, 460, 0xFFFFFF},   {639, 460, 0xFFFFFF}, {0, 461, 0x000000},   {588, 461, 0x000000}, {589, 461, 0xFFFFFF},
        {590, 461, 0x000000}, {639, 461, 0x000000}, {588, 462, 0x666666}, {589, 462, 0xFFFFFF}, {590, 462, 0x000000},
        {589, 511, 0xFFFFFF}, {639, 511, 0x000000}, {598, 471, 0x000000}, {631, 502, 0x000000}, {639, 462, 0x000000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pixelAt(c.x, c.y), c.colour) << "(" << c.x << ", " << c.y << ")";
    // The logo area shows the converted art exactly, black where it is blank.
    for (int r = 0; r < 32; r++)
        for (int c = 0; c < 32; c++)
            ASSERT_EQ(pixelAt(599 + c, 471 + r), palette[(unsigned char)logoArt[r][c]]) << r << "," << c;
}

TEST_F(backgrounds, LogoConversionTableAndIdempotence)
{
    static char saved[32][33];
    // logoArt is a global that other tests read, so row 0 is borrowed here and the saved art goes
    // back at the end.
    std::memcpy(saved, logoArt, sizeof saved);
    const char *row = " .+-ABCGRWYZz*";
    const int expected[] = {0, 0, 24, 17, 17, 16, 14, 15, 3, 1, 13, 'Z', 'z', '*'};
    std::memset(logoArt[0], ' ', 32);
    std::memcpy(logoArt[0], row, std::strlen(row));
    logoArt[0][32] = 0;
    convertLogoArt();
    for (size_t i = 0; i < std::strlen(row); i++)
        EXPECT_EQ(logoArt[0][i], expected[i]) << "'" << row[i] << "'";
    EXPECT_EQ(logoArt[0][32], 0);
    char once[33];
    std::memcpy(once, logoArt[0], 33);
    // The codes produced lie between 0 and 24, below the space at 32, so a second pass finds
    // nothing to convert in them; Z, z and * pass through both times.
    convertLogoArt();
    EXPECT_EQ(std::memcmp(once, logoArt[0], 33), 0);
    std::memcpy(logoArt, saved, sizeof saved);
}

TEST_F(backgrounds, LogoArtUsesOnlyItsAlphabet)
{
    // After conversion every cell is a palette index of the logo's colours.
    const int allowed[] = {0, 1, 3, 13, 14, 15, 16, 17, 24};
    for (int r = 0; r < 32; r++) {
        for (int c = 0; c < 32; c++) {
            bool ok = false;
            for (int a : allowed)
                ok = ok || logoArt[r][c] == a;
            EXPECT_TRUE(ok) << "row " << r << " column " << c << " holds " << (int)logoArt[r][c];
        }
        EXPECT_EQ(logoArt[r][32], 0);
    }
}

}  // namespace
