// The 640x512 picture everything is drawn into, its palette and player
// colours, and presentFrame, which hands the whole picture to the window.
#pragma once

#include <cstdint>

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
