// Whole-number scaling of the 640x512 picture: the window scale for a desktop,
// the letterbox of a fullscreen output, and the mapping between window and game
// pixels. Pure arithmetic, no SDL; the SDL window and mouse code calls it.
#pragma once

// Where the picture lies in the window: each game pixel is scale x scale window
// pixels, the picture's top-left corner at (offsetX, offsetY).
struct Letterbox {
    int scale;
    int offsetX;
    int offsetY;
};

// The largest scale whose window fits the usable desktop area and covers at most
// about 85% of it, so a taskbar and some desktop stay in view; at least 1.
int windowScaleFor(int usableWidth, int usableHeight);

// The picture centred in an output of that size at the largest scale that fits,
// at least 1, with black borders around it.
Letterbox letterboxFor(int outputWidth, int outputHeight);

// The picture filling a window at a given scale from its top-left corner.
Letterbox plainBox(int scale);

// A window position to the game pixel under it, clamped to 0..639 and 0..511.
void windowToGame(const Letterbox *box, int windowX, int windowY, int *gameX, int *gameY);

// A rectangle of game pixels (right and bottom exclusive) to the window pixels
// that show it (right and bottom exclusive as well).
void gameRectToWindow(const Letterbox *box, int left, int top, int right, int bottom,
                      int *windowLeft, int *windowTop, int *windowRight, int *windowBottom);
