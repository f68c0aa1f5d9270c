// The only routines that put sprites and text into the frame buffer: nine
// sprite blitters clipped to the play field, and the 8x8 font clipped to the buffer.
#pragma once

#include <cstdint>

extern const unsigned char font8x8[128 * 8];
extern uint32_t textColour;

void drawEyeSprite(int x, int y, int s);
void drawLunaticSprite(int x, int y);
void drawBallSprite(int x, int y);
void drawLetterSprite(int x, int y, int s);
void drawHoleSprite(int x, int y, int s);
void drawShipSprite(int x, int y, int s);
void drawInspectorSprite(int x, int y);
void drawBBallSprite(int x, int y);
void drawApplepolisherSprite(int x, int y);

void drawText(int x, int y, const char *text);
void drawTextWhite(int x, int y, const char *text);
void drawTextRed(int x, int y, const char *text);
void drawTextPlayer(int x, int y, const char *text, int p);
void drawTextBlack(int x, int y, const char *text);
