// Composes one whole frame back to front (background, particles, spit lines,
// objects, menu, pause notice, status bar) and presents it.
#pragma once

#include <cstdint>

void renderFrame();
// A help label to the right of an object, drawn whole or not at all; p is a player slot or -1.
void drawLabel(int x, int y, int r, const char *text, int p);
void drawStatusBar();
// The spit line between a bound object and its target, both end points included.
void drawLine(int x0, int y0, int x1, int y1, uint32_t colour);
