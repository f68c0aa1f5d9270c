// Placeholder definitions until the module is written.
#include "shell/window.h"

// Holds the input state, zero at start, behind functions that neither read nor change it;
// pumpMessages always reports no input.
unsigned char keyState[64]{};
// The braces initialise only the last name; the others start false because they have static
// storage.
bool enterHeld, upHeld, downHeld, leftHeld, rightHeld{};
bool helpKeyHeld, escapeHeld, shiftHeld, ctrlHeld{};
bool wheelUp, wheelDown{};
bool mouseButton{};
int mouseX, mouseY{};
bool windowInactive{};
bool paused{};
bool iconified{};
bool trayMenuLoaded{};
bool cursorToggleArmed{};
bool pumpMessages() { return {}; }
int windowProc(const PlatformMessage *message) { return {}; }
void releaseKey(int code) {}
void toggleCursor() {}
void clipCursorToField() {}
void releaseCursor() {}
void iconify() {}
void restoreFromTray(bool silent) {}
void showTrayMenu() {}
