// The nine sprite blitters, clipped to the play field, and the 8x8 font with
// drawText and its four coloured variants, clipped to the whole buffer. Used
// by the frame composition, the banners, the story screens and the menu.
#include "render/blit.h"

#include "render/framebuffer.h"
#include "render/sprites.h"

const unsigned char font8x8[128 * 8] = {
#include "font8x8.inc"
};

uint32_t textColour;

namespace {

// The clip rectangle is worked out once, so the inner loop only tests for
// the transparent key. Rows run outermost so the buffer is written in order;
// the sprite (column-major, at most 16 KB) stays in cache either way.
void blit(const uint32_t *sprite, int n, int x, int y)
{
    const int i0 = x < 0 ? -x : 0;
    const int i1 = x + n > SCREEN_WIDTH ? SCREEN_WIDTH - x : n;
    const int j0 = y < 0 ? -y : 0;
    const int j1 = y + n > FIELD_HEIGHT ? FIELD_HEIGHT - y : n;
    if (i0 >= i1 || j0 >= j1)
        return;
    for (int j = j0; j < j1; j++) {
        uint32_t *row = frameBuffer.pixels + (y + j) * SCREEN_WIDTH;
        const uint32_t *column = sprite + j;
        for (int i = i0; i < i1; i++) {
            const uint32_t pixel = column[i * n];
            if (pixel != TRANSPARENT_PIXEL)
                row[x + i] = pixel;
        }
    }
}

void drawShadowed(int x, int y, const char *text, uint32_t colour)
{
    textColour = palette[0];
    drawText(x + 1, y + 1, text);
    textColour = colour;
    drawText(x, y, text);
}

} // namespace

void drawEyeSprite(int x, int y, int s) { blit(eyeSprites + s * 100, 10, x, y); }
void drawLunaticSprite(int x, int y) { blit(lunaticSprite, 10, x, y); }
void drawBallSprite(int x, int y) { blit(ballSprite, 16, x, y); }
void drawLetterSprite(int x, int y, int s) { blit(letterSprites + s * 256, 16, x, y); }
void drawHoleSprite(int x, int y, int s) { blit(holeSprites + s * 576, 24, x, y); }
void drawShipSprite(int x, int y, int s) { blit(shipSprites + s * 784, 28, x, y); }
void drawInspectorSprite(int x, int y) { blit(inspectorSprite, 28, x, y); }
void drawBBallSprite(int x, int y) { blit(bballSprite, 32, x, y); }
void drawApplepolisherSprite(int x, int y) { blit(applepolisherSprite, 64, x, y); }

void drawText(int x, int y, const char *text)
{
    const uint32_t colour = textColour;
    const int r0 = y < 0 ? -y : 0;
    const int r1 = y + 8 > SCREEN_HEIGHT ? SCREEN_HEIGHT - y : 8;
    for (const unsigned char *c = (const unsigned char *)text; *c; c++, x += 8) {
        // The font has 128 glyphs; higher codes only take up their place.
        if (*c >= 128 || r0 >= r1 || x >= SCREEN_WIDTH || x + 8 <= 0)
            continue;
        const unsigned char *glyph = font8x8 + *c * 8;
        // Bits of columns outside the buffer are masked off once per glyph.
        unsigned int mask = 0xFF;
        if (x < 0)
            mask &= 0xFFu >> -x;
        if (x + 8 > SCREEN_WIDTH)
            mask &= (0xFFu << (x + 8 - SCREEN_WIDTH)) & 0xFF;
        for (int r = r0; r < r1; r++) {
            const unsigned int bits = glyph[r] & mask;
            if (!bits)
                continue;
            uint32_t *row = frameBuffer.pixels + (y + r) * SCREEN_WIDTH;
            for (int col = 0; col < 8; col++)
                if (bits & (0x80u >> col))
                    row[x + col] = colour;
        }
    }
}

void drawTextWhite(int x, int y, const char *text) { drawShadowed(x, y, text, palette[1]); }
void drawTextRed(int x, int y, const char *text) { drawShadowed(x, y, text, palette[3]); }
void drawTextPlayer(int x, int y, const char *text, int p) { drawShadowed(x, y, text, palette[playerColourIndex[p]]); }

void drawTextBlack(int x, int y, const char *text)
{
    textColour = palette[0];
    drawText(x, y, text);
}
