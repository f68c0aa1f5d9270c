// Scaling of the 640x512 picture; used by the SDL backend to size the window,
// place and draw the picture, and map mouse positions and the confinement.
#include "platform/sdl/sdl_scale.h"

#include "platform/platform.h"

namespace {

// Floor and ceiling division: a position left of the picture must not round towards it.
long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        q--;
    return q;
}

long long ceilDiv(long long a, long long b)
{
    return -floorDiv(-a, b);
}

int clampTo(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// One axis of the mouse mapping. The centre of window pixel w lies at output
// position (w + 0.5) * output / window; the picture's game pixels divide its
// extent evenly. At a whole scale and one output pixel per window pixel this is
// (w - offset) / scale, rounded down.
struct Axis {
    long long window, output, offset, picture, game;
};

long long gameAt(const Axis &a, long long w)
{
    return floorDiv(((2 * w + 1) * a.output - 2 * a.offset * a.window) * a.game, 2 * a.window * a.picture);
}

// The first window position whose game pixel is g or more: the smallest w with
// (2w + 1) * output * game >= 2 * g * window * picture + 2 * offset * window * game.
long long firstWindowAt(const Axis &a, long long g)
{
    long long need = 2 * g * a.window * a.picture + 2 * a.offset * a.window * a.game;
    long long odd = ceilDiv(need, a.output * a.game);
    return ceilDiv(odd - 1, 2);
}

Axis axisX(const MouseMap *map)
{
    Axis a = {map->windowWidth, map->outputWidth, map->box.offsetX, map->box.width, PLATFORM_WIDTH};
    return a;
}

Axis axisY(const MouseMap *map)
{
    Axis a = {map->windowHeight, map->outputHeight, map->box.offsetY, map->box.height, PLATFORM_HEIGHT};
    return a;
}

}  // namespace

Letterbox letterboxFor(int outputWidth, int outputHeight)
{
    Letterbox box = {1, 0, 0, PLATFORM_WIDTH, PLATFORM_HEIGHT, false};
    if (outputWidth <= 0 || outputHeight <= 0)
        return box;
    int scale = outputWidth / PLATFORM_WIDTH;
    if (outputHeight / PLATFORM_HEIGHT < scale)
        scale = outputHeight / PLATFORM_HEIGHT;
    if (scale > SCALE_MAX)
        scale = SCALE_MAX;
    // The height limits when the output is wider than the picture's 5:4.
    bool heightLimits = (long long)outputWidth * PLATFORM_HEIGHT >= (long long)outputHeight * PLATFORM_WIDTH;
    if (scale >= 1) {
        long long side = heightLimits ? PLATFORM_HEIGHT * scale : PLATFORM_WIDTH * scale;
        long long limit = heightLimits ? outputHeight : outputWidth;
        if (side * 10 >= limit * 9 || scale == SCALE_MAX) {
            box.scale = scale;
            box.width = PLATFORM_WIDTH * scale;
            box.height = PLATFORM_HEIGHT * scale;
            box.offsetX = (outputWidth - box.width) / 2;
            box.offsetY = (outputHeight - box.height) / 2;
            return box;
        }
    }
    // The sharp picture would leave more than a tenth of the limiting side
    // empty: the next whole scale, filtered down to fill that side.
    box.smoothed = true;
    box.scale = scale + 1;
    if (heightLimits) {
        box.height = outputHeight;
        box.width = (int)((2LL * outputHeight * PLATFORM_WIDTH + PLATFORM_HEIGHT) / (2 * PLATFORM_HEIGHT));
        if (box.width > outputWidth)
            box.width = outputWidth;
    } else {
        box.width = outputWidth;
        box.height = (int)((2LL * outputWidth * PLATFORM_HEIGHT + PLATFORM_WIDTH) / (2 * PLATFORM_WIDTH));
        if (box.height > outputHeight)
            box.height = outputHeight;
    }
    if (box.width < 1)
        box.width = 1;
    if (box.height < 1)
        box.height = 1;
    box.offsetX = (outputWidth - box.width) / 2;
    box.offsetY = (outputHeight - box.height) / 2;
    return box;
}

WindowChoice windowSizeFor(int areaWidth, int areaHeight, int borderLeft, int borderTop, int borderRight,
                           int borderBottom, int displayPercent)
{
    if (displayPercent < 25 || displayPercent > 1000)
        displayPercent = 100;
    int clientWidth = areaWidth - borderLeft - borderRight;
    int clientHeight = areaHeight - borderTop - borderBottom;
    WindowChoice choice;
    // No sensible work area (a failed query, or a frame larger than the screen):
    // the picture one to one, which any desktop can move into view.
    if (clientWidth < 64 || clientHeight < 64) {
        choice.width = (int)ceilDiv(PLATFORM_WIDTH * 100LL, displayPercent);
        choice.height = (int)ceilDiv(PLATFORM_HEIGHT * 100LL, displayPercent);
    } else {
        Letterbox best = letterboxFor((int)((long long)clientWidth * displayPercent / 100),
                                      (int)((long long)clientHeight * displayPercent / 100));
        // Rounded up, so that the drawable holds the whole picture; never past the area.
        choice.width = (int)ceilDiv(best.width * 100LL, displayPercent);
        choice.height = (int)ceilDiv(best.height * 100LL, displayPercent);
        if (choice.width > clientWidth)
            choice.width = clientWidth;
        if (choice.height > clientHeight)
            choice.height = clientHeight;
    }
    choice.picture = letterboxFor((int)((long long)choice.width * displayPercent / 100),
                                  (int)((long long)choice.height * displayPercent / 100));
    return choice;
}

MouseMap mouseMapFor(int windowWidth, int windowHeight, int outputWidth, int outputHeight)
{
    MouseMap map;
    if (windowWidth <= 0 || windowHeight <= 0 || outputWidth <= 0 || outputHeight <= 0) {
        windowWidth = outputWidth = PLATFORM_WIDTH;
        windowHeight = outputHeight = PLATFORM_HEIGHT;
    }
    map.box = letterboxFor(outputWidth, outputHeight);
    map.windowWidth = windowWidth;
    map.windowHeight = windowHeight;
    map.outputWidth = outputWidth;
    map.outputHeight = outputHeight;
    return map;
}

void windowToGame(const MouseMap *map, int windowX, int windowY, int *gameX, int *gameY)
{
    *gameX = clampTo((int)gameAt(axisX(map), windowX), 0, PLATFORM_WIDTH - 1);
    *gameY = clampTo((int)gameAt(axisY(map), windowY), 0, PLATFORM_HEIGHT - 1);
}

void gameRectToWindow(const MouseMap *map, int left, int top, int right, int bottom, int *windowLeft, int *windowTop,
                      int *windowRight, int *windowBottom)
{
    Axis x = axisX(map), y = axisY(map);
    *windowLeft = (int)firstWindowAt(x, left);
    *windowTop = (int)firstWindowAt(y, top);
    *windowRight = (int)firstWindowAt(x, right);
    *windowBottom = (int)firstWindowAt(y, bottom);
}
