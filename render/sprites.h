// Every sprite of ships, creatures, holes, letters and the boss, computed
// once at start-up. Pixel (x, y) of an N-pixel sprite is element x * N + y.
#pragma once

#include <cstdint>

extern uint32_t eyeSprites[5 * 10 * 10];
extern uint32_t lunaticSprite[10 * 10];
extern uint32_t ballSprite[16 * 16];
extern uint32_t letterSprites[5 * 16 * 16];
extern uint32_t holeSprites[2 * 24 * 24];
extern uint32_t shipSprites[5 * 28 * 28];
extern uint32_t inspectorSprite[28 * 28];
extern uint32_t bballSprite[32 * 32];
extern uint32_t applepolisherSprite[64 * 64];

void generateSprites();
