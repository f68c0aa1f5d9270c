// The trace layer: a copy of the backend's table with the message poll, the
// present and the end of the frame wrapped. The SDL game's main puts it round the backend
// when the environment asks, so the backend itself never looks at the game.
#include "app/trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "services/controls.h"
#include "world/objects.h"

namespace {

const PlatformApi *inner;
PlatformApi traced;
bool tracingKeys;
bool tracingShip;
bool tracingPresent;
bool presented;
int framesTraced;

bool switchedOn(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

const char *messageName(int type)
{
    static const char *const names[PMSG_TYPE_COUNT] = {
        "wake",        "key down",    "key up",      "alt key down",   "alt key up",
        "wheel",       "move",        "button down", "button up",      "focus",
        "focus click", "redraw",      "close",       "menu item",      "window menu item",
        "tray",        "window gone", "quit",        "joystick added", "joystick removed",
    };
    return type >= 0 && type < PMSG_TYPE_COUNT ? names[type] : "?";
}

// Mouse moves would drown everything else; the checks follow keys and focus.
bool pollMessage(PlatformMessage *message)
{
    if (!inner->pollMessage(message))
        return false;
    if (tracingKeys && message->type != PMSG_MOUSE_MOVE)
        std::fprintf(stderr, "orbels: %s %d%s\n", messageName(message->type), message->code,
                     message->repeat ? " repeat" : "");
    return true;
}

// The start-up measurement takes the wall clock once the first picture is on
// the screen: the backend's present returns only then.
void present(const uint32_t *pixels, const PlatformChanges *changes)
{
    inner->present(pixels, changes);
    if (!presented) {
        presented = true;
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        std::fprintf(stderr, "orbels: first present at %lld.%06ld\n", (long long)now.tv_sec, now.tv_nsec / 1000);
    }
}

// The steering checks follow a key from the desktop to the ship through this.
void endFrame()
{
    if (tracingShip) {
        const GameObject &ship = objects[0];
        std::fprintf(stderr, "orbels: frame %d command %d at %d %d ship %d x %.1f y %.1f angle %.3f\n", ++framesTraced,
                     playerControls[0].command, playerControls[0].x, playerControls[0].y, ship.type, ship.x, ship.y,
                     ship.angle);
    }
    inner->endFrame();
}

}  // namespace

const PlatformApi *startTracing(const PlatformApi *backend)
{
    tracingKeys = switchedOn("ORBELS_TRACE_KEYS");
    tracingShip = switchedOn("ORBELS_TRACE_SHIP");
    tracingPresent = switchedOn("ORBELS_TRACE_PRESENT");
    if (!tracingKeys && !tracingShip && !tracingPresent)
        return backend;
    inner = backend;
    traced = *backend;
    if (tracingKeys)
        traced.pollMessage = pollMessage;
    if (tracingPresent)
        traced.present = present;
    traced.endFrame = endFrame;
    return &traced;
}
