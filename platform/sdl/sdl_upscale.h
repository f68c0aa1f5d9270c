// Drawing the 640x512 picture at its window size: whole-number pixel
// repetition (SSE2 where the compiler has it), or the next whole scale
// smoothed down with linear filtering, and the rows that changed since the last
// frame shown. No SDL; the SDL present routine draws into its texture with it.
#pragma once

#include <cstdint>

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

// The pixels of one source row that changed since the last frame shown,
// left..right-1; left == right when none did.
struct RowSpan {
    int left;
    int right;
};

// Compares each row of the frame with the last one shown, notes the span of
// each row that differs (widened to whole groups of four pixels) and copies
// it into last. Gives the number of rows that differ.
int markChangedRows(const uint32_t *frame, uint32_t *last, RowSpan *spans);

// Rectangles of the picture (output rows and columns, bottom and right
// exclusive) that show changed source pixels; rows close together are merged
// into one band as wide as all of them. At most maxBands. Gives the number of bands.
struct RowBand {
    int top;
    int bottom;
    int left;
    int right;
};
int changedBands(const ScalerLayout *layout, const RowSpan *spans, RowBand *bands, int maxBands);
