// Placeholder headless backend until the scripted one is written.
#include "platform/headless/headless.h"

#include <cstdlib>

static uint32_t virtualTime;

namespace {

bool yes() { return true; }
bool no() { return false; }
bool createWindow(const char *, int, int) { return true; }
void showWindow(bool) {}
void nothing() {}
void message(const PlatformMessage *) {}
void messageBox(const char *, const char *) {}
bool peekMessage(PlatformMessage *) { virtualTime++; return false; }
void present(const uint32_t *) {}
uint32_t timeMs() { return virtualTime; }
void sleepMs(uint32_t ms) { virtualTime += ms ? ms : 1; }
int64_t timeSeconds() { return 1; }
void showCursor(bool) {}
void clipCursor(int, int, int, int) {}
void cursorPosition(int *x, int *y) { *x = 0; *y = 0; }
void setScreenSaver(bool) {}
void addTrayIcon(const char *) {}
void trayMenu(int, int) {}
int joystickDeviceCount() { return 0; }
bool readJoystick(int, PlatformJoystick *) { return false; }
int openVoice() { return -1; }
void playVoice(int, const uint8_t *, uint32_t) {}
void voice(int) {}
void exitProcess(int code) { std::exit(code); }
}

const PlatformApi headlessPlatform = {
    yes, createWindow, showWindow, nothing, nothing, message, messageBox,
    peekMessage, nothing, message,
    present,
    timeMs, sleepMs, timeSeconds,
    showCursor, clipCursor, nothing, cursorPosition,
    no, setScreenSaver,
    addTrayIcon, nothing, trayMenu,
    joystickDeviceCount, readJoystick,
    openVoice, playVoice, voice, voice,
    nothing,
    exitProcess,
};

// Placeholder control calls.
void headlessReset() {}
bool headlessAddEvent(const HeadlessEvent *) { return true; }
bool headlessAddMessage(uint32_t, const PlatformMessage *) { return true; }
uint32_t headlessTime() { return virtualTime; }
void headlessSetSeedTime(int64_t) {}
void headlessSetJoystickCount(int) {}
const uint32_t *headlessScreen() { static uint32_t screen[640 * 512]; return screen; }
int headlessPresentCount() { return 0; }
bool headlessCursorShown() { return true; }
bool headlessCursorClipped(int *, int *, int *, int *) { return false; }
bool headlessWindowShown() { return true; }
bool headlessTrayIconShown() { return false; }
bool headlessScreenSaverEnabled() { return false; }
int headlessVoiceEventCount() { return 0; }
const HeadlessVoiceEvent *headlessVoiceEvent(int) { return nullptr; }
bool headlessVoicePlaying(int) { return false; }
void headlessSetFrameHook(void (*)()) {}
void headlessSetClockHook(void (*)(uint32_t)) {}
void headlessSetExitHook(void (*)(int)) {}
