// The game's icon, drawn in code at any size: player 1's yellow ship with its
// eyes, pushing a red ball. The window icon, the tray pixmaps and the installed
// PNGs (tools/genicons) all come from here, so they always match.
#pragma once

#include <cstdint>

// The largest size asked for: the 256-pixel icon of the hicolor theme.
const int ICON_MAX_SIZE = 256;

// Fills size x size pixels (rows top first) of 0xAARRGGBB, alpha not premultiplied.
void drawIcon(int size, uint32_t *argb);
