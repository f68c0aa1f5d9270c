// The only routines that put sprites into the frame buffer: nine sprite
// blitters, each clipped to the play field. The frame composition calls them.
#pragma once

void drawEyeSprite(int x, int y, int s);
void drawLunaticSprite(int x, int y);
void drawBallSprite(int x, int y);
void drawLetterSprite(int x, int y, int s);
void drawHoleSprite(int x, int y, int s);
void drawShipSprite(int x, int y, int s);
void drawInspectorSprite(int x, int y);
void drawBBallSprite(int x, int y);
void drawApplepolisherSprite(int x, int y);
