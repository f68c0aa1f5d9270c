// Everything that arrives from the window: the message pump and keyboard
// state, the window procedure, pause, cursor confinement and the tray. Pumped
// by the frame loop, the level banner and the story screens.
#pragma once

#include "platform/platform.h"

// Window-menu and tray-menu commands.
const int COMMAND_ICONIFY = 40001;
const int COMMAND_UNICONIFY = 40002;
const int COMMAND_EXIT = 40003;

// Bit n is set while the key with 9-bit scan code n is down.
extern unsigned char keyState[64];

extern bool enterHeld, upHeld, downHeld, leftHeld, rightHeld;
extern bool helpKeyHeld, escapeHeld, shiftHeld, ctrlHeld;
extern bool wheelUp, wheelDown;
extern bool mouseButton;
extern int mouseX, mouseY;
extern bool windowInactive;
extern bool paused;
extern bool iconified;
extern bool trayMenuLoaded;
extern bool cursorToggleArmed;
// The menu's latch for Enter or the button, which act on their release. It
// lives with the input because losing the focus must clear it: letting go of
// a key in another window is not the player's release.
extern int activateHeld;

// Drains the queue; true when a key went down (not a repeat) or a button is held.
bool pumpMessages();
// Blocks until a message arrives or a while has passed, for the screens that
// wait for the player between pumps; while a joystick is connected the while
// is a few milliseconds, since a joystick's button comes by polling.
void waitForInput();
int windowProc(const PlatformMessage *message);
// The key-up bookkeeping of a key whose key-up will never be seen: the flush
// threw it away, or the window lost the keyboard while the key was down.
void releaseKey(int code);

void toggleCursor();
void clipCursorToField();
void releaseCursor();
void iconify();
void restoreFromTray(bool silent);
void showTrayMenu();
