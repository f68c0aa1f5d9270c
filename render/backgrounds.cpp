// The stars and waves pictures made once at start-up, the per-frame
// play-field fill (frame composition, level banner), the story screens' fill,
// and the status panel frame with its logo, drawn once at start-up.
#include "render/backgrounds.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "services/framebuffer.h"
#include "services/game_state.h"
#include "services/random.h"
#include "services/settings.h"

uint32_t starsPicture[640 * 460];
uint8_t wavesShade[640 * 460];
char logoArt[32][33] = {
#include "logo_art.inc"
};

namespace {

const int FIELD_PIXELS = SCREEN_WIDTH * FIELD_HEIGHT;

// What chooseBackgrounds drew: each star's pixel and colour in the order
// drawn (painting the whole field from them, black and a thousand pixels
// cost less than reading the whole picture), and each wave's centre and length.
struct Star {
    uint32_t offset;
    uint32_t colour;
};
Star starList[STAR_COUNT];
int waveX[3], waveY[3], waveLength[3];
// Each part of the waves works its rows out in a scratch row of its own.
double rowWaves[WAVE_PARTS][3][SCREEN_WIDTH];

}  // namespace

void chooseBackgrounds()
{
    for (int i = 0; i < STAR_COUNT; i++) {
        // Five draws in this order.
        const int x = gameRandom() % 640;
        const int y = gameRandom() % 460;
        const int r = gameRandom() % 255;
        const int g = gameRandom() % 255;
        const int b = gameRandom() % 255;
        starList[i] = Star{(uint32_t)(y * 640 + x), (uint32_t)(r * 65536 + g * 256 + b)};
    }
    for (int k = 0; k < 3; k++) {
        waveX[k] = gameRandom() % 640;
        waveY[k] = gameRandom() % 460;
        waveLength[k] = gameRandom() % 30 + 25 + 10 * k;
    }
    // The field's pictures are new: nothing drawn over the old ones counts.
    forgetDrawnAreas();
}

void paintStars()
{
    std::memset(starsPicture, 0, sizeof starsPicture);
    // A later star on the same pixel wins.
    for (const Star &star : starList)
        starsPicture[star.offset] = star.colour;
}

void paintWaves(int part)
{
    const int *cx = waveX, *cy = waveY, *w = waveLength;
    // A wave's value depends only on the distance |x - cx| along a row, so
    // each row works out one cosine per distance and reads it from both
    // sides of the centre; the sum is then formed in the same order as ever.
    double(*rowWave)[SCREEN_WIDTH] = rowWaves[part];
    const int first = FIELD_HEIGHT * part / WAVE_PARTS;
    const int end = FIELD_HEIGHT * (part + 1) / WAVE_PARTS;
    for (int y = first; y < end; y++) {
        for (int k = 0; k < 3; k++) {
            const int dy = y - cy[k];
            const int reach = cx[k] > SCREEN_WIDTH - 1 - cx[k] ? cx[k] : SCREEN_WIDTH - 1 - cx[k];
            for (int a = 0; a <= reach; a++)
                rowWave[k][a] = std::cos(std::sqrt((double)(a * a + dy * dy)) / w[k]);
        }
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            const double c0 = rowWave[0][x < cx[0] ? cx[0] - x : x - cx[0]];
            const double c1 = rowWave[1][x < cx[1] ? cx[1] - x : x - cx[1]];
            const double c2 = rowWave[2][x < cx[2] ? cx[2] - x : x - cx[2]];
            const double s = 128.0 * c0 + 128.0 * c1 + 128.0 * c2 + 384.0;
            const int v = ((int)s / 3) % 256;
            wavesShade[y * 640 + x] = (uint8_t)v;
        }
    }
}

namespace {

// count pixels of the waves from their shades: a shade s is the pixel
// s << 16 | s, which is s paired with itself as two 16-bit halves.
void expandShades(uint32_t *__restrict dst, const uint8_t *__restrict src, int count)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i b = _mm_loadu_si128((const __m128i *)(src + i));
        const __m128i lo = _mm_unpacklo_epi8(b, zero);
        const __m128i hi = _mm_unpackhi_epi8(b, zero);
        _mm_storeu_si128((__m128i *)(dst + i), _mm_unpacklo_epi16(lo, lo));
        _mm_storeu_si128((__m128i *)(dst + i + 4), _mm_unpackhi_epi16(lo, lo));
        _mm_storeu_si128((__m128i *)(dst + i + 8), _mm_unpacklo_epi16(hi, hi));
        _mm_storeu_si128((__m128i *)(dst + i + 12), _mm_unpackhi_epi16(hi, hi));
    }
    if (i + 8 <= count) {
        const __m128i lo = _mm_unpacklo_epi8(_mm_loadl_epi64((const __m128i *)(src + i)), zero);
        _mm_storeu_si128((__m128i *)(dst + i), _mm_unpacklo_epi16(lo, lo));
        _mm_storeu_si128((__m128i *)(dst + i + 4), _mm_unpackhi_epi16(lo, lo));
        i += 8;
    }
#endif
    for (; i < count; i++)
        dst[i] = (uint32_t)src[i] * 0x010001u;
}

void fillPixels(uint32_t *__restrict p, int count, uint32_t colour)
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        for (int k = 0; k < 8; k++)
            p[i + k] = colour;
    for (; i < count; i++)
        p[i] = colour;
}

void fillField(uint32_t colour)
{
    fillPixels(frameBuffer.pixels, FIELD_PIXELS, colour);
}

// Plain colour index for background 0 outside the story screens.
int plainIndex()
{
    if (appMode == MODE_MENU)
        return 8;
    if (gameMode == 1)
        return level == 99 ? 9 : 4 + level % 4;
    return 10;
}

void fillBackground(int plain)
{
    switch (background) {
    case 0:
        fillField(palette[plain]);
        break;
    case 1:
        // A later star on the same pixel wins, as it did in the picture.
        fillField(0);
        for (int i = 0; i < STAR_COUNT; i++)
            frameBuffer.pixels[starList[i].offset] = starList[i].colour;
        break;
    case 2:
        expandShades(frameBuffer.pixels, wavesShade, FIELD_PIXELS);
        break;
    default:
        break;  // an unknown choice keeps the previous frame's field
    }
}

}  // namespace

void generateBackgrounds()
{
    chooseBackgrounds();
    paintStars();
    for (int part = 0; part < WAVE_PARTS; part++)
        paintWaves(part);
}

void convertLogoArt()
{
    for (int r = 0; r < 32; r++) {
        for (int c = 0; c < 32; c++) {
            char &cell = logoArt[r][c];
            switch (cell) {
            case ' ':
            case '.':
                cell = 0;
                break;
            case '+':
                cell = 24;
                break;
            case '-':
            case 'A':
                cell = 17;
                break;
            case 'B':
                cell = 16;
                break;
            case 'C':
                cell = 14;
                break;
            case 'G':
                cell = 15;
                break;
            case 'R':
                cell = 3;
                break;
            case 'W':
                cell = 1;
                break;
            case 'Y':
                cell = 13;
                break;
            default:
                break;
            }
        }
    }
}

void fillPlayfield()
{
    markEverythingChanged();
    clearStatusFigures();
    fillBackground(plainIndex());
    const uint32_t grey = palette[2];
    for (int y = 462; y < SCREEN_HEIGHT; y++)
        fillPixels(frameBuffer.pixels + y * SCREEN_WIDTH, 589, grey);
}

void fillStoryPlayfield()
{
    fillBackground(11);
    forgetDrawnAreas();
}

namespace {

const int GREY_TOP = 462;
const int GREY_RIGHT = 589;
// Beyond this share of the field's cost a restore is no cheaper than the
// whole copy. A pixel put back under the marks costs about twice what one
// of the whole copy does (measured on a full table: the copy streams through
// memory, the runs are scattered over it), so the line is near half the field.
const int RESTORE_LIMIT = FIELD_PIXELS * 9 / 20;
// What starting a row costs, counted in pixels.
const int ROW_COST = 16;

int restoredBackground = -1;
int restoredPlain = -1;

// count pixels from the picture, eight at a time as two vectors, the last
// eight moved back to end with the row (the stores overlap with the same
// values); a copy loop would become a call of memcpy, whose start-up costs
// more than the rows of a sprite.
inline void copyPixels(uint32_t *__restrict dst, const uint32_t *__restrict src, int count)
{
    if (count < 8) {
        for (int i = 0; i < count; i++)
            dst[i] = src[i];
        return;
    }
    int i = 0;
    for (; i + 8 <= count; i += 8)
        std::memcpy(dst + i, src + i, 32);
    if (i < count)
        std::memcpy(dst + count - 8, src + count - 8, 32);
}

// Pixels first to end of row y back to what fillPlayfield paints there: the
// field's background above row 460, the grey of the status bar from row 462
// left of its frame, nothing between.
void restoreSpan(int y, int first, int end, int kind, uint32_t colour)
{
    const int at = y * SCREEN_WIDTH + first;
    if (y < FIELD_HEIGHT) {
        if (kind == 0)
            fillPixels(frameBuffer.pixels + at, end - first, colour);
        else if (kind == 1)
            copyPixels(frameBuffer.pixels + at, starsPicture + at, end - first);
        else
            expandShades(frameBuffer.pixels + at, wavesShade + at, end - first);
    } else if (y >= GREY_TOP && first < GREY_RIGHT) {
        fillPixels(frameBuffer.pixels + at, (end < GREY_RIGHT ? end : GREY_RIGHT) - first, palette[2]);
    }
}

// By halves, quarters and so on: the builtin becomes a library call where
// the machine's own instruction is not assumed.
inline int popcount64(uint64_t v)
{
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (int)((v * 0x0101010101010101ull) >> 56);
}

// Marked pixels, and what starting each run of them costs.
int restoreCost()
{
    int cost = drawnAreas.pixelCount * 2;
    for (int y = 0; y < FIELD_HEIGHT; y++) {
        const uint64_t *words = drawnAreas.rows[y];
        if ((words[0] | words[1]) == 0)
            continue;
        const int marked = popcount64(words[0]) + popcount64(words[1]);
        // Each run starts where a marked column follows an unmarked one.
        const uint64_t starts0 = words[0] & ~(words[0] << 1);
        const uint64_t starts1 = words[1] & ~(words[1] << 1 | words[0] >> 63);
        cost += (marked << DRAWN_COLUMN_SHIFT) + ROW_COST * (popcount64(starts0) + popcount64(starts1));
        if (cost > RESTORE_LIMIT)
            break;
    }
    return cost;
}

// The single pixels the particles drew, back to the field's background.
void restoreParticlePixels(int kind, uint32_t colour)
{
    uint32_t *const p = frameBuffer.pixels;
    if (kind == 0) {
        for (int i = 0; i < drawnAreas.pixelCount; i++)
            p[drawnAreas.pixels[i]] = colour;
    } else if (kind == 1) {
        for (int i = 0; i < drawnAreas.pixelCount; i++)
            p[drawnAreas.pixels[i]] = starsPicture[drawnAreas.pixels[i]];
    } else {
        for (int i = 0; i < drawnAreas.pixelCount; i++)
            p[drawnAreas.pixels[i]] = wavesPixel((int)drawnAreas.pixels[i]);
    }
}

}  // namespace

// The plain colour goes with the mode and the level, so a change of either
// (or of the choice of background) repaints the whole field; so does a
// choice the game does not know, whose field is left as it was.
bool restorePlayfield(bool keepStatusBar)
{
    const int plain = plainIndex();
    const bool known = background >= 0 && background <= 2;
    bool kept = false;
    if (!known || drawnAreas.everywhere || background != restoredBackground ||
        (background == 0 && plain != restoredPlain)) {
        fillPlayfield();
    } else {
        const int kind = background;
        const uint32_t colour = palette[plain];
        const bool wholeField = drawnAreas.fieldFull || restoreCost() > RESTORE_LIMIT;
        if (wholeField)
            fillBackground(plain);
        // Below the field only the status bar's figures change. When nothing
        // else has been drawn there since it was painted and the caller will
        // draw the same figures, they stand and their marks are dropped (the
        // figures' columns stay in statusRows): those pixels do not change.
        // Otherwise the rows go back to grey under their marks and under the
        // figures that stood, which are named as changed with the marks.
        kept = keepStatusBar && !drawnAreas.statusDisturbed;
        for (int r = 0; r < SCREEN_HEIGHT - FIELD_HEIGHT; r++) {
            uint64_t *words = drawnAreas.rows[FIELD_HEIGHT + r];
            words[0] = kept ? 0 : words[0] | drawnAreas.statusRows[r][0];
            words[1] = kept ? 0 : words[1] | drawnAreas.statusRows[r][1];
        }
        for (int y = wholeField ? FIELD_HEIGHT : 0; y < SCREEN_HEIGHT; y++) {
            const uint64_t *words = drawnAreas.rows[y];
            if ((words[0] | words[1]) == 0)
                continue;
            // The marks' columns are the window's spans.
            forSpanRuns(words[0], words[1], [&](int first, int end) {
                restoreSpan(y, first << DRAWN_COLUMN_SHIFT, end << DRAWN_COLUMN_SHIFT, kind, colour);
            });
        }
        if (!kept)
            clearStatusFigures();
        // Particles only ever reach the field, which the whole copy has done.
        if (!wholeField)
            restoreParticlePixels(kind, colour);
    }
    restoredBackground = background;
    restoredPlain = plain;
    clearDrawnAreas();
    return kept;
}

void drawStatusPanel()
{
    markEverythingChanged();
    uint32_t *p = frameBuffer.pixels;
    for (int x = 0; x < SCREEN_WIDTH; x++) {
        p[460 * SCREEN_WIDTH + x] = palette[1];
        p[461 * SCREEN_WIDTH + x] = palette[0];
    }
    for (int y = 461; y < SCREEN_HEIGHT; y++)
        p[y * SCREEN_WIDTH + 589] = palette[1];
    for (int y = 462; y < SCREEN_HEIGHT; y++)
        for (int x = 590; x < SCREEN_WIDTH; x++)
            p[y * SCREEN_WIDTH + x] = palette[0];
    for (int r = 0; r < 32; r++) {
        for (int c = 0; c < 32; c++) {
            // A character the conversion does not know stays as it is; one
            // beyond the palette would read past it, so it shows black.
            const unsigned char index = (unsigned char)logoArt[r][c];
            p[(471 + r) * SCREEN_WIDTH + 599 + c] = palette[index < PALETTE_SIZE ? index : 0];
        }
    }
}
