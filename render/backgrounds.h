// The stars and waves pictures made at start-up, the per-frame play-field
// fill, the story screens' fill, and the status panel with its logo.
#pragma once

#include <cstdint>

const int STAR_COUNT = 1150;

extern uint32_t starsPicture[640 * 460];
// The waves are shades of magenta, red and blue alike and no green, so they
// are kept a byte a pixel: the frame composition reads back a quarter of
// the bytes, which stay in the cache from frame to frame.
extern uint8_t wavesShade[640 * 460];

inline uint32_t wavesPixel(int offset)
{
    return (uint32_t)wavesShade[offset] * 0x010001u;
}
extern char logoArt[32][33];

void generateBackgrounds();
void convertLogoArt();
void fillPlayfield();
// The same picture for the frame composition, painted only where something
// was drawn since it last ran (see DrawnAreas), when that is cheaper.
void restorePlayfield();
void fillStoryPlayfield();
void drawStatusPanel();
