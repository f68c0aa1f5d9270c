// Pads through SDL's game controller layer: the ids the game reads them by
// (the first free one, in the order they were plugged in; a pad waiting past
// the four the game reads moves into one a pad leaves), hot-plugging, and
// one reading in the game's joystick terms. The SDL backend calls these; so do
// the pad tests, with SDL's virtual joysticks.
#pragma once

#include <SDL.h>

#include "platform/platform.h"

// Ids a pad can take; the game reads the first four.
const int SDL_PAD_SLOTS = 16;
const int SDL_PAD_READ_IDS = 4;
// A trigger pressed further than this counts as a button.
const int SDL_PAD_TRIGGER_PRESSED = 16384;

// Before SDL starts its joysticks: SDL's own event loop must not read them
// behind the game's back (the queue could then never block).
void sdlPadsPrepare();
// With SDL's game controller layer started: the user's mappings, then every
// pad already there, taking ids 0 upwards. False without a joystick service.
bool sdlPadsStart();
void sdlPadsStop();
// Reads the devices and looks for pads plugged in or pulled out; SDL then
// queues their device events.
void sdlPadsUpdate();
// An id a device event changed: a pad reads through it now (added), or no
// pad answers there any more.
struct SdlPadChange {
    int id;
    bool added;
};
// A pad pulled out from an id the game reads, while another waits past them,
// changes three: that id goes, the waiting pad leaves its own, and it comes
// back at the id left free; then any pad SDL has that has no id takes one.
const int SDL_PAD_CHANGES_MAX = 3 + SDL_PAD_SLOTS;
// A device event of SDL's queue: the ids it changed, in their order, and how
// many; none for anything else, or when no pad came or went (a device that
// already has an id, every id taken).
int sdlPadsDeviceEvent(const SDL_Event *event, SdlPadChange changes[SDL_PAD_CHANGES_MAX]);

// The ids in use after sdlPadsStart (the highest plus one).
int sdlPadsStartCount();
bool sdlPadsRead(int id, PlatformJoystick *reading);
int sdlPadsStatus(int id, char *name, int size);

// Where the optional mappings file lives: gamecontrollerdb.txt in the game's
// configuration folder. False when there is no such folder.
bool sdlPadsMappingsPath(char *out, int capacity);
