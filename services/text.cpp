// The 8x8 font and the routines that write with it into the frame buffer:
// drawText in the current colour, three coloured variants with a shadow (white,
// red, a player's) and a plain black one. Clipped to the whole buffer. Used by
// every screen that shows text.
#include "services/text.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "services/framebuffer.h"

// A constant expression, so that the tables made from it at compile time see
// the same bytes; the declaration in the header keeps it visible outside.
constexpr unsigned char font8x8[128 * 8] = {
#include "font8x8.inc"
};

uint32_t textColour;

namespace {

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
    bool lastColumn[129];  // the glyph sets a pixel in column 7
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
// glyph is set, black where only its shadow falls (palette entry 0 is black,
// so the shadow is just the pixels cleared). Where the machine has 128-bit
// vectors (every x86-64 has SSE2) a row is two of them, the same masks and
// the same result; a compiler does not find that by itself here.
inline void shadowedGlyphRow(uint32_t *row, const uint32_t *front, const uint32_t *box, uint32_t colour)
{
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32((int)colour);
    for (int half = 0; half < 8; half += 4) {
        const __m128i d = _mm_loadu_si128((const __m128i *)(row + half));
        const __m128i f = _mm_loadu_si128((const __m128i *)(front + half));
        const __m128i b = _mm_loadu_si128((const __m128i *)(box + half));
        _mm_storeu_si128((__m128i *)(row + half), _mm_or_si128(_mm_andnot_si128(b, d), _mm_and_si128(f, c)));
    }
#else
    glyph4(row, front, box, colour);
    glyph4(row + 4, front + 4, box + 4, colour);
#endif
}

// Written out row by row: a loop of nine would spend a third of the work
// on counting.
inline void drawShadowedGlyph(uint32_t *cell, int g, uint32_t colour)
{
    const uint32_t *f = glyphMasks.front[g];
    const uint32_t *b = glyphMasks.box[g];
    const int W = SCREEN_WIDTH;
    shadowedGlyphRow(cell, f, b, colour);
    shadowedGlyphRow(cell + W, f + 8, b + 8, colour);
    shadowedGlyphRow(cell + 2 * W, f + 16, b + 16, colour);
    shadowedGlyphRow(cell + 3 * W, f + 24, b + 24, colour);
    shadowedGlyphRow(cell + 4 * W, f + 32, b + 32, colour);
    shadowedGlyphRow(cell + 5 * W, f + 40, b + 40, colour);
    shadowedGlyphRow(cell + 6 * W, f + 48, b + 48, colour);
    shadowedGlyphRow(cell + 7 * W, f + 56, b + 56, colour);
    shadowedGlyphRow(cell + 8 * W, f + 64, b + 64, colour);
}

// Both passes of a shadowed string at once, for a string whose box of
// 8n + 1 by 9 pixels lies wholly inside the buffer. The passes overlap
// only where a shadow falls on text, and there the text pass wins; so per
// pixel: text colour where a glyph is set, else black where a glyph's
// shadow falls, else the buffer as it was. Each cell takes its own glyph and
// shadow; the shadow of a glyph's column 7 (only "*" and "+" have one) falls
// on column 0 of the next cell, under that cell's glyph.
void drawShadowedInside(int x, int y, const unsigned char *text, int n, uint32_t colour)
{
    uint32_t *cell = frameBuffer.pixels + y * SCREEN_WIDTH + x;
    int left = BLANK_GLYPH;
    for (int k = 0; k <= n; k++, cell += 8) {
        const int g = k < n ? glyphOf(text[k]) : BLANK_GLYPH;
        if (!glyphMasks.blank[g])
            drawShadowedGlyph(cell, g, colour);
        if (glyphMasks.lastColumn[left]) {
            for (int r = 1; r < 9; r++)
                if ((font8x8[left * 8 + r - 1] & 1) && glyphMasks.front[g][r * 8] == 0)
                    cell[r * SCREEN_WIDTH] = 0;
        }
        left = g;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define HAVE_AVX2_TEXT 1

// drawShadowedInside, a whole glyph row of 8 pixels at a time, for machines
// with 256-bit vectors: the same masks, the same result per pixel, half the
// work. Chosen at run time, see drawShadowed.
__attribute__((target("avx2"))) void drawShadowedInsideWide(int x, int y, const unsigned char *text, int n,
                                                            uint32_t colour)
{
    uint32_t *cell = frameBuffer.pixels + y * SCREEN_WIDTH + x;
    const __m256i c = _mm256_set1_epi32((int)colour);
    int left = BLANK_GLYPH;
    for (int k = 0; k <= n; k++, cell += 8) {
        const int g = k < n ? glyphOf(text[k]) : BLANK_GLYPH;
        if (!glyphMasks.blank[g]) {
            const uint32_t *f = glyphMasks.front[g];
            const uint32_t *b = glyphMasks.box[g];
            uint32_t *row = cell;
            for (int r = 0; r < 9; r++, row += SCREEN_WIDTH, f += 8, b += 8) {
                const __m256i d = _mm256_loadu_si256((const __m256i *)row);
                const __m256i fm = _mm256_loadu_si256((const __m256i *)f);
                const __m256i bm = _mm256_loadu_si256((const __m256i *)b);
                _mm256_storeu_si256((__m256i *)row,
                                    _mm256_or_si256(_mm256_andnot_si256(bm, d), _mm256_and_si256(fm, c)));
            }
        }
        if (glyphMasks.lastColumn[left]) {
            for (int r = 1; r < 9; r++)
                if ((font8x8[left * 8 + r - 1] & 1) && glyphMasks.front[g][r * 8] == 0)
                    cell[r * SCREEN_WIDTH] = 0;
        }
        left = g;
    }
}

bool haveWideVectors()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have && wideVectorsAllowed;
}
#endif

void drawShadowed(int x, int y, const char *text, uint32_t colour)
{
    const int n = (int)std::strlen(text);
    if (x >= 0 && y >= 0 && y + 9 <= SCREEN_HEIGHT && n <= SCREEN_WIDTH / 8 && x + 8 * n + 1 <= SCREEN_WIDTH) {
        markDrawn(x, y, 8 * n + 1, 9);
#if HAVE_AVX2_TEXT
        if (haveWideVectors())
            drawShadowedInsideWide(x, y, (const unsigned char *)text, n, colour);
        else
#endif
            drawShadowedInside(x, y, (const unsigned char *)text, n, colour);
        textColour = colour;
        return;
    }
    // Across an edge: the two passes one after the other, clipped pixel by pixel.
    textColour = palette[0];
    drawText(x + 1, y + 1, text);
    textColour = colour;
    drawText(x, y, text);
}

}  // namespace

void drawText(int x, int y, const char *text)
{
    const uint32_t colour = textColour;
    const int r0 = y < 0 ? -y : 0;
    const int r1 = y + 8 > SCREEN_HEIGHT ? SCREEN_HEIGHT - y : 8;
    if (r0 >= r1)
        return;
    // The mark covers the string's part on the buffer, however long the string
    // and however far left it starts; past the right edge nothing more is drawn.
    const long long start = x > 0 ? x : 0;
    const long long end = (long long)x + 8 * (long long)std::strlen(text);
    if (end > start)
        markDrawn((int)start, y, (int)((end < SCREEN_WIDTH ? end : SCREEN_WIDTH) - start), 8);
    for (const unsigned char *c = (const unsigned char *)text; *c && x < SCREEN_WIDTH; c++, x += 8) {
        // The font has 128 glyphs; higher codes only take up their place.
        if (*c >= 128 || x + 8 <= 0)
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

void drawTextWhite(int x, int y, const char *text)
{
    drawShadowed(x, y, text, palette[1]);
}
void drawTextRed(int x, int y, const char *text)
{
    drawShadowed(x, y, text, palette[3]);
}
void drawTextPlayer(int x, int y, const char *text, int p)
{
    drawShadowed(x, y, text, palette[playerColourIndex[p]]);
}

void drawTextBlack(int x, int y, const char *text)
{
    textColour = palette[0];
    drawText(x, y, text);
}
