// The page's gamepads in the game's words: the name a pad shows from the
// browser's Gamepad.id, and which joystick id a gamepad event is about. Plain
// C++, called by web_platform.cpp; the tests run it natively.
#pragma once

// The Gamepad API's slots the game reads; a slot without a pad reads as a stick at rest.
const int WEB_PAD_SLOTS = 4;

// The pad's name from its Gamepad.id, without the vendor and product numbers
// browsers add ("Pad (STANDARD GAMEPAD Vendor: 045e Product: 028e)" in
// Chromium, "045e-028e-Pad" in Firefox). Empty when nothing is left.
void webPadName(const char *gamepadId, char *out, int size);

// JOYSTICK_PRESENT with the name for a connected pad in a slot the game reads,
// JOYSTICK_ABSENT (and an empty name) otherwise.
int webPadStatus(int slot, bool connected, const char *gamepadId, char *out, int size);

// The joystick id a gamepadconnected or gamepaddisconnected event of the
// slot is about; false for a slot the game does not read.
bool webPadEventId(int slot, int *id);
