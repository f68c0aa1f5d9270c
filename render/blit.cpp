// The nine sprite blitters, clipped to the play field, and the 8x8 font with
// drawText and its four coloured variants, clipped to the whole buffer. Used
// by the frame composition, the banners, the story screens and the menu.
#include "render/blit.h"

#include <cstring>

#include "render/framebuffer.h"
#include "render/sprites.h"

// A constant expression, so that the tables made from it at compile time see
// the same bytes; the declaration in the header keeps it visible outside.
constexpr unsigned char font8x8[128 * 8] = {
#include "font8x8.inc"
};

uint32_t textColour;

namespace {

// Four pixels of a sprite row over the buffer: a transparent pixel keeps the
// buffer (keep all ones, colour 0), an opaque one replaces it (keep 0).
// Drawing the same four twice leaves what drawing them once does.
inline void blend4(uint32_t *__restrict dst, const uint32_t *__restrict keep, const uint32_t *__restrict colour)
{
    for (int k = 0; k < 4; k++)
        dst[k] = (dst[k] & keep[k]) | colour[k];
}

inline void copy4(uint32_t *__restrict dst, const uint32_t *__restrict colour)
{
    for (int k = 0; k < 4; k++)
        dst[k] = colour[k];
}

// Two fours rather than a loop of eight, which would become a call of memmove.
inline void copy8(uint32_t *__restrict dst, const uint32_t *__restrict colour)
{
    copy4(dst, colour);
    copy4(dst + 4, colour + 4);
}

// count opaque pixels in a row: in eights, the last eight (or four) moved
// back to end with the row; the stores overlap but write the same values.
// The eights are dispatched, not looped over: a copy loop is turned into a
// call of memmove, whose start-up costs more than a sprite row.
inline void copySpan(uint32_t *dst, const uint32_t *colour, int count)
{
    if (count >= 8) {
        for (; count > 64; count -= 8, dst += 8, colour += 8)
            copy8(dst, colour);
        switch ((count - 1) >> 3) {
        case 7: copy8(dst + 48, colour + 48); [[fallthrough]];
        case 6: copy8(dst + 40, colour + 40); [[fallthrough]];
        case 5: copy8(dst + 32, colour + 32); [[fallthrough]];
        case 4: copy8(dst + 24, colour + 24); [[fallthrough]];
        case 3: copy8(dst + 16, colour + 16); [[fallthrough]];
        case 2: copy8(dst + 8, colour + 8); [[fallthrough]];
        case 1: copy8(dst, colour); [[fallthrough]];
        default: break;
        }
        copy8(dst + count - 8, colour + count - 8);
    } else if (count >= 4) {
        copy4(dst, colour);
        copy4(dst + count - 4, colour + count - 4);
    } else {
        for (int i = 0; i < count; i++)
            dst[i] = colour[i];
    }
}

// count pixels of a row with transparent ones among them, widened to whole
// fours by up to `before` pixels to the left and `after` to the right: those
// lie inside the sprite and the clip and are transparent, so drawing them
// changes nothing. Blending fours that overlap would read pixels just
// stored, which stalls, hence the widening.
inline void blendSpan(uint32_t *dst, const uint32_t *keep, const uint32_t *colour, int count, int before,
                      int after)
{
    const int width = (count + 3) & ~3;
    const int shift = width - count <= after ? 0 : width - count - after;
    if (shift > before) {
        for (int i = 0; i < count; i++)
            dst[i] = (dst[i] & keep[i]) | colour[i];
        return;
    }
    dst -= shift;
    keep -= shift;
    colour -= shift;
    for (int i = 0; i < width; i += 4)
        blend4(dst + i, keep + i, colour + i);
}

// A sprite wholly inside the field, the common case: each row's opaque
// span straight from the tables, with no clip to apply.
void blitInside(const BlitSprite &b, int x, int y)
{
    const int n = b.n;
    uint32_t *row = frameBuffer.pixels + y * SCREEN_WIDTH + x;
    const uint32_t *colour = b.colour;
    const uint32_t *keep = b.keep;
    for (int j = 0; j < n; j++, row += SCREEN_WIDTH, colour += n, keep += n) {
        const int first = b.first[j];
        const int end = b.end[j];
        if (b.solid[j])
            copySpan(row + first, colour + first, end - first);
        else if (first < end)
            blendSpan(row + first, keep + first, colour + first, end - first, first, n - end);
    }
}

// The clip is worked out once per sprite and once per row; inside a row the
// transparent key is a mask, so the loop has no branch and vectorises.
void blit(int table, int s, int x, int y)
{
    const BlitSprite &b = blitSprite(table, s);
    const int n = b.n;
    if (x >= 0 && y >= 0 && x <= SCREEN_WIDTH - n && y <= FIELD_HEIGHT - n) {
        blitInside(b, x, y);
        return;
    }
    const int i0 = x < 0 ? -x : 0;
    const int i1 = x + n > SCREEN_WIDTH ? SCREEN_WIDTH - x : n;
    const int j0 = y < 0 ? -y : 0;
    const int j1 = y + n > FIELD_HEIGHT ? FIELD_HEIGHT - y : n;
    if (i0 >= i1 || j0 >= j1)
        return;
    int at = (y + j0) * SCREEN_WIDTH + x;
    const uint32_t *colour = b.colour + j0 * n;
    const uint32_t *keep = b.keep + j0 * n;
    for (int j = j0; j < j1; j++, at += SCREEN_WIDTH, colour += n, keep += n) {
        const int first = b.first[j] > i0 ? b.first[j] : i0;
        const int end = b.end[j] < i1 ? b.end[j] : i1;
        if (first >= end)
            continue;
        uint32_t *dst = frameBuffer.pixels + at + first;
        if (b.solid[j])
            copySpan(dst, colour + first, end - first);
        else
            blendSpan(dst, keep + first, colour + first, end - first, first - i0, i1 - end);
    }
}

// Every glyph as whole-pixel masks over the 8 by 9 box it covers with its
// shadow, row-major: front is all ones where the glyph sets a pixel, box
// where the glyph or its shadow one pixel down and right does (the shadow
// of column 7 falls into the next cell, see drawShadowedInside). Glyph 128
// is blank; every code from 128 up draws it.
const int BLANK_GLYPH = 128;

struct GlyphMasks {
    uint32_t front[129][9 * 8];
    uint32_t box[129][9 * 8];
    bool blank[129];
    bool lastColumn[129]; // the glyph sets a pixel in column 7
};

constexpr GlyphMasks makeGlyphMasks()
{
    GlyphMasks m{};
    for (int c = 0; c < 128; c++) {
        m.blank[c] = true;
        for (int r = 0; r < 8; r++) {
            const unsigned int bits = font8x8[c * 8 + r];
            const unsigned int above = r > 0 ? font8x8[c * 8 + r - 1] : 0;
            m.lastColumn[c] = m.lastColumn[c] || (bits & 1);
            m.blank[c] = m.blank[c] && bits == 0;
            for (int col = 0; col < 8; col++) {
                const bool front = bits & (0x80u >> col);
                const bool shadow = col > 0 && (above & (0x80u >> (col - 1)));
                m.front[c][r * 8 + col] = front ? 0xFFFFFFFFu : 0u;
                m.box[c][r * 8 + col] = front || shadow ? 0xFFFFFFFFu : 0u;
            }
        }
        const unsigned int last = font8x8[c * 8 + 7];
        for (int col = 1; col < 8; col++)
            m.box[c][64 + col] = (last & (0x80u >> (col - 1))) ? 0xFFFFFFFFu : 0u;
    }
    m.blank[BLANK_GLYPH] = true;
    return m;
}

constexpr GlyphMasks glyphMasks = makeGlyphMasks();

inline int glyphOf(unsigned char c)
{
    return c < 128 ? c : BLANK_GLYPH;
}

// Four pixels of a glyph row: the text colour where front is set, the
// buffer elsewhere; with box wider than front, 0 (black) on the difference.
inline void glyph4(uint32_t *__restrict dst, const uint32_t *__restrict front, const uint32_t *__restrict box,
                   uint32_t colour)
{
    for (int k = 0; k < 4; k++)
        dst[k] = (dst[k] & ~box[k]) | (colour & front[k]);
}

// The same with any shadow colour.
inline void shadowedGlyph4(uint32_t *__restrict dst, const uint32_t *__restrict front,
                           const uint32_t *__restrict box, uint32_t colour, uint32_t shadow)
{
    for (int k = 0; k < 4; k++)
        dst[k] = (dst[k] & ~box[k]) | (colour & front[k]) | (shadow & box[k] & ~front[k]);
}

// One glyph whose 8 by 8 cell lies inside the buffer.
inline void drawGlyph(uint32_t *cell, int g, uint32_t colour)
{
    const uint32_t *front = glyphMasks.front[g];
    for (int r = 0; r < 8; r++, cell += SCREEN_WIDTH, front += 8) {
        glyph4(cell, front, front, colour);
        glyph4(cell + 4, front + 4, front + 4, colour);
    }
}

// A glyph and its own shadow over its 8 by 9 box: the text colour where the
// glyph is set, else the shadow where its shadow falls. A black shadow
// (colour 0) is just the pixels cleared.
template <bool BlackShadow>
inline void shadowedGlyphRow(uint32_t *row, const uint32_t *front, const uint32_t *box, uint32_t colour,
                             uint32_t shadow)
{
    if (BlackShadow) {
        glyph4(row, front, box, colour);
        glyph4(row + 4, front + 4, box + 4, colour);
    } else {
        shadowedGlyph4(row, front, box, colour, shadow);
        shadowedGlyph4(row + 4, front + 4, box + 4, colour, shadow);
    }
}

// Written out row by row: a loop of nine would spend a third of the work
// on counting.
template <bool BlackShadow>
inline void drawShadowedGlyph(uint32_t *cell, int g, uint32_t colour, uint32_t shadow)
{
    const uint32_t *f = glyphMasks.front[g];
    const uint32_t *b = glyphMasks.box[g];
    const int W = SCREEN_WIDTH;
    shadowedGlyphRow<BlackShadow>(cell, f, b, colour, shadow);
    shadowedGlyphRow<BlackShadow>(cell + W, f + 8, b + 8, colour, shadow);
    shadowedGlyphRow<BlackShadow>(cell + 2 * W, f + 16, b + 16, colour, shadow);
    shadowedGlyphRow<BlackShadow>(cell + 3 * W, f + 24, b + 24, colour, shadow);
    shadowedGlyphRow<BlackShadow>(cell + 4 * W, f + 32, b + 32, colour, shadow);
    shadowedGlyphRow<BlackShadow>(cell + 5 * W, f + 40, b + 40, colour, shadow);
    shadowedGlyphRow<BlackShadow>(cell + 6 * W, f + 48, b + 48, colour, shadow);
    shadowedGlyphRow<BlackShadow>(cell + 7 * W, f + 56, b + 56, colour, shadow);
    shadowedGlyphRow<BlackShadow>(cell + 8 * W, f + 64, b + 64, colour, shadow);
}

// Both passes of a shadowed string at once, for a string whose box of
// 8n + 1 by 9 pixels lies wholly inside the buffer. The passes overlap
// only where a shadow falls on text, and there the text pass wins; so per
// pixel: text colour where a glyph is set, else shadow where a glyph's
// shadow falls, else the buffer as it was. Each cell takes its own glyph and
// shadow; the shadow of a glyph's column 7 (only "*" and "+" have one) falls
// on column 0 of the next cell, under that cell's glyph.
template <bool BlackShadow>
void drawShadowedInside(int x, int y, const unsigned char *text, int n, uint32_t colour, uint32_t shadow)
{
    uint32_t *cell = frameBuffer.pixels + y * SCREEN_WIDTH + x;
    int left = BLANK_GLYPH;
    for (int k = 0; k <= n; k++, cell += 8) {
        const int g = k < n ? glyphOf(text[k]) : BLANK_GLYPH;
        if (!glyphMasks.blank[g])
            drawShadowedGlyph<BlackShadow>(cell, g, colour, shadow);
        if (glyphMasks.lastColumn[left]) {
            for (int r = 1; r < 9; r++)
                if ((font8x8[left * 8 + r - 1] & 1) && glyphMasks.front[g][r * 8] == 0)
                    cell[r * SCREEN_WIDTH] = shadow;
        }
        left = g;
    }
}

void drawShadowed(int x, int y, const char *text, uint32_t colour)
{
    const int n = (int)std::strlen(text);
    const uint32_t shadow = palette[0];
    if (x >= 0 && y >= 0 && y + 9 <= SCREEN_HEIGHT && n <= SCREEN_WIDTH / 8 && x + 8 * n + 1 <= SCREEN_WIDTH) {
        if (shadow == 0)
            drawShadowedInside<true>(x, y, (const unsigned char *)text, n, colour, shadow);
        else
            drawShadowedInside<false>(x, y, (const unsigned char *)text, n, colour, shadow);
        textColour = colour;
        return;
    }
    // Across an edge: the two passes one after the other, clipped pixel by pixel.
    textColour = shadow;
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
        if (x >= 0 && x + 8 <= SCREEN_WIDTH && r0 == 0 && r1 == 8) {
            if (!glyphMasks.blank[*c])
                drawGlyph(frameBuffer.pixels + y * SCREEN_WIDTH + x, *c, colour);
            continue;
        }
        const unsigned char *glyph = font8x8 + *c * 8;
        // A glyph across an edge: its outside columns are masked off, its
        // outside rows skipped, and the rest drawn pixel by pixel.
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
