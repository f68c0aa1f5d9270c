// Shared set-up of the rendering tests: a known state of the globals the
// drawing reads, snapshots of the frame buffer and the pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "flow/levels.h"
#include "platform/headless/headless.h"
#include "render/backgrounds.h"
#include "render/blit.h"
#include "render/frame.h"
#include "services/framebuffer.h"
#include "render/sprites.h"
#include "services/controls.h"
#include "services/game_state.h"
#include "services/random.h"
#include "services/settings.h"
#include "services/window.h"
#include "world/objects.h"
#include "world/particles.h"

const int BUFFER_PIXELS = SCREEN_WIDTH * SCREEN_HEIGHT;

inline uint32_t pixelAt(int x, int y)
{
    return frameBuffer.pixels[y * SCREEN_WIDTH + x];
}

// Pixels written here, past the drawing routines, are news to the frame
// composition: its next frame paints the whole background.
inline void fillBuffer(uint32_t colour)
{
    for (int i = 0; i < BUFFER_PIXELS; i++)
        frameBuffer.pixels[i] = colour;
    forgetDrawnAreas();
}

// A sprite pixel (x, y) of sprite s in a table of n-pixel sprites.
inline uint32_t spritePixel(const uint32_t *table, int n, int s, int x, int y)
{
    return table[s * n * n + x * n + y];
}

// Globals as a fresh game would have them, sprites made, table empty.
class RenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform = &headlessPlatform;
        headlessReset();
        // Tests write the buffer directly too.
        forgetDrawnAreas();
        generateSprites();
        convertLogoArt();
        std::memset(objects, 0, sizeof objects);
        objectCount = 0;
        std::memset(particles, 0, sizeof particles);
        helpMode = 0;
        paused = false;
        appMode = MODE_GAME;
        gameMode = 1;
        level = 0;
        background = 0;
        playerCount = 1;
    }

    // A live object of the given type centred at (x, y).
    GameObject &place(int slot, int type, float x, float y, int radius)
    {
        GameObject &o = objects[slot];
        o = GameObject{};
        o.type = type;
        o.live = 1;
        o.target = -1;
        o.radius = radius;
        o.x = x;
        o.y = y;
        o.letter = ' ';
        if (slot >= objectCount)
            objectCount = slot + 1;
        return o;
    }
};

// A copy of the whole buffer, for comparing one way of drawing with another.
struct Snapshot {
    uint32_t pixels[BUFFER_PIXELS];
    void take()
    {
        std::memcpy(pixels, frameBuffer.pixels, sizeof pixels);
    }
};

// Number of pixels that differ between the buffer and a snapshot; the first
// difference goes to *where when asked.
inline int countDifferences(const Snapshot &s, int *firstX = nullptr, int *firstY = nullptr)
{
    int n = 0;
    for (int i = 0; i < BUFFER_PIXELS; i++) {
        if (s.pixels[i] != frameBuffer.pixels[i]) {
            if (n == 0 && firstX) {
                *firstX = i % SCREEN_WIDTH;
                *firstY = i / SCREEN_WIDTH;
            }
            n++;
        }
    }
    return n;
}
