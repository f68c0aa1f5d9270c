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
    uint16_t row[SCALE_MAX_SIDE];
    uint8_t rowWeight[SCALE_MAX_SIDE];
};

void prepareScaler(ScalerLayout *layout, const Letterbox *box);

// Draws output rows top..bottom-1 of the picture from the 640x512 source;
// target is output row top, rows pitchBytes apart.
void scaleRows(const ScalerLayout *layout, const uint32_t *source, int top, int bottom, uint32_t *target,
               int pitchBytes);

// The tests compare the SIMD and portable paths; the game leaves this on.
void scalerUseSimd(bool on);

// Compares each row of the frame with the last one shown, marks the rows that
// differ and copies them into last. Gives the number of rows that differ.
int markChangedRows(const uint32_t *frame, uint32_t *last, bool *changed);

// Bands of output rows (bottom exclusive) that show a changed source row,
// nearby bands merged; at most maxBands. Gives the number of bands.
struct RowBand {
    int top;
    int bottom;
};
int changedBands(const ScalerLayout *layout, const bool *changed, RowBand *bands, int maxBands);
