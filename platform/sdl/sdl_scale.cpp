// Whole-number scaling of the 640x512 picture; used by the SDL backend to size
// the window, place the picture when fullscreen and map mouse positions.
#include "platform/sdl/sdl_scale.h"

#include "platform/platform.h"

static const int MAX_SCALE = 64;

int windowScaleFor(int usableWidth, int usableHeight)
{
    // The area test keeps a 1280x1024 window off a 1280x1024 desktop (it would
    // hide the whole desktop behind a borderless-looking window) while still
    // taking 2 on the everyday 1920x1080.
    long long budget = (long long)usableWidth * usableHeight * 85 / 100;
    int best = 1;
    for (int scale = 2; scale <= MAX_SCALE; scale++) {
        long long width = (long long)PLATFORM_WIDTH * scale;
        long long height = (long long)PLATFORM_HEIGHT * scale;
        if (width > usableWidth || height > usableHeight || width * height > budget)
            break;
        best = scale;
    }
    return best;
}

Letterbox letterboxFor(int outputWidth, int outputHeight)
{
    int scale = 1;
    while (scale < MAX_SCALE && PLATFORM_WIDTH * (scale + 1) <= outputWidth &&
           PLATFORM_HEIGHT * (scale + 1) <= outputHeight)
        scale++;
    Letterbox box;
    box.scale = scale;
    // An output smaller than the picture gets negative offsets: the picture stays
    // centred and its edges are cut, rather than being squeezed out of shape.
    box.offsetX = (outputWidth - PLATFORM_WIDTH * scale) / 2;
    box.offsetY = (outputHeight - PLATFORM_HEIGHT * scale) / 2;
    return box;
}

Letterbox plainBox(int scale)
{
    Letterbox box;
    box.scale = scale < 1 ? 1 : scale;
    box.offsetX = 0;
    box.offsetY = 0;
    return box;
}

// Floor division: a position left of the picture must not round towards it.
static int floorDiv(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        q--;
    return q;
}

static int clampTo(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

void windowToGame(const Letterbox *box, int windowX, int windowY, int *gameX, int *gameY)
{
    *gameX = clampTo(floorDiv(windowX - box->offsetX, box->scale), 0, PLATFORM_WIDTH - 1);
    *gameY = clampTo(floorDiv(windowY - box->offsetY, box->scale), 0, PLATFORM_HEIGHT - 1);
}

void gameRectToWindow(const Letterbox *box, int left, int top, int right, int bottom,
                      int *windowLeft, int *windowTop, int *windowRight, int *windowBottom)
{
    *windowLeft = left * box->scale + box->offsetX;
    *windowTop = top * box->scale + box->offsetY;
    *windowRight = right * box->scale + box->offsetX;
    *windowBottom = bottom * box->scale + box->offsetY;
}
