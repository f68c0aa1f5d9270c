// Start-up, the frame loop, frame pacing and the single exit path. The
// program's main calls startProgram once; everything ends in shutdownProgram.
#pragma once

#include <cstdint>

enum AppMode {
    MODE_MENU = 1,
    MODE_GAME = 3
};

extern int appMode;
extern bool platformIsNT;
extern int frameCaptionHeight;
extern int joystickCount;
extern uint32_t frameDeadline;
extern bool windowCreated;

// Runs the start-up in its fixed order, then the frame loop; never returns.
void startProgram();
void runFrameLoop();

// Waits until the deadline moved on by us microseconds; lost time is never made up.
void paceFrame(unsigned int us);
void flushMessages();

// Silences and closes the sound, removes the tray icon, destroys the window,
// writes the settings and ends the process with code as a signed 8-bit value.
[[noreturn]] void shutdownProgram(int code);
