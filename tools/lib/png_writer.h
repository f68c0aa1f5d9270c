// Writes a 0x00RRGGBB picture as an 8-bit RGB PNG: orbels-sim's --shot and
// --shot-at, and the golden render test's sheets. A picture of no pixels or
// wider than 4096 is refused (false), and no file is made.
#pragma once

#include <cstdint>

bool writePng(const char *path, const uint32_t *pixels, int width, int height);
