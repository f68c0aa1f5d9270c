// SDL scancodes to the game's 9-bit key codes (PC set-1 scan codes, plus 256
// for extended keys). Keys go by position, so the game is the same on every
// layout. The SDL event translation calls this.
#pragma once

// 0 for a key the PC keyboard's main block, cursor block and keypad do not have.
int sdlScancodeToKeyCode(int scancode);

// The SDL scancode of a 9-bit key code; 0 (SDL_SCANCODE_UNKNOWN) for none.
int sdlKeyCodeToScancode(int code);

// The label the keyboard layout gives the key at a 9-bit code, through the
// layout's scancode-to-key table (SDL_GetKeyFromScancode, or a test's own),
// in SDL's words (UTF-8). False when the layout gives the key no label.
bool sdlKeyLabel(int code, char *buffer, int size, int (*keyFromScancode)(int scancode));
