// The stars and waves pictures made at start-up, the per-frame play-field
// fill, the story screens' fill, and the status panel with its logo. Called by
// start-up, the frame composition and the story screens.
#pragma once

#include <cstdint>

const int STAR_COUNT = 1150;
// The waves are painted in this many bands of rows, each on its own.
const int WAVE_PARTS = 3;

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

// Everything random in the two pictures, drawn from the game's generator:
// the stars, then the waves. Painting them draws nothing and touches nothing
// but the picture, so the parts may run at the same time as each other and
// as anything that leaves the pictures alone: paintStars, and paintWaves for
// each part 0 .. WAVE_PARTS - 1.
void chooseBackgrounds();
void paintStars();
void paintWaves(int part);
// All of it in one go.
void generateBackgrounds();
void convertLogoArt();
void fillPlayfield();
// The same picture for the frame composition, painted only where something
// was drawn since it last ran (see DrawnAreas), when that is cheaper. With
// keepStatusBar the caller will draw the same status bar figures as last
// time; true when they were left standing, so that it need not draw them.
bool restorePlayfield(bool keepStatusBar);
void fillStoryPlayfield();
void drawStatusPanel();
