// The stars and waves pictures made at start-up, the per-frame play-field
// fill, the story screens' fill, and the status panel with its logo.
#pragma once

#include <cstdint>

const int STAR_COUNT = 1150;

extern uint32_t starsPicture[640 * 460];
extern uint32_t wavesPicture[640 * 460];
extern char logoArt[32][33];

void generateBackgrounds();
void convertLogoArt();
void fillPlayfield();
// The same picture for the frame composition, painted only where something
// was drawn since it last ran (see DrawnAreas), when that is cheaper.
void restorePlayfield();
void fillStoryPlayfield();
void drawStatusPanel();
