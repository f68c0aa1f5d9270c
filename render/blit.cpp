// Placeholder definitions until the module is written.
#include "render/blit.h"

const unsigned char font8x8[128 * 8] = {};
uint32_t textColour{};
void drawEyeSprite(int x, int y, int s) {}
void drawLunaticSprite(int x, int y) {}
void drawBallSprite(int x, int y) {}
void drawLetterSprite(int x, int y, int s) {}
void drawHoleSprite(int x, int y, int s) {}
void drawShipSprite(int x, int y, int s) {}
void drawInspectorSprite(int x, int y) {}
void drawBBallSprite(int x, int y) {}
void drawApplepolisherSprite(int x, int y) {}
void drawText(int x, int y, const char *text) {}
void drawTextWhite(int x, int y, const char *text) {}
void drawTextRed(int x, int y, const char *text) {}
void drawTextPlayer(int x, int y, const char *text, int p) {}
void drawTextBlack(int x, int y, const char *text) {}
