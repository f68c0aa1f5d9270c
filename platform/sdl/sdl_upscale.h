// Drawing the 640x512 picture at its window size: whole-number pixel
// repetition (SSE2 where the compiler has it), or the next whole scale
// smoothed down with linear filtering, and the parts that changed since the
// last frame shown. No SDL; the SDL present routines draw with it into the
// window's image, or into a renderer's texture.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "platform/sdl/sdl_scale.h"

// The scaler's tables for one picture size: for every output column and row,
// the source pixel it shows and the weight (0..255, out of 256) of the next
// source pixel blended into it; 0 means the pixel alone.
struct ScalerLayout {
    int scale;
    bool smoothed;
    int width;
    int height;
    uint16_t column[SCALE_MAX_SIDE];
    uint8_t columnWeight[SCALE_MAX_SIDE];
    // For the vector filter: the second pixel's column (the first's where it
    // has no weight, so nothing is read past a row), and the weight in each
    // of four 16-bit lanes.
    uint16_t columnNext[SCALE_MAX_SIDE];
    uint64_t columnLanes[SCALE_MAX_SIDE];
    // The output columns and rows that show each source column and row
    // (first, and one past the last), for drawing single pixels.
    uint16_t columnFirst[640];
    uint16_t columnEnd[640];
    uint16_t rowFirst[512];
    uint16_t rowEnd[512];
    uint16_t row[SCALE_MAX_SIDE];
    uint8_t rowWeight[SCALE_MAX_SIDE];
};

void prepareScaler(ScalerLayout *layout, const Letterbox *box);

// Draws output rows top..bottom-1, columns left..right-1 of the picture from
// the 640x512 source; target is output pixel (left, top), rows pitchBytes apart.
void scaleRows(const ScalerLayout *layout, const uint32_t *source, int top, int bottom, int left, int right,
               uint32_t *target, int pitchBytes);

// The tests compare the SIMD and portable paths; the game leaves this on.
void scalerUseSimd(bool on);

// The picture is compared with the last one shown in tiles of this many
// pixels; only tiles that changed are drawn and sent again.
const int TILE_WIDTH = 32;
const int TILE_HEIGHT = 16;
const int TILE_COLUMNS = 640 / TILE_WIDTH;
const int TILE_ROWS = 512 / TILE_HEIGHT;

// Compares the frame with the last one shown, marks the tiles that differ
// (tiles[row * TILE_COLUMNS + column]) and copies their changed rows into
// last. Only the spans in changes (the present's, null for everything) are
// compared; the rest is taken to be as last has it. Gives the number of
// tiles that differ.
int markChangedTiles(const uint32_t *frame, uint32_t *last, const PlatformChanges *changes, bool *tiles);

// The same, drawing as it goes: the output pixels that show each source pixel
// that differs are drawn into the picture at target (output pixel 0, 0; rows
// pitchBytes apart) at once, so a frame where a few hundred scattered pixels
// moved costs the comparison and those pixels.
int drawChangedPixels(const ScalerLayout *layout, const uint32_t *frame, uint32_t *last, const PlatformChanges *changes,
                      bool *tiles, uint32_t *target, int pitchBytes);

// A rectangle of the picture in output pixels, bottom and right exclusive.
struct RowBand {
    int top;
    int bottom;
    int left;
    int right;
};

// As many rectangles as runs of changed tiles can be (a checkerboard), so
// scattered changes are never sent as one large rectangle.
const int MAX_BANDS = TILE_ROWS * TILE_COLUMNS / 2;

// The rectangles of the picture that show the changed tiles: runs of tiles
// across, and runs that repeat the one above joined downwards. At most
// maxBands; past that the last one grows to hold the rest. Gives the number.
int changedBands(const ScalerLayout *layout, const bool *tiles, RowBand *bands, int maxBands);
