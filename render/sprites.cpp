// Placeholder definitions until the module is written.
#include "render/sprites.h"

uint32_t eyeSprites[5 * 10 * 10]{};
uint32_t lunaticSprite[10 * 10]{};
uint32_t ballSprite[16 * 16]{};
uint32_t letterSprites[5 * 16 * 16]{};
uint32_t holeSprites[2 * 24 * 24]{};
uint32_t shipSprites[5 * 28 * 28]{};
uint32_t inspectorSprite[28 * 28]{};
uint32_t bballSprite[32 * 32]{};
uint32_t applepolisherSprite[64 * 64]{};
void generateSprites() {}
