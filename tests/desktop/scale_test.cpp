// The window scale for desktop sizes, the fullscreen letterbox, and the mouse and
// confinement mapping between window and game pixels (platform/sdl/sdl_scale).
#include "platform/sdl/sdl_scale.h"

#include <gtest/gtest.h>

TEST(WindowScale, LargestScaleWithinTheDesktop)
{
    struct Case {
        int width, height, scale;
    };
    static const Case CASES[] = {
        {800, 600, 1},    {1024, 768, 1},   {1280, 1024, 1},  {1366, 768, 1},
        {1440, 900, 1},   {1600, 900, 1},   {1920, 1080, 2},  {1920, 1040, 2},
        {1920, 1200, 2},  {2560, 1440, 2},  {2560, 1600, 3},  {3440, 1440, 2},
        {3840, 2160, 4},  {3840, 2110, 4},  {5120, 2880, 5},  {7680, 4320, 8},
        {640, 480, 1},    {320, 200, 1},    {0, 0, 1},        {-5, 100, 1},
    };
    for (const Case &c : CASES)
        EXPECT_EQ(windowScaleFor(c.width, c.height), c.scale) << c.width << "x" << c.height;
}

TEST(WindowScale, NeverMoreThanTheAreaBudget)
{
    // A window as large as the desktop would hide it: 1280x1024 on 1280x1024 is refused
    // although it fits, while the same window on a slightly taller screen is taken.
    EXPECT_EQ(windowScaleFor(1280, 1024), 1);
    EXPECT_EQ(windowScaleFor(1506, 1024), 2);
    EXPECT_EQ(windowScaleFor(1505, 1024), 1);
}

TEST(Letterbox, CentredAtTheLargestWholeScale)
{
    struct Case {
        int width, height, scale, offsetX, offsetY;
    };
    static const Case CASES[] = {
        {1920, 1080, 2, 320, 28}, {1280, 1024, 2, 0, 0},  {1366, 768, 1, 363, 128},
        {3840, 2160, 4, 640, 56}, {2560, 1440, 2, 640, 208}, {640, 512, 1, 0, 0},
        {1279, 1024, 1, 319, 256}, {600, 400, -1, -20, -56},
    };
    for (const Case &c : CASES) {
        Letterbox box = letterboxFor(c.width, c.height);
        EXPECT_EQ(box.scale, c.scale < 0 ? 1 : c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(box.offsetX, c.offsetX) << c.width << "x" << c.height;
        EXPECT_EQ(box.offsetY, c.offsetY) << c.width << "x" << c.height;
    }
}

TEST(MouseMapping, EveryWindowPixelOfAGamePixelMapsBackToIt)
{
    for (int scale = 1; scale <= 4; scale++) {
        Letterbox boxes[2] = {plainBox(scale), {scale, 37, 11}};
        for (const Letterbox &box : boxes) {
            static const int POINTS[][2] = {{0, 0}, {639, 511}, {320, 256}, {635, 460}, {1, 510}};
            for (const int *point : POINTS) {
                int left, top, right, bottom;
                gameRectToWindow(&box, point[0], point[1], point[0] + 1, point[1] + 1, &left, &top,
                                 &right, &bottom);
                ASSERT_EQ(right - left, scale);
                ASSERT_EQ(bottom - top, scale);
                for (int wy = top; wy < bottom; wy++) {
                    for (int wx = left; wx < right; wx++) {
                        int gx, gy;
                        windowToGame(&box, wx, wy, &gx, &gy);
                        EXPECT_EQ(gx, point[0]) << "scale " << scale << " at " << wx;
                        EXPECT_EQ(gy, point[1]) << "scale " << scale << " at " << wy;
                    }
                }
            }
        }
    }
}

TEST(MouseMapping, PositionsOutsideThePictureClampToItsEdges)
{
    Letterbox box = letterboxFor(1920, 1080);  // scale 2 at (320, 28)
    struct Case {
        int wx, wy, gx, gy;
    };
    static const Case CASES[] = {
        {0, 0, 0, 0},          {319, 27, 0, 0},       {320, 28, 0, 0},     {321, 29, 0, 0},
        {322, 30, 1, 1},       {1599, 1051, 639, 511}, {1600, 1052, 639, 511},
        {1919, 1079, 639, 511}, {-100, 500, 0, 236},   {960, 540, 320, 256},
    };
    for (const Case &c : CASES) {
        int gx, gy;
        windowToGame(&box, c.wx, c.wy, &gx, &gy);
        EXPECT_EQ(gx, c.gx) << c.wx << "," << c.wy;
        EXPECT_EQ(gy, c.gy) << c.wx << "," << c.wy;
    }
}

TEST(ConfinementMapping, FieldRectangleCoversExactlyItsGamePixels)
{
    // The play field's confinement, 635x460 at the top-left, right and bottom exclusive.
    struct Case {
        Letterbox box;
        int left, top, right, bottom;
    };
    static const Case CASES[] = {
        {{1, 0, 0}, 0, 0, 635, 460},
        {{2, 0, 0}, 0, 0, 1270, 920},
        {{3, 0, 0}, 0, 0, 1905, 1380},
        {{4, 0, 0}, 0, 0, 2540, 1840},
        {{2, 320, 28}, 320, 28, 1590, 948},
    };
    for (const Case &c : CASES) {
        int left, top, right, bottom;
        gameRectToWindow(&c.box, 0, 0, 635, 460, &left, &top, &right, &bottom);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(bottom, c.bottom);
        // The last window pixel inside is the last game pixel of the field.
        int gx, gy;
        windowToGame(&c.box, right - 1, bottom - 1, &gx, &gy);
        EXPECT_EQ(gx, 634);
        EXPECT_EQ(gy, 459);
    }
}
