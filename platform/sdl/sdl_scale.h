// Scaling of the 640x512 picture: where it lies in an output of any size (a
// sharp whole scale, or the next whole scale smoothed down), the window size for
// a desktop's work area, and the exact mapping between window and game pixels.
// Pure arithmetic, no SDL; the SDL window, present and mouse code call it.
#pragma once

// The largest whole scale drawn: 640x12 = 7680 columns, an 8K display.
const int SCALE_MAX = 12;
// The largest picture side in output pixels, for the scaler's fixed tables.
const int SCALE_MAX_SIDE = 8192;

// Where the picture lies in an output of pixels (the window's drawable).
// The game's pixels are drawn at the whole scale; a smoothed picture is that
// whole-scale picture filtered down to width x height. A sharp one is exactly
// 640*scale x 512*scale.
struct Letterbox {
    int scale;
    int offsetX;
    int offsetY;
    int width;
    int height;
    bool smoothed;
};

// The picture centred in an output of that size: the largest whole scale that
// fits, while it fills at least 90% of the output's limiting side; otherwise
// the limiting side filled by the next whole scale smoothed down. An output
// smaller than 640x512 gets the picture smoothed down to fit.
Letterbox letterboxFor(int outputWidth, int outputHeight);

// The window's client size (in the desktop's units) that shows the largest
// picture its work area allows, once the window manager's frame is taken off.
// displayPercent is the output pixels per desktop unit in percent (100, or 200
// on a HiDPI screen). Also gives the picture that window will show.
struct WindowChoice {
    int width;
    int height;
    Letterbox picture;
};
WindowChoice windowSizeFor(int areaWidth, int areaHeight, int borderLeft, int borderTop, int borderRight,
                           int borderBottom, int displayPercent);

// The mapping from window positions (the units the mouse reports) to game
// pixels: the picture's place in output pixels, and the output's size against
// the window's (the same on an ordinary screen, twice it on a HiDPI one).
struct MouseMap {
    Letterbox box;
    int windowWidth, windowHeight;
    int outputWidth, outputHeight;
};

MouseMap mouseMapFor(int windowWidth, int windowHeight, int outputWidth, int outputHeight);

// A window position to the game pixel whose picture area holds the centre of
// that window pixel, clamped to 0..639 and 0..511.
void windowToGame(const MouseMap *map, int windowX, int windowY, int *gameX, int *gameY);

// A rectangle of game pixels (right and bottom exclusive) to the window
// positions that map into it (right and bottom exclusive as well): exactly the
// positions windowToGame sends inside the rectangle.
void gameRectToWindow(const MouseMap *map, int left, int top, int right, int bottom, int *windowLeft, int *windowTop,
                      int *windowRight, int *windowBottom);
