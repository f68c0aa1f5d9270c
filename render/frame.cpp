// Placeholder definitions until the module is written.
#include "render/frame.h"

void renderFrame() {}
void drawLabel(int x, int y, int r, const char *text, int p) {}
void drawStatusBar() {}
void drawLine(int x0, int y0, int x1, int y1, uint32_t colour) {}
