// The 640x512 picture everything is drawn into, its palette and player
// colours, presentFrame, which hands the picture to the window with the parts
// that may have changed, and the record of where the drawing routines drew
// since the frame composition last put the play field's background back.
#pragma once

#include <cstdint>

#include "platform/platform.h"

const int SCREEN_WIDTH = 640;
const int SCREEN_HEIGHT = 512;
const int FIELD_HEIGHT = 460;
const uint32_t TRANSPARENT_PIXEL = 0xFFFFFFFFu;
const int PALETTE_SIZE = 224;

enum {
    RAMP_MAGENTA = 32,
    RAMP_RED = 64,
    RAMP_YELLOW = 96,
    RAMP_GREEN = 128,
    RAMP_BLUE = 160,
    RAMP_GREY = 192
};

// Pixels 0x00RRGGBB, row-major, top row first: pixel (x, y) is element y * 640 + x.
struct FrameBuffer {
    uint32_t pixels[SCREEN_WIDTH * SCREEN_HEIGHT];
};

extern FrameBuffer frameBuffer;
extern const uint32_t palette[PALETTE_SIZE];
extern const int playerColourIndex[5];

void presentFrame();

// Whether the drawing routines may take their 256-bit ways on a machine that
// has them; the narrower ways give the same pixels, and tests switch this
// off to hold them to it.
extern bool wideVectorsAllowed;

// Every routine that draws into the buffer notes where: the sprites, text
// and lines a rectangle each, kept as the 8-pixel columns it touches in each
// row, the particles their single pixels. The frame composition puts the
// background back under these only, and over the whole field when they are
// unknown (`everywhere`: a story screen covered it, or the pixels overflowed)
// or would cost more than the whole copy.
const int DRAWN_COLUMN_SHIFT = 3;
const int DRAWN_COLUMNS = SCREEN_WIDTH >> DRAWN_COLUMN_SHIFT;
const int DRAWN_PIXEL_CAPACITY = 8192;
// Once the rectangles drawn on the field add up to more than the field
// itself, restoring under them would cost about what the whole copy does,
// so the field stops being marked (`fieldFull`) and is copied whole; the
// status bar below it is still marked row by row.
const int DRAWN_FIELD_LIMIT = SCREEN_WIDTH * FIELD_HEIGHT;

struct DrawnAreas {
    bool everywhere;
    bool fieldFull;
    // What the field's rectangles add up to, in pixels of whole 8-pixel columns.
    int fieldSum;
    // Bit c of word c / 64: row y has been drawn on in columns 8c to 8c + 7.
    // While fieldFull is set, the field's rows are left as they were.
    uint64_t rows[SCREEN_HEIGHT][2];
    int pixelCount;
    uint32_t pixels[DRAWN_PIXEL_CAPACITY];  // offsets into the buffer
    // The status bar below the field shows the same figures frame after
    // frame; the frame composition leaves them standing while they stay the
    // same. While statusMarking is set the status bar is drawing its figures,
    // whose columns are also noted in statusRows (row FIELD_HEIGHT + r is
    // statusRows[r]) until they are painted over; anything else drawn below
    // the field, or a forget, sets statusDisturbed.
    bool statusMarking;
    bool statusDisturbed;
    uint64_t statusRows[SCREEN_HEIGHT - FIELD_HEIGHT][2];
};

extern DrawnAreas drawnAreas;

// The status bar's rows are bare grey again: no figures stand there, and
// nothing else drawn there since counts.
void clearStatusFigures();

// Notes a rectangle drawn over, clipped to the buffer.
void markDrawn(int x, int y, int width, int height);
// Whoever changes pixels without the drawing routines calls this: the next
// frame then paints its whole background again, and the next present may
// have changed anywhere.
void forgetDrawnAreas();
// The frame composition, once it has put the background back under the
// marks: clears them, keeping their rows for the next present.
void clearDrawnAreas();

// presentFrame tells the window which parts may differ from the picture it
// presented last, so that the window looks at those only: the areas marked
// now, the areas whose marks clearDrawnAreas took away since (the background
// went back there), and everything once the areas were forgotten or this was
// called. Whoever paints over the whole picture in a way the marks still
// describe (the field filled afresh, the status panel) calls it.
void markEverythingChanged();
// Those parts as presentFrame would hand them over now, in the marks' own
// 8-pixel columns; false when anything may differ.
bool changesSincePresent(PlatformChanges *changes);
