// The 8x8 font and text drawing into the frame buffer, clipped to the whole
// 640x512 picture: the menu, banners, story screens, labels and "PAUSED".
#pragma once

#include <cstdint>

extern const unsigned char font8x8[128 * 8];
// The colour drawText writes in; the coloured variants leave it at their text colour.
extern uint32_t textColour;

void drawText(int x, int y, const char *text);
void drawTextWhite(int x, int y, const char *text);
void drawTextRed(int x, int y, const char *text);
void drawTextPlayer(int x, int y, const char *text, int p);
void drawTextBlack(int x, int y, const char *text);
