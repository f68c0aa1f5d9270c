// The frame buffer every drawing routine writes into, the palette with its six
// ramps, the player colours, and presentFrame: the frame composition, the pause
// notice, the banner, the story screens, a repaint and a collision's present call it.
#include "services/framebuffer.h"

#include <cstring>

#include "platform/platform.h"

FrameBuffer frameBuffer{};
bool wideVectorsAllowed = true;

namespace {

struct PaletteTable {
    uint32_t colours[PALETTE_SIZE];
};

constexpr uint32_t rgb(int r, int g, int b)
{
    return (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

constexpr int maxInt(int a, int b)
{
    return a > b ? a : b;
}

// The ramps are computed rather than typed so that a slip in one of 192
// entries cannot hide; the thirty-two single colours are listed by hand.
constexpr PaletteTable makePalette()
{
    PaletteTable p{};
    const uint32_t fixed[32] = {0x000000, 0xFFFFFF, 0x666666, 0xFF0000, 0x884444, 0x006600, 0x884400, 0x666600,
                                0x000066, 0x660066, 0x660000, 0x006666, 0x000000, 0xFFFF00, 0xAAFFFF, 0x00FF00,
                                0x6666FF, 0xAAAAAA, 0xFF8888, 0x88FF88, 0x8888FF, 0xFFFF88, 0xFF88FF, 0x88FFFF,
                                0xD1CBB4, 0xFFFFCC, 0xFFCCFF, 0xCCFFFF, 0xFFCCCC, 0xCCFFCC, 0xCCCCFF, 0xCCCCCC};
    for (int i = 0; i < 32; i++)
        p.colours[i] = fixed[i];
    const int redTail[7] = {176, 152, 128, 100, 76, 48, 24};
    for (int k = 0; k < 32; k++) {
        const int m = 248 - 8 * k;
        const int a = maxInt(0, 224 - 32 * k);
        const int rk = k < 7 ? redTail[k] : 0;
        const int bk = maxInt(0, 112 - 16 * k);
        p.colours[RAMP_MAGENTA + k] = rgb(m, a, m);
        p.colours[RAMP_RED + k] = rgb(m, rk, rk);
        p.colours[RAMP_YELLOW + k] = rgb(m, m, a);
        p.colours[RAMP_GREEN + k] = rgb(a, m, a);
        p.colours[RAMP_BLUE + k] = rgb(bk, bk, m);
        p.colours[RAMP_GREY + k] = rgb(8 * k, 8 * k, 8 * k);
    }
    return p;
}

constexpr PaletteTable paletteTable = makePalette();

}  // namespace

// Spelled out through the constexpr table so the array itself stays a plain
// constant that other modules index directly.
#define P8(n)                                                                                                          \
    paletteTable.colours[n], paletteTable.colours[n + 1], paletteTable.colours[n + 2], paletteTable.colours[n + 3],    \
        paletteTable.colours[n + 4], paletteTable.colours[n + 5], paletteTable.colours[n + 6],                         \
        paletteTable.colours[n + 7]
#define P32(n) P8(n), P8(n + 8), P8(n + 16), P8(n + 24)
const uint32_t palette[PALETTE_SIZE] = {P32(0), P32(32), P32(64), P32(96), P32(128), P32(160), P32(192)};
#undef P32
#undef P8

static_assert(paletteTable.colours[33] == 0xF0C0F0, "magenta ramp");
static_assert(paletteTable.colours[67] == 0xE06464, "red ramp");
static_assert(paletteTable.colours[100] == 0xD8D860, "yellow ramp");
static_assert(paletteTable.colours[131] == 0x80E080, "green ramp");
static_assert(paletteTable.colours[163] == 0x4040E0, "blue ramp");
static_assert(paletteTable.colours[200] == 0x404040, "grey ramp");
static_assert(paletteTable.colours[223] == 0xF8F8F8, "grey ramp stops short of white");
// The text drawing clears the pixels under a shadow rather than paint them.
static_assert(paletteTable.colours[0] == 0, "text shadows are black");

const int playerColourIndex[5] = {103, 163, 71, 39, 135};

// Nothing is known of a buffer nobody has drawn the background into yet.
DrawnAreas drawnAreas = {true, false, 0, {}, 0, {}, false, true, {}};

static_assert(PLATFORM_SPAN_PIXELS == 1 << DRAWN_COLUMN_SHIFT && PLATFORM_SPANS == DRAWN_COLUMNS,
              "the window's spans are the marks' columns");

namespace {

// Since the last present: the marks that were cleared, and whether anything
// changed that no mark tells of (so the window must look everywhere).
PlatformChanges clearedMarks;
bool everythingChanged = true;

// Adds the marks, the rectangles' columns and the particles' pixels, to changes.
void addMarks(PlatformChanges *changes)
{
    // A full field is marked no more: any of it may have changed.
    const int unmarkedRows = drawnAreas.fieldFull ? FIELD_HEIGHT : 0;
    for (int y = 0; y < unmarkedRows; y++) {
        changes->spans[y][0] = ~0ull;
        changes->spans[y][1] = (1ull << (DRAWN_COLUMNS - 64)) - 1;
    }
    for (int y = unmarkedRows; y < SCREEN_HEIGHT; y++) {
        changes->spans[y][0] |= drawnAreas.rows[y][0];
        changes->spans[y][1] |= drawnAreas.rows[y][1];
    }
    // The particles only ever reach the field, which a full field names whole.
    const int pixelCount = drawnAreas.fieldFull ? 0 : drawnAreas.pixelCount;
    for (int i = 0; i < pixelCount; i++) {
        const uint32_t at = drawnAreas.pixels[i];
        const uint32_t column = (at % SCREEN_WIDTH) >> DRAWN_COLUMN_SHIFT;
        changes->spans[at / SCREEN_WIDTH][column >> 6] |= 1ull << (column & 63);
    }
}

}  // namespace

void presentFrame()
{
    static PlatformChanges changes;
    const bool known = changesSincePresent(&changes);
    platform->present(frameBuffer.pixels, known ? &changes : nullptr);
    everythingChanged = false;
    std::memset(&clearedMarks, 0, sizeof clearedMarks);
}

bool changesSincePresent(PlatformChanges *changes)
{
    // While the areas are forgotten the drawing routines mark nothing.
    if (everythingChanged || drawnAreas.everywhere)
        return false;
    *changes = clearedMarks;
    addMarks(changes);
    return true;
}

void markEverythingChanged()
{
    everythingChanged = true;
}

void clearDrawnAreas()
{
    if (drawnAreas.everywhere)
        everythingChanged = true;
    else
        addMarks(&clearedMarks);
    // A field that filled up is likely to fill up again next frame: it is
    // then not marked from the start, and marked again the frame after one
    // that stayed below the limit.
    const bool wasFull = !drawnAreas.everywhere && drawnAreas.fieldSum > DRAWN_FIELD_LIMIT;
    drawnAreas.everywhere = false;
    std::memset(drawnAreas.rows, 0, sizeof drawnAreas.rows);
    drawnAreas.fieldFull = wasFull;
    drawnAreas.fieldSum = 0;
    drawnAreas.pixelCount = 0;
}

namespace {

// Bits first to last (inclusive) of one 64-bit word whose columns start at base.
inline uint64_t columnMask(int first, int last, int base)
{
    const int lo = first > base ? first - base : 0;
    const int hi = last < base + 63 ? last - base : 63;
    if (lo > hi)
        return 0;
    const uint64_t upTo = hi == 63 ? ~0ull : (1ull << (hi + 1)) - 1;
    return upTo & ~((1ull << lo) - 1);
}

}  // namespace

void markDrawn(int x, int y, int width, int height)
{
    const int left = x > 0 ? x : 0;
    const int top = y > 0 ? y : 0;
    const int right = x + width < SCREEN_WIDTH ? x + width : SCREEN_WIDTH;
    const int bottom = y + height < SCREEN_HEIGHT ? y + height : SCREEN_HEIGHT;
    if (left >= right || top >= bottom)
        return;
    const int first = left >> DRAWN_COLUMN_SHIFT;
    const int last = (right - 1) >> DRAWN_COLUMN_SHIFT;
    const uint64_t low = columnMask(first, last, 0);
    const uint64_t high = columnMask(first, last, 64);
    if (bottom > FIELD_HEIGHT) {
        if (!drawnAreas.statusMarking) {
            drawnAreas.statusDisturbed = true;
        } else {
            for (int row = top > FIELD_HEIGHT ? top : FIELD_HEIGHT; row < bottom; row++) {
                drawnAreas.statusRows[row - FIELD_HEIGHT][0] |= low;
                drawnAreas.statusRows[row - FIELD_HEIGHT][1] |= high;
            }
        }
    }
    if (drawnAreas.everywhere)
        return;
    int row = top;
    if (row < FIELD_HEIGHT) {
        const int fieldBottom = bottom < FIELD_HEIGHT ? bottom : FIELD_HEIGHT;
        // Summed on while the field is full, to tell whether it still is,
        // and no further than the limit, so that it cannot overflow.
        if (drawnAreas.fieldSum <= DRAWN_FIELD_LIMIT) {
            drawnAreas.fieldSum += ((last - first + 1) << DRAWN_COLUMN_SHIFT) * (fieldBottom - top);
            drawnAreas.fieldFull = drawnAreas.fieldFull || drawnAreas.fieldSum > DRAWN_FIELD_LIMIT;
        }
        if (drawnAreas.fieldFull)
            row = fieldBottom;
    }
    for (; row < bottom; row++) {
        drawnAreas.rows[row][0] |= low;
        drawnAreas.rows[row][1] |= high;
    }
}

void clearStatusFigures()
{
    std::memset(drawnAreas.statusRows, 0, sizeof drawnAreas.statusRows);
    drawnAreas.statusDisturbed = false;
}

void forgetDrawnAreas()
{
    drawnAreas.everywhere = true;
    drawnAreas.statusDisturbed = true;
    drawnAreas.pixelCount = 0;
    everythingChanged = true;
}
