// The picture scaler of the SDL present path: whole scales by pixel
// repetition, smoothed ones by tables of source pixels and blend weights, and
// the comparison with the last frame in tiles, over the parts the game says
// may have changed, so that only what changed is drawn and an unchanged frame
// costs nothing.
#include "platform/sdl/sdl_upscale.h"

#include <cstring>

#include "platform/platform.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool simd = true;

// Whether count pixels, a whole number of spans, are equal, a span at a time:
// most runs are a span or two, too short to pay for a call of memcmp.
static_assert(PLATFORM_SPAN_PIXELS == 8, "a span is the four pairs below");
inline bool sameSpans(const uint32_t *a, const uint32_t *b, int count)
{
    for (int i = 0; i < count; i += PLATFORM_SPAN_PIXELS) {
        uint64_t a0, a1, a2, a3, b0, b1, b2, b3;
        std::memcpy(&a0, a + i, 8);
        std::memcpy(&a1, a + i + 2, 8);
        std::memcpy(&a2, a + i + 4, 8);
        std::memcpy(&a3, a + i + 6, 8);
        std::memcpy(&b0, b + i, 8);
        std::memcpy(&b1, b + i + 2, 8);
        std::memcpy(&b2, b + i + 4, 8);
        std::memcpy(&b3, b + i + 6, 8);
        if (((a0 ^ b0) | (a1 ^ b1) | (a2 ^ b2) | (a3 ^ b3)) != 0)
            return false;
    }
    return true;
}

int firstShowing(const uint16_t *index, const uint8_t *weight, int size, int x);
int firstFrom(const uint16_t *index, int size, int x);

// Four pixels compared as two 64-bit words.
inline bool sameFour(const uint32_t *a, const uint32_t *b)
{
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&a1, a + 2, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&b1, b + 2, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Rows of a smoothed picture are built from source rows filtered across; the
// two most recent are kept, since neighbouring output rows share them.
uint32_t filtered[2][SCALE_MAX_SIDE];
int filteredRow[2] = {-1, -1};
const ScalerLayout *filteredFor;
const uint32_t *filteredFrom;

// a + (b - a) * weight / 256 on each channel, two channels per multiply.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t weight)
{
    uint32_t keep = 256 - weight;
    uint32_t redBlue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8) & 0xFF00FF;
    uint32_t green = (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8) & 0x00FF00;
    return redBlue | green;
}

// One axis of a smoothed picture, as SDL's linear filter would give it from the
// picture at the whole scale: output pixel x samples that picture at
// (x + 0.5) * big / size - 0.5 and blends the two texels around it.
void smoothAxis(int source, int scale, int size, uint16_t *index, uint8_t *weight)
{
    long long big = (long long)source * scale;
    for (int x = 0; x < size; x++) {
        long long sample = (2LL * x + 1) * big - size;  // twice the texel position, times size
        long long texel = sample >= 0 ? sample / (2LL * size) : -((-sample + 2LL * size - 1) / (2LL * size));
        long long fraction = sample - texel * 2LL * size;
        int blendWeight = (int)((fraction * 256 + size) / (2LL * size));
        long long low = texel < 0 ? 0 : texel >= big ? big - 1 : texel;
        long long high = texel + 1 < 0 ? 0 : texel + 1 >= big ? big - 1 : texel + 1;
        int first = (int)(low / scale), second = (int)(high / scale);
        if (first == second || blendWeight == 0) {
            index[x] = (uint16_t)first;
            weight[x] = 0;
        } else if (blendWeight >= 256) {
            index[x] = (uint16_t)second;
            weight[x] = 0;
        } else {
            index[x] = (uint16_t)first;
            weight[x] = (uint8_t)blendWeight;
        }
    }
}

// Output columns left..right-1 of a row at a whole scale, from the table.
void repeatColumns(const ScalerLayout *layout, const uint32_t *source, int left, int right, uint32_t *out)
{
    for (int x = left; x < right; x++)
        *out++ = source[layout->column[x]];
}

// Source pixels first..last-1 of a row, each repeated scale times.
void repeatRow(const uint32_t *source, int scale, int first, int last, uint32_t *out)
{
    int x = first;
#ifdef __SSE2__
    if (simd && scale >= 2 && scale <= 4) {
        __m128i *to = (__m128i *)out;
        for (; x + 4 <= last; x += 4) {
            __m128i four = _mm_loadu_si128((const __m128i *)(source + x));
            if (scale == 2) {
                _mm_storeu_si128(to++, _mm_unpacklo_epi32(four, four));
                _mm_storeu_si128(to++, _mm_unpackhi_epi32(four, four));
            } else if (scale == 3) {
                _mm_storeu_si128(to++, _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 0, 0, 0)));
                _mm_storeu_si128(to++, _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 1, 1)));
                _mm_storeu_si128(to++, _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 2)));
            } else {
                _mm_storeu_si128(to++, _mm_shuffle_epi32(four, _MM_SHUFFLE(0, 0, 0, 0)));
                _mm_storeu_si128(to++, _mm_shuffle_epi32(four, _MM_SHUFFLE(1, 1, 1, 1)));
                _mm_storeu_si128(to++, _mm_shuffle_epi32(four, _MM_SHUFFLE(2, 2, 2, 2)));
                _mm_storeu_si128(to++, _mm_shuffle_epi32(four, _MM_SHUFFLE(3, 3, 3, 3)));
            }
        }
        out = (uint32_t *)to;
    }
#endif
    for (; x < last; x++) {
        uint32_t pixel = source[x];
        for (int k = 0; k < scale; k++)
            *out++ = pixel;
    }
}

#ifdef __SSE2__
// Four output columns from x of a source row filtered across, with the
// vectors' arithmetic: per channel (a * (256 - w) + b * w) >> 8, which is
// what blend gives, so the two paths agree to the bit.
inline __m128i filterFour(const ScalerLayout *layout, const uint32_t *source, int x)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const uint16_t *first = layout->column + x;
    const uint16_t *second = layout->columnNext + x;
    __m128i a =
        _mm_set_epi32((int)source[first[3]], (int)source[first[2]], (int)source[first[1]], (int)source[first[0]]);
    __m128i b =
        _mm_set_epi32((int)source[second[3]], (int)source[second[2]], (int)source[second[1]], (int)source[second[0]]);
    __m128i towardsLow = _mm_set_epi64x((long long)layout->columnLanes[x + 1], (long long)layout->columnLanes[x]);
    __m128i towardsHigh = _mm_set_epi64x((long long)layout->columnLanes[x + 3], (long long)layout->columnLanes[x + 2]);
    __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_sub_epi16(full, towardsLow)),
                                _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), towardsLow));
    __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_sub_epi16(full, towardsHigh)),
                                 _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), towardsHigh));
    __m128i mixed = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
    return _mm_and_si128(mixed, _mm_set1_epi32(0x00FFFFFF));
}

// Four pixels of a blended between first and second by weight, as blend does.
inline __m128i blendFour(__m128i first, __m128i second, __m128i keep, __m128i towards)
{
    const __m128i zero = _mm_setzero_si128();
    // Sixteen bits a channel: 255 * 256 still fits.
    __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(first, zero), keep),
                                _mm_mullo_epi16(_mm_unpacklo_epi8(second, zero), towards));
    __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(first, zero), keep),
                                 _mm_mullo_epi16(_mm_unpackhi_epi8(second, zero), towards));
    __m128i mixed = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
    // The top byte of the game's pixels is zero; keep it so.
    return _mm_and_si128(mixed, _mm_set1_epi32(0x00FFFFFF));
}

// Four pixels into the window's image, past the cache. The display server
// reads that image next, not this program: a line stored through the cache
// must first be taken back from the server's core, and at the title that
// cost about a tenth of the program's CPU. A letterboxed image's rows are
// only four-byte aligned, so one pixel at a time; drawChangedPixels fences
// the stores before it returns.
inline void streamFour(uint32_t *at, __m128i four)
{
    _mm_stream_si32((int *)at, _mm_cvtsi128_si32(four));
    _mm_stream_si32((int *)at + 1, _mm_cvtsi128_si32(_mm_srli_si128(four, 4)));
    _mm_stream_si32((int *)at + 2, _mm_cvtsi128_si32(_mm_srli_si128(four, 8)));
    _mm_stream_si32((int *)at + 3, _mm_cvtsi128_si32(_mm_srli_si128(four, 12)));
}

// The same for an image whose rows are sixteen-byte aligned.
inline void streamAlignedFour(uint32_t *at, __m128i four, bool aligned)
{
    if (aligned)
        _mm_stream_si128((__m128i *)at, four);
    else
        streamFour(at, four);
}
#endif

void filterRow(const ScalerLayout *layout, const uint32_t *source, int left, int right, uint32_t *out)
{
    int x = left;
#ifdef __SSE2__
    if (simd) {
        for (; x + 4 <= right; x += 4, out += 4)
            _mm_storeu_si128((__m128i *)out, filterFour(layout, source, x));
    }
#endif
    for (; x < right; x++) {
        int column = layout->column[x];
        uint32_t weight = layout->columnWeight[x];
        *out++ = weight ? blend(source[column], source[column + 1], weight) : source[column];
    }
}

// A source row filtered across, columns left..right-1; one call of scaleRows
// asks for one range of columns only.
const uint32_t *filteredSourceRow(const ScalerLayout *layout, const uint32_t *source, int row, int left, int right)
{
    if (filteredFor != layout || filteredFrom != source) {
        filteredRow[0] = filteredRow[1] = -1;
        filteredFor = layout;
        filteredFrom = source;
    }
    for (int k = 0; k < 2; k++) {
        if (filteredRow[k] == row)
            return filtered[k];
    }
    // The older of the two goes: rows are asked for in order.
    int k = filteredRow[0] < filteredRow[1] ? 0 : 1;
    filterRow(layout, source + row * PLATFORM_WIDTH, left, right, filtered[k]);
    filteredRow[k] = row;
    return filtered[k];
}

void blendRows(const uint32_t *a, const uint32_t *b, uint32_t weight, int width, uint32_t *out)
{
    int x = 0;
#ifdef __SSE2__
    if (simd) {
        const __m128i towards = _mm_set1_epi16((short)weight);
        const __m128i keep = _mm_set1_epi16((short)(256 - weight));
        for (; x + 4 <= width; x += 4)
            _mm_storeu_si128((__m128i *)(out + x), blendFour(_mm_loadu_si128((const __m128i *)(a + x)),
                                                             _mm_loadu_si128((const __m128i *)(b + x)), keep, towards));
    }
#endif
    for (; x < width; x++)
        out[x] = blend(a[x], b[x], weight);
}

}  // namespace

void scalerUseSimd(bool on)
{
    simd = on;
}

void prepareScaler(ScalerLayout *layout, const Letterbox *box)
{
    layout->scale = box->scale < 1 ? 1 : box->scale > SCALE_MAX ? SCALE_MAX : box->scale;
    layout->smoothed = box->smoothed;
    layout->width = box->width < 1 ? 1 : box->width > SCALE_MAX_SIDE ? SCALE_MAX_SIDE : box->width;
    layout->height = box->height < 1 ? 1 : box->height > SCALE_MAX_SIDE ? SCALE_MAX_SIDE : box->height;
    if (!layout->smoothed) {
        layout->width = PLATFORM_WIDTH * layout->scale;
        layout->height = PLATFORM_HEIGHT * layout->scale;
        for (int x = 0; x < layout->width; x++) {
            layout->column[x] = (uint16_t)(x / layout->scale);
            layout->columnWeight[x] = 0;
        }
        for (int y = 0; y < layout->height; y++) {
            layout->row[y] = (uint16_t)(y / layout->scale);
            layout->rowWeight[y] = 0;
        }
    } else {
        smoothAxis(PLATFORM_WIDTH, layout->scale, layout->width, layout->column, layout->columnWeight);
        smoothAxis(PLATFORM_HEIGHT, layout->scale, layout->height, layout->row, layout->rowWeight);
    }
    for (int x = 0; x < layout->width; x++) {
        uint64_t weight = layout->columnWeight[x];
        layout->columnNext[x] = (uint16_t)(layout->column[x] + (weight ? 1 : 0));
        layout->columnLanes[x] = weight * 0x0001000100010001ull;
    }
    for (int x = 0; x < PLATFORM_WIDTH; x++) {
        layout->columnFirst[x] = (uint16_t)firstShowing(layout->column, layout->columnWeight, layout->width, x);
        layout->columnEnd[x] = (uint16_t)firstFrom(layout->column, layout->width, x + 1);
    }
    for (int y = 0; y < PLATFORM_HEIGHT; y++) {
        layout->rowFirst[y] = (uint16_t)firstShowing(layout->row, layout->rowWeight, layout->height, y);
        layout->rowEnd[y] = (uint16_t)firstFrom(layout->row, layout->height, y + 1);
    }
    // The tables changed under the cached rows.
    filteredFor = nullptr;
}

void scaleRows(const ScalerLayout *layout, const uint32_t *source, int top, int bottom, int left, int right,
               uint32_t *target, int pitchBytes)
{
    if (top < 0)
        top = 0;
    if (bottom > layout->height)
        bottom = layout->height;
    if (left < 0)
        left = 0;
    if (right > layout->width)
        right = layout->width;
    if (left >= right)
        return;
    int scale = layout->scale;
    bool wholePixels = left % scale == 0 && right % scale == 0;
    uint8_t *out = (uint8_t *)target;
    size_t rowBytes = (size_t)(right - left) * sizeof(uint32_t);
    for (int y = top; y < bottom; y++, out += pitchBytes) {
        int row = layout->row[y];
        uint32_t weight = layout->rowWeight[y];
        // A row that shows the same as the one above it is a copy of it.
        if (y > top && layout->row[y - 1] == row && layout->rowWeight[y - 1] == weight) {
            std::memcpy(out, out - pitchBytes, rowBytes);
            continue;
        }
        const uint32_t *line = source + row * PLATFORM_WIDTH;
        if (!layout->smoothed && wholePixels) {
            repeatRow(line, scale, left / scale, right / scale, (uint32_t *)out);
        } else if (!layout->smoothed) {
            repeatColumns(layout, line, left, right, (uint32_t *)out);
        } else if (weight == 0) {
            std::memcpy(out, filteredSourceRow(layout, source, row, left, right), rowBytes);
        } else {
            const uint32_t *first = filteredSourceRow(layout, source, row, left, right);
            const uint32_t *second = filteredSourceRow(layout, source, row + 1, left, right);
            blendRows(first, second, weight, right - left, (uint32_t *)out);
        }
    }
    // The source changes between frames at the same address.
    filteredFor = nullptr;
}

namespace {

// The comparison both callers share: each tile of the frame that differs from
// the last one shown is marked, and each piece of a tile that differs is
// handed to changed(row, now, before, x, end), with the source row at now,
// the kept row at before and the piece's columns x to end - 1; changed brings
// before up to date. Only the spans changes names are looked at (everything
// when it is null): the rest is the same as last time. Gives the number of
// tiles that differ.
template <typename Changed>
inline int compareTiles(const uint32_t *frame, uint32_t *last, const PlatformChanges *changes, bool *tiles,
                        Changed changed)
{
    static_assert(TILE_WIDTH % PLATFORM_SPAN_PIXELS == 0, "a span lies within one tile");
    std::memset(tiles, 0, TILE_ROWS * TILE_COLUMNS * sizeof(bool));
    int count = 0;
    const uint64_t highSpans = (1ull << (PLATFORM_SPANS - 64)) - 1;
    for (int row = 0; row < PLATFORM_HEIGHT; row++) {
        const uint64_t low = changes ? changes->spans[row][0] : ~0ull;
        const uint64_t high = (changes ? changes->spans[row][1] : ~0ull) & highSpans;
        if ((low | high) == 0)
            continue;
        const uint32_t *now = frame + row * PLATFORM_WIDTH;
        uint32_t *before = last + row * PLATFORM_WIDTH;
        bool *marks = tiles + (row / TILE_HEIGHT) * TILE_COLUMNS;
        forSpanRuns(low, high, [&](int firstSpan, int endSpan) {
            const int first = firstSpan * PLATFORM_SPAN_PIXELS;
            const int end = endSpan * PLATFORM_SPAN_PIXELS;
            // Most of a long run (a line of text, a whole row) has not changed:
            // one comparison of it first.
            if (end - first > TILE_WIDTH &&
                std::memcmp(now + first, before + first, (size_t)(end - first) * sizeof(uint32_t)) == 0)
                return;
            for (int x = first; x < end;) {
                const int column = x / TILE_WIDTH;
                const int pieceEnd = (column + 1) * TILE_WIDTH < end ? (column + 1) * TILE_WIDTH : end;
                if (!sameSpans(now + x, before + x, pieceEnd - x)) {
                    changed(row, now, before, x, pieceEnd);
                    if (!marks[column]) {
                        marks[column] = true;
                        count++;
                    }
                }
                x = pieceEnd;
            }
        });
    }
    return count;
}

// The output pixels of a smoothed picture that show source pixels first to
// end - 1 of a row, each computed as scaleRows does (across, then down), so
// the bits agree. Four columns at a time where the machine has the vectors:
// the few columns past the run that this draws as well show their own
// source pixels as they are now, which is what the window shows there.
void drawSmoothedRun(const ScalerLayout *layout, const uint32_t *frame, int row, int first, int end, uint8_t *target,
                     int pitchBytes)
{
    const int left = layout->columnFirst[first];
    const int right = layout->columnEnd[end - 1];
    const int top = layout->rowFirst[row];
    const int bottom = layout->rowEnd[row];
    int c = left;
#ifdef __SSE2__
    // Down each group of four columns: neighbouring output rows share
    // source rows, so each source row is filtered across once.
    if (simd) {
        for (; c < right && c + 4 <= layout->width; c += 4) {
            int filteredRows[2] = {-1, -1};
            __m128i filteredFours[2] = {_mm_setzero_si128(), _mm_setzero_si128()};
            int older = 0;
            auto across = [&](int source) {
                for (int k = 0; k < 2; k++)
                    if (filteredRows[k] == source)
                        return filteredFours[k];
                const __m128i four = filterFour(layout, frame + source * PLATFORM_WIDTH, c);
                filteredRows[older] = source;
                filteredFours[older] = four;
                older ^= 1;
                return four;
            };
            for (int y = top; y < bottom; y++) {
                const uint32_t down = layout->rowWeight[y];
                __m128i pixels = across(layout->row[y]);
                if (down)
                    pixels = blendFour(pixels, across(layout->row[y] + 1), _mm_set1_epi16((short)(256 - down)),
                                       _mm_set1_epi16((short)down));
                streamFour((uint32_t *)(target + (size_t)y * pitchBytes) + c, pixels);
            }
        }
    }
#endif
    for (int y = top; y < bottom && c < right; y++) {
        const uint32_t *upper = frame + layout->row[y] * PLATFORM_WIDTH;
        const uint32_t *lower = upper + PLATFORM_WIDTH;
        uint32_t down = layout->rowWeight[y];
        uint32_t *out = (uint32_t *)(target + (size_t)y * pitchBytes);
        for (int x = c; x < right; x++) {
            int column = layout->column[x];
            uint32_t weight = layout->columnWeight[x];
            uint32_t pixel = weight ? blend(upper[column], upper[column + 1], weight) : upper[column];
            if (down) {
                uint32_t below = weight ? blend(lower[column], lower[column + 1], weight) : lower[column];
                pixel = blend(pixel, below, down);
            }
            out[x] = pixel;
        }
    }
}

}  // namespace

int markChangedTiles(const uint32_t *frame, uint32_t *last, const PlatformChanges *changes, bool *tiles)
{
    return compareTiles(frame, last, changes, tiles, [](int, const uint32_t *now, uint32_t *before, int x, int end) {
        std::memcpy(before + x, now + x, (size_t)(end - x) * sizeof(uint32_t));
    });
}

int drawChangedPixels(const ScalerLayout *layout, const uint32_t *frame, uint32_t *last, const PlatformChanges *changes,
                      bool *tiles, uint32_t *target, int pitchBytes)
{
    int scale = layout->scale;
#ifdef __SSE2__
    const bool aligned = (uintptr_t)target % 16 == 0 && pitchBytes % 16 == 0;
#endif
    auto draw = [&](int row, const uint32_t *now, uint32_t *before, int x, int end) {
        uint8_t *outRow = (uint8_t *)target + (size_t)row * scale * pitchBytes;
#ifdef __SSE2__
        // Twice the size, the usual window: four pixels that are not all
        // the same as before are drawn as two rows of eight, whole. Pieces
        // start and end on whole spans, so the fours line up; the window
        // already shows the pixels that did not change, so drawing them
        // again changes nothing.
        static_assert(PLATFORM_SPAN_PIXELS % 4 == 0, "a piece is whole fours");
        if (scale == 2 && !layout->smoothed) {
            for (; x < end; x += 4) {
                if (sameFour(now + x, before + x))
                    continue;
                const __m128i four = _mm_loadu_si128((const __m128i *)(now + x));
                _mm_storeu_si128((__m128i *)(before + x), four);
                const __m128i left = _mm_unpacklo_epi32(four, four);
                const __m128i right = _mm_unpackhi_epi32(four, four);
                uint32_t *top = (uint32_t *)(outRow + (size_t)x * 2 * sizeof(uint32_t));
                uint32_t *bottom = (uint32_t *)((uint8_t *)top + pitchBytes);
                streamAlignedFour(top, left, aligned);
                streamAlignedFour(top + 4, right, aligned);
                streamAlignedFour(bottom, left, aligned);
                streamAlignedFour(bottom + 4, right, aligned);
            }
            return;
        }
#endif
        for (; x < end; x++) {
            // Four equal pixels at a time past the unchanged stretches.
            if ((x & 3) == 0 && sameFour(now + x, before + x)) {
                x += 3;
                continue;
            }
            uint32_t pixel = now[x];
            if (pixel == before[x])
                continue;
            before[x] = pixel;
            if (layout->smoothed) {
                // The run of changed pixels from here, drawn at once: the
                // output pixels between two of them show both.
                int runEnd = x + 1;
                for (; runEnd < end && now[runEnd] != before[runEnd]; runEnd++)
                    before[runEnd] = now[runEnd];
                drawSmoothedRun(layout, frame, row, x, runEnd, (uint8_t *)target, pitchBytes);
                x = runEnd - 1;
                continue;
            }
            uint8_t *block = outRow + (size_t)x * scale * sizeof(uint32_t);
            for (int dy = 0; dy < scale; dy++, block += pitchBytes) {
                uint32_t *out = (uint32_t *)block;
                for (int dx = 0; dx < scale; dx++)
                    out[dx] = pixel;
            }
        }
    };
    const int count = compareTiles(frame, last, changes, tiles, draw);
#ifdef __SSE2__
    // The streamed pixels reach the image before anyone is told to read it.
    _mm_sfence();
#endif
    return count;
}

namespace {

// The first output position (column or row) that shows source pixel x or
// anything after it; a position that blends x - 1 with x shows x.
int firstShowing(const uint16_t *index, const uint8_t *weight, int size, int x)
{
    int low = 0, high = size;
    while (low < high) {
        int middle = (low + high) / 2;
        if (index[middle] + (weight[middle] ? 1 : 0) >= x)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The first output position that shows nothing before source pixel x.
int firstFrom(const uint16_t *index, int size, int x)
{
    int low = 0, high = size;
    while (low < high) {
        int middle = (low + high) / 2;
        if (index[middle] >= x)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// A rectangle of source pixels to the output pixels that show it: from the
// first that shows its first pixel to the last that shows its last.
RowBand outputRect(const ScalerLayout *layout, int left, int top, int right, int bottom)
{
    RowBand band;
    band.left = layout->columnFirst[left];
    band.right = layout->columnEnd[right - 1];
    band.top = layout->rowFirst[top];
    band.bottom = layout->rowEnd[bottom - 1];
    return band;
}

}  // namespace

int changedBands(const ScalerLayout *layout, const bool *tiles, RowBand *bands, int maxBands)
{
    // Runs of changed tiles in source tiles: left, right, top, bottom.
    struct Run {
        int left, right, top, bottom;
    };
    Run runs[TILE_ROWS * TILE_COLUMNS];
    int runCount = 0;
    // The runs that reach the row above, left to right as that row found
    // them, and those that reach this one: only those can be continued.
    int above[TILE_COLUMNS];
    int aboveCount = 0;
    int reaching[TILE_COLUMNS];
    for (int row = 0; row < TILE_ROWS; row++) {
        const bool *marks = tiles + row * TILE_COLUMNS;
        int reachingCount = 0;
        int next = 0;  // the first run above that may still start at or after column
        for (int column = 0; column < TILE_COLUMNS;) {
            if (!marks[column]) {
                column++;
                continue;
            }
            int end = column;
            while (end < TILE_COLUMNS && marks[end])
                end++;
            // A run that repeats one ending on the row above continues it.
            while (next < aboveCount && runs[above[next]].left < column)
                next++;
            if (next < aboveCount && runs[above[next]].left == column && runs[above[next]].right == end) {
                runs[above[next]].bottom = row + 1;
                reaching[reachingCount++] = above[next++];
            } else {
                runs[runCount] = {column, end, row, row + 1};
                reaching[reachingCount++] = runCount++;
            }
            column = end;
        }
        std::memcpy(above, reaching, sizeof(int) * (size_t)reachingCount);
        aboveCount = reachingCount;
    }
    int count = 0;
    for (int k = 0; k < runCount; k++) {
        RowBand band = outputRect(layout, runs[k].left * TILE_WIDTH, runs[k].top * TILE_HEIGHT,
                                  runs[k].right * TILE_WIDTH, runs[k].bottom * TILE_HEIGHT);
        if (count < maxBands) {
            bands[count++] = band;
            continue;
        }
        RowBand &last = bands[count - 1];
        last.left = band.left < last.left ? band.left : last.left;
        last.top = band.top < last.top ? band.top : last.top;
        last.right = band.right > last.right ? band.right : last.right;
        last.bottom = band.bottom > last.bottom ? band.bottom : last.bottom;
    }
    return count;
}
