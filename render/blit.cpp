// The nine sprite blitters, clipped to the play field: a row of a sprite is
// drawn with word-wide masks, no branch per pixel. Used by the frame composition.
#include "render/blit.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "services/framebuffer.h"
#include "render/sprites.h"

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
// Always inlined: made a call of its own, as an optimiser may choose, it costs
// more than a sprite row.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void
copySpan(uint32_t *dst, const uint32_t *colour, int count)
{
    if (count >= 8) {
        for (; count > 64; count -= 8, dst += 8, colour += 8)
            copy8(dst, colour);
        switch ((count - 1) >> 3) {
        case 7:
            copy8(dst + 48, colour + 48);
            [[fallthrough]];
        case 6:
            copy8(dst + 40, colour + 40);
            [[fallthrough]];
        case 5:
            copy8(dst + 32, colour + 32);
            [[fallthrough]];
        case 4:
            copy8(dst + 24, colour + 24);
            [[fallthrough]];
        case 3:
            copy8(dst + 16, colour + 16);
            [[fallthrough]];
        case 2:
            copy8(dst + 8, colour + 8);
            [[fallthrough]];
        case 1:
            copy8(dst, colour);
            [[fallthrough]];
        default:
            break;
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
inline void blendSpan(uint32_t *dst, const uint32_t *keep, const uint32_t *colour, int count, int before, int after)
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

#if defined(__x86_64__) && defined(__GNUC__)
#define HAVE_WIDE_BLIT 1

// blitInside for a sprite whose side is a whole number of eights, on a
// machine with 256-bit vectors: every row blended whole. The pixels outside
// a row's opaque span are transparent (keep all ones, colour 0), so they
// keep the buffer, and an opaque pixel's keep is 0: each pixel ends as
// blitInside leaves it. Rows of one length cost less than the branches
// that would trim each row to its span.
__attribute__((target("avx2"))) void blitInsideWide(const BlitSprite &b, int x, int y)
{
    const int n = b.n;
    uint32_t *row = frameBuffer.pixels + y * SCREEN_WIDTH + x;
    const uint32_t *colour = b.colour;
    const uint32_t *keep = b.keep;
    for (int j = 0; j < n; j++, row += SCREEN_WIDTH, colour += n, keep += n) {
        for (int i = 0; i < n; i += 8) {
            const __m256i d = _mm256_loadu_si256((const __m256i *)(row + i));
            const __m256i k = _mm256_loadu_si256((const __m256i *)(keep + i));
            const __m256i c = _mm256_loadu_si256((const __m256i *)(colour + i));
            _mm256_storeu_si256((__m256i *)(row + i), _mm256_or_si256(_mm256_and_si256(d, k), c));
        }
    }
}

bool haveWideVectors()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have && wideVectorsAllowed;
}
#endif

// The clip is worked out once per sprite and once per row; inside a row the
// transparent key is a mask, so the loop has no branch and vectorises.
void blit(int table, int s, int x, int y)
{
    const BlitSprite &b = blitSprite(table, s);
    const int n = b.n;
    markDrawn(x, y, n, y + n > FIELD_HEIGHT ? FIELD_HEIGHT - y : n);
    if (x >= 0 && y >= 0 && x <= SCREEN_WIDTH - n && y <= FIELD_HEIGHT - n) {
#if HAVE_WIDE_BLIT
        if ((n & 7) == 0 && haveWideVectors()) {
            blitInsideWide(b, x, y);
            return;
        }
#endif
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
        // One offset: on the top row of a sprite clipped at the left edge
        // `at` alone lies before the buffer, and so would a pointer to it.
        uint32_t *dst = frameBuffer.pixels + (at + first);
        if (b.solid[j])
            copySpan(dst, colour + first, end - first);
        else
            blendSpan(dst, keep + first, colour + first, end - first, first - i0, i1 - end);
    }
}

}  // namespace

void drawEyeSprite(int x, int y, int s)
{
    blit(TABLE_EYES, s, x, y);
}
void drawLunaticSprite(int x, int y)
{
    blit(TABLE_LUNATIC, 0, x, y);
}
void drawBallSprite(int x, int y)
{
    blit(TABLE_BALL, 0, x, y);
}
void drawLetterSprite(int x, int y, int s)
{
    blit(TABLE_LETTERS, s, x, y);
}
void drawHoleSprite(int x, int y, int s)
{
    blit(TABLE_HOLES, s, x, y);
}
void drawShipSprite(int x, int y, int s)
{
    blit(TABLE_SHIPS, s, x, y);
}
void drawInspectorSprite(int x, int y)
{
    blit(TABLE_INSPECTOR, 0, x, y);
}
void drawBBallSprite(int x, int y)
{
    blit(TABLE_BBALL, 0, x, y);
}
void drawApplepolisherSprite(int x, int y)
{
    blit(TABLE_APPLEPOLISHER, 0, x, y);
}
