// Turns the keyboard, joysticks and mouse into a player's control record.
// The frame loop's input step fills one record per ship every frame; the
// pump reads the joysticks' buttons here too.
#include "services/controls.h"

#include <cstdio>
#include <cstring>

#include "platform/key_names.h"
#include "platform/platform.h"
#include "services/text.h"
#include "services/window.h"

ControlRecord playerControls[5];
int joystickCount = 0;
bool joystickConnected[4];
bool joysticksChanged;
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
        17,  31,  30,  32,   // W S A D
        23,  37,  36,  38,   // I K J L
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
    // A pad that is not there is not asked: it reads as centred with no button.
    if (!joystickConnected[n])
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

void joysticksFound(int count)
{
    joystickCount = count;
    for (int n = 0; n < 4; n++)
        joystickConnected[n] = n < count;
}

void joystickPlugged(int id, bool connected)
{
    if (id < 0 || id > 3)
        return;
    joystickConnected[id] = connected;
    // A pad pulled out with a button down must not count as input for ever.
    if (!connected)
        joystickButton[id] = false;
    joysticksChanged = true;
}

namespace {

// A label is shown only when every character of it is one the font draws.
bool drawable(const char *text)
{
    if (text[0] == '\0')
        return false;
    for (const unsigned char *c = (const unsigned char *)text; *c; c++) {
        if (*c < 32 || *c > 126)
            return false;
        if (*c == ' ')
            continue;
        bool blank = true;
        for (int row = 0; row < 8; row++)
            blank = blank && font8x8[*c * 8 + row] == 0;
        if (blank)
            return false;
    }
    return true;
}

void upperCase(char *text)
{
    for (char *c = text; *c; c++) {
        if (*c >= 'a' && *c <= 'z')
            *c = char(*c - 'a' + 'A');
    }
}

}  // namespace

void keyLabel(int code, char *out, int size)
{
    if (out == nullptr || size < 1)
        return;
    char name[32] = "";
    bool named = platform->keyName != nullptr && platform->keyName(code, name, sizeof name);
    name[sizeof name - 1] = '\0';
    upperCase(name);
    // A layout whose letters the font lacks (Cyrillic, Greek) shows the US
    // label, which still names the key by its place; so does a label too long
    // to sit in a menu line with the others.
    const size_t LONGEST_LABEL = 12;
    if (!named || !drawable(name) || std::strlen(name) > LONGEST_LABEL) {
        if (!usKeyName(code, name, sizeof name))
            std::snprintf(name, sizeof name, "KEY %d", code);
        upperCase(name);
    }
    std::snprintf(out, size, "%s", name);
}

void clusterKeysText(int cluster, bool withDown, char *out, int size)
{
    if (out == nullptr || size < 1)
        return;
    out[0] = '\0';
    if (cluster < 0 || cluster > 2)
        return;
    // The order of the labels: up, left, (down,) right.
    const int order[4] = {0, 2, 1, 3};
    const int *keys = &controlKeys[cluster * 4];
    size_t used = 0;
    for (int i = 0; i < 4; i++) {
        if (order[i] == 1 && !withDown)
            continue;
        char name[32];
        keyLabel(keys[order[i]], name, sizeof name);
        int written = std::snprintf(out + used, size - used, "%s%s", used > 0 ? "/" : "", name);
        if (written < 0 || used + written >= (size_t)size)
            return;
        used += written;
    }
}
