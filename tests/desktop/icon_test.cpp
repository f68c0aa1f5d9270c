// The window icon built into the SDL game (genicons --array at build time)
// against the icon drawn now at the same size (platform/sdl/sdl_icon), and the
// icon drawn at every small size without a pixel outside its own.
#include "platform/sdl/sdl_icon.h"

#include <gtest/gtest.h>

namespace {

const uint32_t builtIn[32 * 32] = {
#include "window_icon.inc"
};

TEST(windowIcon, BuiltInPixelsAreTheIconDrawnAt32)
{
    static uint32_t drawn[32 * 32];
    drawIcon(32, drawn);
    for (int i = 0; i < 32 * 32; i++)
        ASSERT_EQ(builtIn[i], drawn[i]) << "pixel (" << i % 32 << ", " << i / 32 << ")";
    // Round: the corners are clear, the middle is not.
    EXPECT_EQ(builtIn[0] >> 24, 0u);
    EXPECT_NE(builtIn[16 * 32 + 16] >> 24, 0u);
}

// The icon is drawn at any size, down to a pixel: every size stays inside
// its own size x size pixels (a guard after them must stay as it was).
TEST(windowIcon, EverySizeStaysInsideItsPixels)
{
    const uint32_t GUARD = 0xA5A5A5A5u;
    static uint32_t pixels[48 * 48 + 64];
    for (int size = 1; size <= 48; size++) {
        SCOPED_TRACE(size);
        for (uint32_t &p : pixels)
            p = GUARD;
        drawIcon(size, pixels);
        for (int i = size * size; i < size * size + 64; i++)
            ASSERT_EQ(pixels[i], GUARD) << "written past the icon at " << i - size * size;
    }
}

}  // namespace
