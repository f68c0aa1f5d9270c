// The SDL2 backend's table of platform routines: window, queue, presentation,
// clock, cursor, screen saver, joysticks and the voices of sdl_audio. The
// game's main points `platform` at it.
#pragma once

#include "platform/platform.h"

extern const PlatformApi sdlPlatform;

// What to run when the X connection is lost, just before the process ends
// (the game's main saves the settings there); no X call may be made in it.
void sdlSetDisplayLostHandler(void (*handler)());
