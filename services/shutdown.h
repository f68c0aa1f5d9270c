// The one way out of the program, whatever ends it: the window closed, QUIT,
// Esc in the menu, Shift+Esc, or a start-up failure.
#pragma once

// Set once the window exists, so that shutting down destroys it only then.
extern bool windowCreated;

// Silences and closes the sound, removes the tray icon, destroys the window,
// writes the settings and ends the process with code as a signed 8-bit value.
[[noreturn]] void shutdownProgram(int code);
