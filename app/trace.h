// Traces for the desktop checks (scripts/check-keys): a layer around any
// backend that prints what the game is handed and where player 1's ship is.
#pragma once

#include "platform/platform.h"

// ORBELS_TRACE_KEYS=1 prints every message the game takes from the queue;
// ORBELS_TRACE_SHIP=1 prints player 1's control record and ship after every
// frame. With neither set, inner itself comes back and nothing is printed.
const PlatformApi *startTracing(const PlatformApi *inner);
