// The seed a page address may carry (?seed=N): the time in seconds the game
// sees at start-up, read exactly as orbels-sim reads --seed, so a page and the
// headless runner given the same number play the same game; a value longer
// than the page hands over is refused, never read cut short. web_platform calls it.
#pragma once

#include <cstddef>
#include <cstdint>

// The page's value is `length` bytes long, of which `text` holds what fitted,
// and the address names the seed `count` times (text is the first).
// False (seconds untouched) for an empty text, one with anything after the
// number, a number outside 64 bits, a value cut short: its first part may
// be another number than the whole ("000...07" cut before the 7), or a seed
// named twice ("?seed=1&seed=2"): orbels-sim takes the last of two --seed,
// a page's address reads the first, and neither is surely the one meant.
bool webParseSeed(const char *text, size_t length, int count, int64_t *seconds);
