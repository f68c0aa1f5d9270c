// The picture scaler of the SDL present path: whole scales by pixel
// repetition, smoothed ones by tables of source pixels and blend weights, and
// the comparison with the last frame that lets an unchanged frame cost nothing.
#include "platform/sdl/sdl_upscale.h"

#include <cstring>

#include "platform/platform.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool simd = true;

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

void repeatRowPortable(const uint32_t *source, int scale, uint32_t *out)
{
    for (int x = 0; x < PLATFORM_WIDTH; x++) {
        uint32_t pixel = source[x];
        for (int k = 0; k < scale; k++)
            *out++ = pixel;
    }
}

// One source row at a whole scale across.
void repeatRow(const uint32_t *source, int scale, uint32_t *out)
{
#ifdef __SSE2__
    if (simd && scale >= 2 && scale <= 4) {
        __m128i *to = (__m128i *)out;
        for (int x = 0; x < PLATFORM_WIDTH; x += 4) {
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
        return;
    }
#endif
    repeatRowPortable(source, scale, out);
}

void filterRow(const ScalerLayout *layout, const uint32_t *source, uint32_t *out)
{
    for (int x = 0; x < layout->width; x++) {
        int column = layout->column[x];
        uint32_t weight = layout->columnWeight[x];
        out[x] = weight ? blend(source[column], source[column + 1], weight) : source[column];
    }
}

const uint32_t *filteredSourceRow(const ScalerLayout *layout, const uint32_t *source, int row)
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
    filterRow(layout, source + row * PLATFORM_WIDTH, filtered[k]);
    filteredRow[k] = row;
    return filtered[k];
}

void blendRows(const uint32_t *a, const uint32_t *b, uint32_t weight, int width, uint32_t *out)
{
    int x = 0;
#ifdef __SSE2__
    if (simd) {
        __m128i zero = _mm_setzero_si128();
        __m128i towards = _mm_set1_epi16((short)weight);
        __m128i keep = _mm_set1_epi16((short)(256 - weight));
        for (; x + 4 <= width; x += 4) {
            __m128i first = _mm_loadu_si128((const __m128i *)(a + x));
            __m128i second = _mm_loadu_si128((const __m128i *)(b + x));
            // Sixteen bits a channel: 255 * 256 still fits.
            __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(first, zero), keep),
                                        _mm_mullo_epi16(_mm_unpacklo_epi8(second, zero), towards));
            __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(first, zero), keep),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(second, zero), towards));
            __m128i mixed = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
            // The top byte of the game's pixels is zero; keep it so.
            _mm_storeu_si128((__m128i *)(out + x), _mm_and_si128(mixed, _mm_set1_epi32(0x00FFFFFF)));
        }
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
    // The tables changed under the cached rows.
    filteredFor = nullptr;
}

void scaleRows(const ScalerLayout *layout, const uint32_t *source, int top, int bottom, uint32_t *target,
               int pitchBytes)
{
    if (top < 0)
        top = 0;
    if (bottom > layout->height)
        bottom = layout->height;
    uint8_t *out = (uint8_t *)target;
    size_t rowBytes = (size_t)layout->width * sizeof(uint32_t);
    for (int y = top; y < bottom; y++, out += pitchBytes) {
        int row = layout->row[y];
        uint32_t weight = layout->rowWeight[y];
        // A row that shows the same as the one above it is a copy of it.
        if (y > top && layout->row[y - 1] == row && layout->rowWeight[y - 1] == weight) {
            std::memcpy(out, out - pitchBytes, rowBytes);
            continue;
        }
        if (!layout->smoothed) {
            repeatRow(source + row * PLATFORM_WIDTH, layout->scale, (uint32_t *)out);
        } else if (weight == 0) {
            std::memcpy(out, filteredSourceRow(layout, source, row), rowBytes);
        } else {
            const uint32_t *first = filteredSourceRow(layout, source, row);
            const uint32_t *second = filteredSourceRow(layout, source, row + 1);
            blendRows(first, second, weight, layout->width, (uint32_t *)out);
        }
    }
    // The source changes between frames at the same address.
    filteredFor = nullptr;
}

int markChangedRows(const uint32_t *frame, uint32_t *last, bool *changed)
{
    int count = 0;
    size_t rowBytes = PLATFORM_WIDTH * sizeof(uint32_t);
    for (int row = 0; row < PLATFORM_HEIGHT; row++) {
        const uint32_t *now = frame + row * PLATFORM_WIDTH;
        uint32_t *before = last + row * PLATFORM_WIDTH;
        changed[row] = std::memcmp(now, before, rowBytes) != 0;
        if (changed[row]) {
            std::memcpy(before, now, rowBytes);
            count++;
        }
    }
    return count;
}

int changedBands(const ScalerLayout *layout, const bool *changed, RowBand *bands, int maxBands)
{
    // Bands closer than this are sent as one: each band is a call into SDL
    // and a separate upload, a few unchanged rows cost less.
    const int MERGE_GAP = 16;
    int count = 0;
    for (int y = 0; y < layout->height; y++) {
        int row = layout->row[y];
        bool dirty = changed[row] || (layout->rowWeight[y] && row + 1 < PLATFORM_HEIGHT && changed[row + 1]);
        if (!dirty)
            continue;
        if (count > 0 && (y - bands[count - 1].bottom < MERGE_GAP || count == maxBands)) {
            bands[count - 1].bottom = y + 1;
        } else {
            bands[count].top = y;
            bands[count].bottom = y + 1;
            count++;
        }
    }
    return count;
}
