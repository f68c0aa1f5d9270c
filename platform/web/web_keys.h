// The page's physical keys (KeyboardEvent.code) to the game's 9-bit key codes,
// by position as on the desktop, and which keys the page keeps from the
// browser. The web event translation calls these; plain C++, so tests run natively.
#pragma once

// 0 for a key the PC keyboard's main block, cursor block and keypad do not have.
int webKeyCodeFromName(const char *code);

// The KeyboardEvent.code name of a 9-bit key code (its first name where
// browsers have had two); null for a code no key of the page has.
const char *webKeyNameOfCode(int keyCode);

// Whether the browser's own action for the key (scrolling, find, save, cut)
// is held back because the game uses the key. Function keys, Alt and the
// Meta key's shortcuts, and Ctrl with keys the game does not pair with Ctrl
// are left to the browser, so reloading, closing and the developer tools still work.
bool webKeyKeptFromPage(int keyCode, bool ctrl, bool alt, bool meta);
