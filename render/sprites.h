// Every sprite of ships, creatures, holes, letters and the boss, computed
// once at start-up and read by the blitters. Pixel (x, y) of an N-pixel
// sprite is element x * N + y.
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

// The same sprites row-major for the blitters, made by generateSprites along
// with the tables: pixel (x, y) is element y * n + x of colour and keep.
// colour is 0 and keep all ones where the sprite is transparent, 0 where it
// is opaque, so a row is drawn as dst = (dst & keep) | colour with no
// branch; the opaque pixels of row y lie in columns first[y]..end[y] - 1,
// and solid[y] says that every pixel between them is opaque (a plain copy).
struct BlitSprite {
    int n;
    const uint32_t *colour;
    const uint32_t *keep;
    const unsigned char *first;
    const unsigned char *end;
    const unsigned char *solid;
};

enum SpriteTable {
    TABLE_EYES,
    TABLE_LUNATIC,
    TABLE_BALL,
    TABLE_LETTERS,
    TABLE_HOLES,
    TABLE_SHIPS,
    TABLE_INSPECTOR,
    TABLE_BBALL,
    TABLE_APPLEPOLISHER,
    SPRITE_TABLE_COUNT
};

// Sprite s of a table; s must be one the table holds.
const BlitSprite &blitSprite(int table, int s);
