// The seed a page address may carry (?seed=N): the time in seconds the game
// sees at start-up, read exactly as orbels-sim reads --seed, so a page and the
// headless runner given the same number play the same game. web_platform calls it.
#pragma once

#include <cstdint>

// False (seconds untouched) for an empty text, one with anything after the
// number, or a number outside 64 bits.
bool webParseSeed(const char *text, int64_t *seconds);
