// The window icon built into the SDL game (genicons --array at build time)
// against the icon drawn now at the same size (platform/sdl/sdl_icon).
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

}  // namespace
