// One composed frame of a fixed scene from a fixed seed, checked against a
// stored hash; also writes the font sheet, the logo and that frame as PNGs
// for looking at (into <build>/render-sheets/).
#include "render_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "tools/lib/png_writer.h"
#include "services/game_state.h"
#include "services/text.h"
#include "app/frame_loop.h"

namespace {

// To regenerate after a deliberate change to the picture: run
//   ORBELS_PRINT_GOLDEN=1 <build>/render_tests --gtest_filter='golden.*'
// look at <build>/render-sheets/golden_frame.png, and paste the printed value.
const uint64_t GOLDEN_FRAME_HASH = 0xde5693a4b4a39b21ull;

uint64_t fnv1a64(const uint32_t *pixels, int count)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (int i = 0; i < count; i++) {
        for (int b = 0; b < 4; b++) {
            h ^= (pixels[i] >> (8 * b)) & 0xFF;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

const char *sheetPath(const char *name)
{
    static char path[512];
    std::snprintf(path, sizeof path, "%s/render-sheets", ORBELS_BINARY_DIR);
    mkdir(path, 0755);
    std::snprintf(path, sizeof path, "%s/render-sheets/%s", ORBELS_BINARY_DIR, name);
    return path;
}

class golden : public RenderTest
{
};

}  // namespace

TEST_F(golden, ComposedFrame)
{
    seedRandom(1);
    generateBackgrounds();
    generateSprites();
    convertLogoArt();
    background = 2;
    appMode = MODE_GAME;
    gameMode = 1;
    level = 41;
    playerCount = 3;
    helpMode = 1;
    paused = true;
    fillPlayfield();
    drawStatusPanel();

    // Every type, both eye kinds, labels at and over the edges, spit lines,
    // an unknown letter, a creator, a dead slot and clipped sprites.
    GameObject *s = &place(0, OBJ_SHIP, 120.4f, 380.7f, 14);
    s->live = 3;
    s->lives = 3;
    s->score = 1250;
    s->angle = 2.7f;
    s->accel = 1.2f;
    s->mass = 4.0f;
    s = &place(1, OBJ_SHIP, 470.9f, 90.2f, 14);
    s->live = 1;
    s->lives = 1;
    s->score = 40;
    s->angle = -0.8f;
    s->accel = 0.7f;
    s->mass = 3.7f;
    s->thiefToolkit = 1;
    s = &place(2, OBJ_SHIP, 632.0f, 455.0f, 14);  // cut at the right and bottom
    s->live = 2;
    s->lives = 2;
    s->score = 999999;
    s->angle = 0.0f;
    s->accel = 2.4f;
    s->mass = 0.7f;
    place(3, OBJ_BALL, 200.5f, 200.5f, 8);
    place(4, OBJ_BALL, 3.5f, 100.0f, 8);
    place(5, OBJ_BALL, 600.0f, 240.0f, 8);  // label does not fit
    const char letters[] = {'A', 'M', 'T', 'G', 'S', 'Q'};
    for (int i = 0; i < 6; i++)
        place(6 + i, OBJ_LETTER, 60.0f + 70.0f * i, 30.0f, 8).letter = letters[i];
    place(12, OBJ_BLACKHOLE, 300.2f, 300.8f, 12);
    place(13, OBJ_MAGNETHOLE, 420.6f, 330.1f, 12);
    place(14, OBJ_BBALL, 80.3f, 250.9f, 16);
    place(15, OBJ_APPLEPOLISHER, 330.0f, 160.0f, 32);
    place(16, OBJ_INSPECTOR, 520.5f, 400.5f, 14);
    GameObject &lunatic = place(17, OBJ_LUNATIC, 250.7f, 420.2f, 5);
    lunatic.target = 3;
    place(18, OBJ_CREATOR, 150.0f, 150.0f, 0);
    place(19, OBJ_BALL, 500.0f, 200.0f, 8).live = 0;  // dead: not drawn
    place(20, OBJ_LUNATIC, 330.0f, 2.0f, 5);          // label above the field: none
    place(21, OBJ_BALL, 310.0f, 150.0f, 8);           // over the boss
    GameObject &spitter = place(22, OBJ_BBALL, 560.0f, 300.0f, 16);
    spitter.target = 0;

    renderFrame();
    writePng(sheetPath("golden_frame.png"), frameBuffer.pixels, SCREEN_WIDTH, SCREEN_HEIGHT);
    const uint64_t hash = fnv1a64(frameBuffer.pixels, BUFFER_PIXELS);
    if (std::getenv("ORBELS_PRINT_GOLDEN"))
        std::printf("golden frame hash: 0x%016llxull\n", (unsigned long long)hash);
    EXPECT_EQ(hash, GOLDEN_FRAME_HASH) << std::hex << "got 0x" << hash;
}

// The font, codes 32..127 in rows of 16, each glyph 6x enlarged in a 10x10
// cell (grey cell border, white pixels), and the logo 8x enlarged.
TEST_F(golden, FontSheetAndLogo)
{
    const int scale = 6, cell = 10 * scale, cols = 16, rows = 6;
    static uint32_t sheet[16 * 60 * 6 * 60];
    const int width = cols * cell, height = rows * cell;
    for (int i = 0; i < width * height; i++)
        sheet[i] = 0x202040;
    for (int code = 32; code < 128; code++) {
        const int cx = (code - 32) % cols * cell, cy = (code - 32) / cols * cell;
        for (int y = 0; y < 8 * scale + 2 * scale; y++)
            for (int x = 0; x < 8 * scale + 2 * scale; x++) {
                const int gx = x / scale - 1, gy = y / scale - 1;
                uint32_t c = 0x000000;
                if (gx < 0 || gy < 0 || gx > 7 || gy > 7)
                    c = 0x202040;
                else if (font8x8[code * 8 + gy] & (0x80 >> gx))
                    c = 0xFFFFFF;
                else if (gx == 7)
                    c = 0x181818;  // column 7 stays clear but for * and +
                sheet[(cy + y) * width + cx + x] = c;
            }
    }
    EXPECT_TRUE(writePng(sheetPath("font_sheet.png"), sheet, width, height));

    static uint32_t logo[32 * 8 * 32 * 8];
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++)
            logo[y * 256 + x] = palette[(unsigned char)logoArt[y / 8][x / 8]];
    EXPECT_TRUE(writePng(sheetPath("logo.png"), logo, 256, 256));
}
