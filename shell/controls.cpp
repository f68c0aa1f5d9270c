// Placeholder definitions until the module is written.
#include "shell/controls.h"

ControlRecord playerControls[5]{};
int controlKeys[12]{};
bool joystickButton[4]{};
int helpMode{};
bool helpKeyWasHeld{};
void fillControlKeys() {}
void pollPlayerInput() {}
bool isKeyDown(int code) { return {}; }
int readJoystick(int n) { return {}; }
