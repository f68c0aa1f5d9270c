// Writes a 0x00RRGGBB picture as an 8-bit RGB PNG; used by orbels-sim and the tests.
#pragma once

#include <cstdint>

bool writePng(const char *path, const uint32_t *pixels, int width, int height);
