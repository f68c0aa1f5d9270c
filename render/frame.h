// Each frame's picture, back to front: the world first, then (after the
// title screen, in the menu) the pause notice, the status bar and the present.
// The frame loop calls both halves; the level banner draws the status bar.
#pragma once

#include <cstdint>

// The background, the particles (moved here), the help title, spit lines and objects.
void drawWorld();
// "PAUSED" while paused, the status bar, and the picture handed to the window.
void finishFrame();
// A help label to the right of an object, drawn whole or not at all; p is a player slot or -1.
void drawLabel(int x, int y, int r, const char *text, int p);
void drawStatusBar();
// The spit line between a bound object and its target, both end points included.
void drawLine(int x0, int y0, int x1, int y1, uint32_t colour);
