// SDL scancodes to the game's 9-bit key codes (PC set-1 scan codes, plus 256
// for extended keys). Keys go by position, so the game is the same on every
// layout. The SDL event translation calls this.
#pragma once

// 0 for a key the PC keyboard's main block, cursor block and keypad do not have.
int sdlScancodeToKeyCode(int scancode);
