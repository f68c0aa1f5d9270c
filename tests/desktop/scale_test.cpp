// The picture's place in any output (sharp whole scales, smoothed ones), the
// window size for a table of work areas, frames and display scales, and the
// mouse and confinement mapping between window and game pixels
// (platform/sdl/sdl_scale).
#include "platform/sdl/sdl_scale.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// One output size and the letterbox it must give. The scale is the whole number the picture is
// drawn at, so for a smoothed case it is larger than the size shown: at 1366x768 the scale is 2,
// but the picture is 960x768, since 768 * 640 / 512 = 960.
struct BoxCase {
    int width, height;
    int scale;
    bool smoothed;
    // Offsets are half of what is left over, rounded down: 711 - 640 = 71 columns give an offset
    // of 35.
    int pictureWidth, pictureHeight, offsetX, offsetY;
};

// Uses EXPECT, so one bad output reports all its wrong fields, each with the size that caused it.
void expectBox(const Letterbox &box, const BoxCase &c, const char *what)
{
    EXPECT_EQ(box.scale, c.scale) << what << " " << c.width << "x" << c.height;
    EXPECT_EQ(box.smoothed, c.smoothed) << what << " " << c.width << "x" << c.height;
    EXPECT_EQ(box.width, c.pictureWidth) << what << " " << c.width << "x" << c.height;
    EXPECT_EQ(box.height, c.pictureHeight) << what << " " << c.width << "x" << c.height;
    EXPECT_EQ(box.offsetX, c.offsetX) << what << " " << c.width << "x" << c.height;
    EXPECT_EQ(box.offsetY, c.offsetY) << what << " " << c.width << "x" << c.height;
}

}  // namespace

// The limiting side is the one that holds the fewest multiples of 640 or 512. At 1700x1050 that is
// the height: scale 2 takes 1024 of 1050 rows, about 97%, and stays sharp. At 1366x768 scale 1
// would take only 512 of 768 rows, so scale 2 is filtered down to all 768.
TEST(Letterbox, SharpWhereAWholeScaleFillsNinetyPercentElseTheNextSmoothedDown)
{
    // At 9000x9000 a scale of 14 would fit, but 12 is the highest given, which leaves (9000 -
    // 7680) / 2 = 660 columns at the left.
    static const BoxCase CASES[] = {
        // Whole scales that fill at least 90% of the limiting side.
        {1920, 1080, 2, false, 1280, 1024, 320, 28},
        {1280, 1024, 2, false, 1280, 1024, 0, 0},
        {1700, 1050, 2, false, 1280, 1024, 210, 13},
        {640, 512, 1, false, 640, 512, 0, 0},
        {3840, 2160, 4, false, 2560, 2048, 640, 56},
        {7680, 4320, 8, false, 5120, 4096, 1280, 112},
        {711, 569, 1, false, 640, 512, 35, 28},  // width limits: 640 is 90.01% of 711
        // Too much left empty: the next whole scale, smoothed to fill the side.
        {712, 570, 2, true, 712, 570, 0, 0},
        {1366, 768, 2, true, 960, 768, 203, 0},
        {1216, 973, 2, true, 1216, 973, 0, 0},
        {2560, 1440, 3, true, 1800, 1440, 380, 0},
        {1000, 1200, 2, true, 1000, 800, 0, 200},
        {800, 600, 2, true, 750, 600, 25, 0},
        // Smaller than the picture: smoothed down, never cut.
        {600, 400, 1, true, 500, 400, 50, 0},
        {320, 256, 1, true, 320, 256, 0, 0},
        // Past an 8K display the scale stops growing; nonsense gives the picture as it is.
        {9000, 9000, 12, false, 7680, 6144, 660, 1428},
        {0, 0, 1, false, 640, 512, 0, 0},
        {-5, 100, 1, false, 640, 512, 0, 0},
    };
    for (const BoxCase &c : CASES)
        expectBox(letterboxFor(c.width, c.height), c, "output");
}

// Sweeps sizes between the hand-picked ones, from half the picture's size upwards. The upper end
// stays well below the scale limit of 12; past that limit the 90% rule no longer holds, as 7680 of
// 9000 is only 85%.
TEST(Letterbox, NeverAOneToOnePictureInABigOutput)
{
    for (int width = 320; width <= 4000; width += 13) {
        for (int height = 256; height <= 2400; height += 11) {
            Letterbox box = letterboxFor(width, height);
            ASSERT_LE(box.offsetX + box.width, width);
            ASSERT_LE(box.offsetY + box.height, height);
            ASSERT_GE(box.offsetX, 0);
            ASSERT_GE(box.offsetY, 0);
            // The limiting side is at least 90% filled, by either kind of picture.
            bool fills = box.width * 10 >= width * 9 || box.height * 10 >= height * 9;
            // One filled side is enough, because the shape of the output decides how much the
            // other leaves empty: 2560x1440 uses all 1440 rows but only 1800 of 2560 columns.
            ASSERT_TRUE(fills) << width << "x" << height;
            if (!box.smoothed) {
                ASSERT_EQ(box.width, 640 * box.scale);
                ASSERT_EQ(box.height, 512 * box.scale);
            } else {
                // Drawn at the next whole scale above the picture, then filtered down.
                ASSERT_GT(640 * box.scale, box.width) << width << "x" << height;
                // Together with the check above, this pins the scale to the next whole one: a
                // picture 960 wide lies between 640 and 1280, so its scale must be 2.
                ASSERT_LE(640 * (box.scale - 1), box.width) << width << "x" << height;
                // The shape is compared by cross-multiplying, which avoids division. One row too
                // many or too few changes the difference by 640, so that is the rounding allowed:
                // 712x570 gives 364544 - 364800 = -256.
                ASSERT_LE(std::abs(box.width * 512 - box.height * 640), 640) << "keeps the picture's shape";
            }
        }
    }
}

// The area and frame are in window units, and the percentage turns them into output pixels, where
// the scale is chosen. At 150% an area of 1280x720 units is 1920x1080 pixels, which holds a
// 1280x1024 picture at scale 2; converted back and rounded up, that is a window of 854x683.
TEST(WindowSize, LargestPictureTheWorkAreaAllows)
{
    struct Case {
        const char *desktop;
        // The frame is taken off the area before anything is chosen: 1000 rows less 23 and 4 leave
        // 973, and 973 * 640 / 512 gives the width of 1216.
        int areaWidth, areaHeight, left, top, right, bottom, percent;
        // Width and height are in window units, while scale and smoothed describe the picture in
        // output pixels. That is why 1280x1024 appears with scale 2 at 100% and with scale 4 at
        // 200%.
        int width, height, scale;
        bool smoothed;
    };
    // The last three rows are the fallbacks: without a usable area the window is the plain 640x512
    // picture, and a percentage of 0 counts as 100.
    static const Case CASES[] = {
        {"1080p, no panel or frame", 1920, 1080, 0, 0, 0, 0, 100, 1280, 1024, 2, false},
        {"1080p, 40-row panel", 1920, 1040, 0, 0, 0, 0, 100, 1280, 1024, 2, false},
        {"1080p, work area 1000 rows, openbox frame", 1920, 1000, 1, 23, 1, 4, 100, 1216, 973, 2, true},
        {"1080p, panel and a thick frame", 1920, 1040, 5, 30, 5, 5, 100, 1256, 1005, 2, true},
        {"SXGA, no frame", 1280, 1024, 0, 0, 0, 0, 100, 1280, 1024, 2, false},
        {"SXGA, title bar", 1280, 1024, 0, 24, 0, 0, 100, 1250, 1000, 2, true},
        {"laptop 1366x768", 1366, 768, 0, 30, 0, 0, 100, 923, 738, 2, true},
        {"1440p, panel and frame", 2560, 1400, 0, 30, 0, 0, 100, 1713, 1370, 3, true},
        {"4K at one pixel a unit", 3840, 2160, 0, 0, 0, 0, 100, 2560, 2048, 4, false},
        {"4K at 200%, frame in units", 1920, 1080, 0, 30, 0, 0, 200, 1280, 1024, 4, false},
        {"1080p at 150%", 1280, 720, 0, 0, 0, 0, 150, 854, 683, 2, false},
        {"800x600", 800, 600, 0, 0, 0, 0, 100, 750, 600, 2, true},
        {"640x480", 640, 480, 0, 0, 0, 0, 100, 600, 480, 1, true},
        {"no work area known", 0, 0, 0, 0, 0, 0, 100, 640, 512, 1, false},
        {"a frame larger than the screen", 640, 480, 400, 400, 400, 400, 100, 640, 512, 1, false},
        {"a nonsense display scale", 1920, 1080, 0, 0, 0, 0, 0, 1280, 1024, 2, false},
    };
    for (const Case &c : CASES) {
        WindowChoice choice = windowSizeFor(c.areaWidth, c.areaHeight, c.left, c.top, c.right, c.bottom, c.percent);
        EXPECT_EQ(choice.width, c.width) << c.desktop;
        EXPECT_EQ(choice.height, c.height) << c.desktop;
        EXPECT_EQ(choice.picture.scale, c.scale) << c.desktop;
        EXPECT_EQ(choice.picture.smoothed, c.smoothed) << c.desktop;
    }
}

TEST(WindowSize, FitsTheAreaAndTheSmallerSideIsFilled)
{
    // Left, top, right and bottom, in the order windowSizeFor takes them.
    static const int FRAMES[][4] = {{0, 0, 0, 0}, {1, 23, 1, 4}, {5, 30, 5, 5}};
    static const int PERCENTS[] = {100, 125, 150, 200};
    for (const int *frame : FRAMES) {
        for (int percent : PERCENTS) {
            // The smallest area less the thickest frame is still 690x525, larger than the picture,
            // so the 640x512 fallback, which could exceed the area, does not come into this sweep.
            for (int areaWidth = 700; areaWidth <= 4000; areaWidth += 57) {
                for (int areaHeight = 560; areaHeight <= 2400; areaHeight += 43) {
                    WindowChoice choice =
                        windowSizeFor(areaWidth, areaHeight, frame[0], frame[1], frame[2], frame[3], percent);
                    int clientWidth = areaWidth - frame[0] - frame[2];
                    int clientHeight = areaHeight - frame[1] - frame[3];
                    ASSERT_LE(choice.width, clientWidth);
                    ASSERT_LE(choice.height, clientHeight);
                    // The window reaches 90% of the area's limiting side (one unit of rounding).
                    bool filled =
                        (choice.width + 1) * 10 >= clientWidth * 9 || (choice.height + 1) * 10 >= clientHeight * 9;
                    // Either side may be the limiting one, so reaching 90% on one of them passes.
                    ASSERT_TRUE(filled) << areaWidth << "x" << areaHeight << " at " << percent << "%";
                    // And the picture fills the window it gets (a pixel of rounding at most).
                    int outputWidth = choice.width * percent / 100;
                    int outputHeight = choice.height * percent / 100;
                    // Window sizes are whole units, so the output can be slightly larger than the
                    // picture: 854 units at 150% are 1281 pixels around a picture of 1280.
                    ASSERT_TRUE(choice.picture.width + 2 >= outputWidth || choice.picture.height + 2 >= outputHeight)
                        << areaWidth << "x" << areaHeight << " at " << percent << "%";
                }
            }
        }
    }
}

namespace {

// The maps the mapping tests go through: sharp and smoothed pictures, letterboxed
// or filling the window, and HiDPI windows with more pixels than units.
struct MapCase {
    const char *what;
    // Window size in the units the mouse reports, output size in pixels. They differ only for the
    // HiDPI entries.
    int windowWidth, windowHeight, outputWidth, outputHeight;
};
// The 150% entry has slightly different ratios for its two axes, 1281 / 854 and 1024 / 683, so
// each axis needs its own conversion.
const MapCase MAPS[] = {
    {"1x", 640, 512, 640, 512},
    {"2x", 1280, 1024, 1280, 1024},
    {"3x letterboxed", 2000, 1600, 2000, 1600},
    {"2x fullscreen 1080p", 1920, 1080, 1920, 1080},
    {"2x in a resized window", 1700, 1050, 1700, 1050},
    {"smoothed, filling", 1216, 973, 1216, 973},
    {"smoothed, letterboxed", 1366, 768, 1366, 768},
    {"smoothed 3x down", 1713, 1370, 1713, 1370},
    {"smoothed below 1x", 500, 400, 500, 400},
    {"HiDPI 200%, 4x", 1280, 1024, 2560, 2048},
    {"HiDPI 150%, 2x", 854, 683, 1281, 1024},
    {"HiDPI 200%, smoothed", 700, 540, 1400, 1080},
};

}  // namespace

// One sweep tests both axes, passing the same position as x and y. It starts and ends 20 units
// outside the window, so the clamped positions must keep the order too.
TEST(MouseMapping, GoesAcrossThePictureInOrderReachingEveryGamePixel)
{
    for (const MapCase &m : MAPS) {
        MouseMap map = mouseMapFor(m.windowWidth, m.windowHeight, m.outputWidth, m.outputHeight);
        // Compares output pixels per game pixel with output pixels per window unit,
        // cross-multiplied. Only the 500x400 entry fails it: 500 positions cannot reach 640
        // columns, so skipped pixels are allowed there.
        bool big = map.box.width * m.windowWidth >= 640 * m.outputWidth;  // at least a window unit a pixel
        int previousX = 0, previousY = 0;
        bool seenX[640] = {}, seenY[512] = {};
        int longest = m.windowWidth > m.windowHeight ? m.windowWidth : m.windowHeight;
        for (int w = -20; w < longest + 20; w++) {
            int gx, gy;
            windowToGame(&map, w, w, &gx, &gy);
            ASSERT_GE(gx, previousX) << m.what << " at " << w;
            ASSERT_GE(gy, previousY) << m.what << " at " << w;
            if (big) {
                ASSERT_LE(gx - previousX, 1) << m.what << " at " << w;
                ASSERT_LE(gy - previousY, 1) << m.what << " at " << w;
            }
            // The indexes rely on windowToGame clamping to 639 and 511. Negative values are
            // already ruled out, since the previous position starts at 0 and may not decrease.
            seenX[gx] = seenY[gy] = true;
            previousX = gx;
            previousY = gy;
        }
        if (big) {
            for (int g = 0; g < 640; g++)
                ASSERT_TRUE(seenX[g]) << m.what << " column " << g;
            for (int g = 0; g < 512; g++)
                ASSERT_TRUE(seenY[g]) << m.what << " row " << g;
        }
    }
}

TEST(MouseMapping, EachPositionLandsOnTheGamePixelShownUnderIt)
{
    // The centre of the window pixel, in output pixels, lies in the part of the
    // picture that shows that game pixel.
    for (const MapCase &m : MAPS) {
        MouseMap map = mouseMapFor(m.windowWidth, m.windowHeight, m.outputWidth, m.outputHeight);
        for (int w = 0; w < m.windowWidth; w += 7) {
            // Half a unit is added to reach the centre, then the result is converted to output
            // pixels and measured from the picture's left edge. At 1920x1080, position 322 gives
            // 322.5 - 320 = 2.5, inside game pixel 1, which covers 2 up to 4 at scale 2.
            double centre = (w + 0.5) * m.outputWidth / m.windowWidth - map.box.offsetX;
            // Positions over the empty borders show no game pixel, so there is nothing to compare.
            if (centre < 0 || centre >= map.box.width)
                continue;
            int gx, gy;
            windowToGame(&map, w, 0, &gx, &gy);
            // The tiny margin absorbs floating-point error when a centre falls exactly on the
            // border between two game pixels.
            EXPECT_LE(gx * (double)map.box.width / 640, centre + 1e-9) << m.what << " at " << w;
            EXPECT_GT((gx + 1) * (double)map.box.width / 640, centre - 1e-9) << m.what << " at " << w;
        }
    }
}

TEST(MouseMapping, PositionsOutsideThePictureClampToItsEdges)
{
    MouseMap map = mouseMapFor(1920, 1080, 1920, 1080);  // scale 2 at (320, 28)
    struct Case {
        int wx, wy, gx, gy;
    };
    // Positions 1599,1051 are the last inside the picture and 1600,1052 the first outside. The
    // axes clamp separately: -100,500 gives column 0 but still row (500 - 28) / 2 = 236.
    static const Case CASES[] = {
        {0, 0, 0, 0},        {319, 27, 0, 0},        {320, 28, 0, 0},        {321, 29, 0, 0},
        {322, 30, 1, 1},     {1599, 1051, 639, 511}, {1600, 1052, 639, 511}, {1919, 1079, 639, 511},
        {-100, 500, 0, 236}, {960, 540, 320, 256},
    };
    for (const Case &c : CASES) {
        int gx, gy;
        windowToGame(&map, c.wx, c.wy, &gx, &gy);
        EXPECT_EQ(gx, c.gx) << c.wx << "," << c.wy;
        EXPECT_EQ(gy, c.gy) << c.wx << "," << c.wy;
    }
}

// Checks gameRectToWindow against windowToGame, so a change to the rounding of one must be matched
// in the other. At scale 2 without borders, column 320 alone becomes 640 up to 642, while 639 and
// 642 must map outside it.
TEST(ConfinementMapping, RectanglesCoverExactlyThePositionsThatMapIntoThem)
{
    // The play field's confinement (635x460 at the top-left), single pixels
    // and a rectangle in the middle; right and bottom exclusive.
    static const int RECTS[][4] = {
        {0, 0, 635, 460}, {0, 0, 1, 1}, {320, 256, 321, 257}, {100, 50, 400, 300}, {638, 510, 640, 512},
    };
    for (const MapCase &m : MAPS) {
        MouseMap map = mouseMapFor(m.windowWidth, m.windowHeight, m.outputWidth, m.outputHeight);
        for (const int *r : RECTS) {
            int left, top, right, bottom;
            gameRectToWindow(&map, r[0], r[1], r[2], r[3], &left, &top, &right, &bottom);
            // Three positions beyond each edge are enough to catch a rectangle that is too small
            // or too large by one.
            for (int w = left - 3; w < right + 3; w++) {
                int gx, gy;
                windowToGame(&map, w, 0, &gx, &gy);
                bool inside = w >= left && w < right;
                // Clamping makes positions past the picture's edge count as its edge pixel.
                bool clampedIn = (w < left && r[0] == 0) || (w >= right && r[2] == 640);
                if (!clampedIn) {
                    // Comparing the two booleans checks both directions: no position inside may
                    // map out of the rectangle, and none outside may map into it.
                    ASSERT_EQ(gx >= r[0] && gx < r[2], inside) << m.what << " x " << w << " rect " << r[0];
                }
            }
            for (int w = top - 3; w < bottom + 3; w++) {
                int gx, gy;
                windowToGame(&map, 0, w, &gx, &gy);
                bool inside = w >= top && w < bottom;
                // Rows have the same exception at 0 and 512: above a rectangle that starts at row
                // 0, positions still map to row 0 and would look wrongly included.
                bool clampedIn = (w < top && r[1] == 0) || (w >= bottom && r[3] == 512);
                if (!clampedIn) {
                    ASSERT_EQ(gy >= r[1] && gy < r[3], inside) << m.what << " y " << w << " rect " << r[1];
                }
            }
        }
    }
}

// Gives exact numbers, where the test above only needs the two mappings to agree. Each edge is the
// offset plus the scale times the game edge: at 1920x1080 the right edge is 320 + 2 * 635 = 1590
// and the bottom 28 + 2 * 460 = 948.
TEST(ConfinementMapping, FieldRectangleAtWholeScales)
{
    struct Case {
        int windowWidth, windowHeight, left, top, right, bottom;
    };
    static const Case CASES[] = {
        {640, 512, 0, 0, 635, 460},     {1280, 1024, 0, 0, 1270, 920},    {1920, 1536, 0, 0, 1905, 1380},
        {2560, 2048, 0, 0, 2540, 1840}, {1920, 1080, 320, 28, 1590, 948},
    };
    for (const Case &c : CASES) {
        // Window and output are the same size here, so units and pixels are equal and no rounding
        // enters the expected values.
        MouseMap map = mouseMapFor(c.windowWidth, c.windowHeight, c.windowWidth, c.windowHeight);
        int left, top, right, bottom;
        gameRectToWindow(&map, 0, 0, 635, 460, &left, &top, &right, &bottom);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(bottom, c.bottom);
    }
}
