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

// For every glyph row byte, all ones in the columns it sets: a row of text
// is then written as one masked store of eight pixels.
struct GlyphRowMasks {
    uint32_t masks[256][8];
};

constexpr GlyphRowMasks makeGlyphRowMasks()
{
    GlyphRowMasks m{};
    for (int bits = 0; bits < 256; bits++)
        for (int col = 0; col < 8; col++)
            m.masks[bits][col] = (bits & (0x80 >> col)) ? 0xFFFFFFFFu : 0u;
    return m;
}

constexpr GlyphRowMasks glyphRowMasks = makeGlyphRowMasks();

// One row of a sprite over the buffer. The sprite tables never alias the buffer,
// and blocks of eight with a fixed count become vector operations.
void blendRow(uint32_t *__restrict dst, const uint32_t *__restrict keep, const uint32_t *__restrict colour,
              int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        for (int k = 0; k < 8; k++)
            dst[i + k] = (dst[i + k] & keep[i + k]) | colour[i + k];
    for (; i < count; i++)
        dst[i] = (dst[i] & keep[i]) | colour[i];
}

// A row without transparent pixels inside its span.
void copyRow(uint32_t *__restrict dst, const uint32_t *__restrict colour, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        for (int k = 0; k < 8; k++)
            dst[i + k] = colour[i + k];
    for (; i < count; i++)
        dst[i] = colour[i];
}

// The clip is worked out once per sprite and once per row; inside a row the
// transparent key is a mask, so the loop has no branch and vectorises.
void blit(int table, int s, int x, int y)
{
    const BlitSprite &b = blitSprite(table, s);
    const int n = b.n;
    const int i0 = x < 0 ? -x : 0;
    const int i1 = x + n > SCREEN_WIDTH ? SCREEN_WIDTH - x : n;
    const int j0 = y < 0 ? -y : 0;
    const int j1 = y + n > FIELD_HEIGHT ? FIELD_HEIGHT - y : n;
    if (i0 >= i1 || j0 >= j1)
        return;
    for (int j = j0; j < j1; j++) {
        const int first = b.first[j] > i0 ? b.first[j] : i0;
        const int end = b.end[j] < i1 ? b.end[j] : i1;
        if (first >= end)
            continue;
        uint32_t *dst = frameBuffer.pixels + (y + j) * SCREEN_WIDTH + x + first;
        if (b.solid[j])
            copyRow(dst, b.colour + j * n + first, end - first);
        else
            blendRow(dst, b.keep + j * n + first, b.colour + j * n + first, end - first);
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

void drawEyeSprite(int x, int y, int s) { blit(TABLE_EYES, s, x, y); }
void drawLunaticSprite(int x, int y) { blit(TABLE_LUNATIC, 0, x, y); }
void drawBallSprite(int x, int y) { blit(TABLE_BALL, 0, x, y); }
void drawLetterSprite(int x, int y, int s) { blit(TABLE_LETTERS, s, x, y); }
void drawHoleSprite(int x, int y, int s) { blit(TABLE_HOLES, s, x, y); }
void drawShipSprite(int x, int y, int s) { blit(TABLE_SHIPS, s, x, y); }
void drawInspectorSprite(int x, int y) { blit(TABLE_INSPECTOR, 0, x, y); }
void drawBBallSprite(int x, int y) { blit(TABLE_BBALL, 0, x, y); }
void drawApplepolisherSprite(int x, int y) { blit(TABLE_APPLEPOLISHER, 0, x, y); }

void drawText(int x, int y, const char *text)
{
    const uint32_t colour = textColour;
    const int r0 = y < 0 ? -y : 0;
    const int r1 = y + 8 > SCREEN_HEIGHT ? SCREEN_HEIGHT - y : 8;
    if (r0 >= r1)
        return;
    for (const unsigned char *c = (const unsigned char *)text; *c; c++, x += 8) {
        // The font has 128 glyphs; higher codes only take up their place.
        if (*c >= 128 || x >= SCREEN_WIDTH || x + 8 <= 0)
            continue;
        const unsigned char *glyph = font8x8 + *c * 8;
        if (x >= 0 && x + 8 <= SCREEN_WIDTH) {
            for (int r = r0; r < r1; r++) {
                const unsigned int bits = glyph[r];
                if (!bits)
                    continue;
                uint32_t *__restrict dst = frameBuffer.pixels + (y + r) * SCREEN_WIDTH + x;
                const uint32_t *__restrict set = glyphRowMasks.masks[bits];
                for (int col = 0; col < 8; col++)
                    dst[col] = (dst[col] & ~set[col]) | (colour & set[col]);
            }
            continue;
        }
        // A glyph across the left or right edge: its outside columns are
        // masked off and the rest drawn pixel by pixel.
        unsigned int mask = 0xFF;
        if (x < 0)
            mask &= 0xFFu >> -x;
        if (x + 8 > SCREEN_WIDTH)
            mask &= (0xFFu << (x + 8 - SCREEN_WIDTH)) & 0xFF;
        for (int r = r0; r < r1; r++) {
            const unsigned int bits = glyph[r] & mask;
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
