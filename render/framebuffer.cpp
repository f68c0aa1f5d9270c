// Placeholder definitions until the module is written.
#include "render/framebuffer.h"

FrameBuffer frameBuffer{};
const uint32_t palette[PALETTE_SIZE] = {};
const int playerColourIndex[5] = {};
BitmapHeader bitmapHeader{};
void fillBitmapHeader() {}
void presentFrame() {}
