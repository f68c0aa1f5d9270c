// Turns the keyboard, joysticks and mouse into a player's control record.
// The frame loop's input step fills one record per ship every frame; the
// pump reads the joysticks' buttons here too.
#include "services/controls.h"

#include "platform/platform.h"
#include "services/window.h"

ControlRecord playerControls[5];
int joystickCount = 0;
int controlKeys[12];
bool joystickButton[4];
int helpMode;
bool helpKeyWasHeld;

namespace {

const int KEY_CODE_COUNT = 512;
const uint32_t AXIS_LOW = 0x4000;
const uint32_t AXIS_HIGH = 0xC000;

// The shared precedence of the absolute clusters and the joysticks: diagonals
// first, then left/right before up/down.
int directionOf(bool left, bool right, bool up, bool down)
{
    if (left && up)
        return DIR_UP_LEFT;
    if (right && up)
        return DIR_UP_RIGHT;
    if (down && right)
        return DIR_DOWN_RIGHT;
    if (down && left)
        return DIR_DOWN_LEFT;
    if (left)
        return DIR_LEFT;
    if (right)
        return DIR_RIGHT;
    if (up)
        return DIR_UP;
    if (down)
        return DIR_DOWN;
    return DIR_NONE;
}

int relativeCommand(int cluster)
{
    const int *keys = &controlKeys[cluster * 4];
    return (isKeyDown(keys[2]) ? CMD_TURN_LEFT : 0) + (isKeyDown(keys[3]) ? CMD_TURN_RIGHT : 0) +
           (isKeyDown(keys[0]) ? CMD_THRUST : 0);
}

int absoluteCommand(int cluster)
{
    const int *keys = &controlKeys[cluster * 4];
    return directionOf(isKeyDown(keys[2]), isKeyDown(keys[3]), isKeyDown(keys[0]), isKeyDown(keys[1]));
}

}  // namespace

void fillControlRecord(ControlRecord *record, int scheme)
{
    switch (scheme) {
    case CONTROL_RELATIVE_LEFT:
    case CONTROL_RELATIVE_MIDDLE:
    case CONTROL_RELATIVE_RIGHT:
        record->command = relativeCommand(scheme / 2);
        break;
    case CONTROL_ABSOLUTE_LEFT:
    case CONTROL_ABSOLUTE_MIDDLE:
    case CONTROL_ABSOLUTE_RIGHT:
        record->command = absoluteCommand(scheme / 2);
        break;
    case CONTROL_JOYSTICK1:
    case CONTROL_JOYSTICK2:
    case CONTROL_JOYSTICK3:
    case CONTROL_JOYSTICK4:
        record->command = readJoystick(scheme - CONTROL_JOYSTICK1);
        break;
    case CONTROL_MOUSE:
        record->command = mouseButton ? 1 : 0;
        record->x = mouseX;
        record->y = mouseY;
        break;
    default:
        record->command = 0;
        break;
    }
}

void fillControlKeys()
{
    // Scan codes, so each cluster sits in the same place on every layout.
    static const int keys[12] = {
        17, 31, 30, 32,      // W S A D
        23, 37, 36, 38,      // I K J L
        328, 336, 331, 333,  // the cursor block
    };
    for (int i = 0; i < 12; i++)
        controlKeys[i] = keys[i];
}

bool isKeyDown(int code)
{
    if (code < 0 || code >= KEY_CODE_COUNT)
        return false;
    // Ctrl+S, Ctrl+X and Ctrl+F12 must never steer a ship.
    if (ctrlHeld)
        return false;
    return (keyState[code >> 3] >> (code & 7)) & 1;
}

int readJoystick(int n)
{
    if (n < 0 || n > 3)
        return DIR_NONE;
    joystickButton[n] = false;
    // Ids are taken as numbered from 0 without gaps.
    if (n >= joystickCount)
        return DIR_NONE;
    PlatformJoystick reading = {0x8000, 0x8000, 0};
    if (!platform->readJoystick(n, &reading))
        return DIR_NONE;
    joystickButton[n] = reading.buttons != 0;
    // The bounds themselves still count as centre.
    bool left = reading.x < AXIS_LOW;
    bool right = reading.x > AXIS_HIGH;
    bool up = reading.y < AXIS_LOW;
    bool down = reading.y > AXIS_HIGH;
    return directionOf(left, right, up, down);
}
