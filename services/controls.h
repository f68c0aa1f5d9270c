// Turns keys, joysticks and the mouse into one control record per player:
// the schemes, the key table, the joysticks and the help-label switch.
#pragma once

enum ControlScheme {
    CONTROL_RELATIVE_LEFT = 0,
    CONTROL_ABSOLUTE_LEFT = 1,
    CONTROL_RELATIVE_MIDDLE = 2,
    CONTROL_ABSOLUTE_MIDDLE = 3,
    CONTROL_RELATIVE_RIGHT = 4,
    CONTROL_ABSOLUTE_RIGHT = 5,
    CONTROL_JOYSTICK1 = 6,
    CONTROL_JOYSTICK2 = 7,
    CONTROL_JOYSTICK3 = 8,
    CONTROL_JOYSTICK4 = 9,
    CONTROL_MOUSE = 10,
    CONTROL_SCHEME_COUNT = 11
};

// Command bits of the relative schemes.
enum {
    CMD_TURN_LEFT = 1,
    CMD_TURN_RIGHT = 2,
    CMD_THRUST = 4
};

// Direction codes of the absolute schemes and joysticks.
enum {
    DIR_NONE = 0,
    DIR_UP_LEFT = 1,
    DIR_UP_RIGHT = 2,
    DIR_DOWN_RIGHT = 3,
    DIR_DOWN_LEFT = 4,
    DIR_LEFT = 5,
    DIR_RIGHT = 6,
    DIR_UP = 7,
    DIR_DOWN = 8
};

struct ControlRecord {
    int command;
    int x;
    int y;
};

extern ControlRecord playerControls[5];
// Four key codes per cluster (left, middle, right), in the order up, down, left, right.
extern int controlKeys[12];
extern bool joystickButton[4];
extern int helpMode;
extern bool helpKeyWasHeld;
// Joysticks that answered at start-up: ids 0 to joystickCount - 1 start connected.
extern int joystickCount;
// Whether a pad reads through each of the players' four joystick ids now: set
// at start-up from the count, then by the pads plugged in and pulled out.
extern bool joystickConnected[4];
// Set whenever a pad came or went, for the menu to show it; whoever shows it clears it.
extern bool joysticksChanged;

void fillControlKeys();
// The record of a player on the given scheme, from the keys, joystick or mouse now.
void fillControlRecord(ControlRecord *record, int scheme);
// Every key reads as up while either Ctrl key is held.
bool isKeyDown(int code);
int readJoystick(int n);
// The start-up count: ids below it connected, the others not.
void joysticksFound(int count);
// A pad plugged in (or pulled out) at a joystick id, as the message pump hears it.
void joystickPlugged(int id, bool connected);

// The label of a key as the player's layout names it, in upper case and in
// characters the font has; the US label when the desktop cannot say.
void keyLabel(int code, char *out, int size);
// A cluster's keys for the menu and the help text: "W/A/D" (up, left, right),
// or with the down key "W/A/S/D", named as the layout labels them.
void clusterKeysText(int cluster, bool withDown, char *out, int size);
