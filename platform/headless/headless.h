// The scripted backend: no display and no sound device, a virtual clock that
// moves only when the program waits, and input from a script of timed events.
// orbels-sim, the tests and the benchmarks drive it through the calls below.
#pragma once

#include "platform/platform.h"

extern const PlatformApi headlessPlatform;

enum HeadlessEventKind {
    HEADLESS_MESSAGE,             // message is queued when the virtual clock reaches time
    HEADLESS_JOYSTICK,            // joystick `joystick` reads `reading` from time on
    HEADLESS_JOYSTICK_CONNECT,    // a pad called `name` is plugged in at `joystick`, centred
    HEADLESS_JOYSTICK_DISCONNECT  // the pad at `joystick` is pulled out
};

const int HEADLESS_PAD_NAME = 48;

struct HeadlessEvent {
    uint32_t time;
    int kind;
    PlatformMessage message;
    int joystick;
    PlatformJoystick reading;
    char name[HEADLESS_PAD_NAME];
};

enum HeadlessVoiceAction {
    VOICE_PLAYED,
    VOICE_RESET,
    VOICE_CLOSED
};

struct HeadlessVoiceEvent {
    uint32_t time;
    int voice;
    int action;
    const uint8_t *samples;
    uint32_t length;
};

const int HEADLESS_MAX_EVENTS = 65536;
const int HEADLESS_MAX_VOICE_EVENTS = 4096;

// Back to the state of a fresh process: clock 0, empty queue and script,
// no joysticks, idle voices, no hooks, a black screen, seed time 1.
void headlessReset();

// Adds a scripted event; events must come in non-decreasing time. False when the script is full.
bool headlessAddEvent(const HeadlessEvent *event);
// Shorthand for a message event.
bool headlessAddMessage(uint32_t time, const PlatformMessage *message);

uint32_t headlessTime();
void headlessSetSeedTime(int64_t seconds);
// Pads at ids 0 to count - 1 when the program starts, the others absent.
void headlessSetJoystickCount(int count);
// Whether the backend tells the game which pads are there (and their names);
// off after a reset, so the menu shows what a backend without pads shows.
// Scripting a pad being plugged in or pulled out switches it on.
void headlessReportJoysticks(bool report);
void headlessSetJoystickName(int id, const char *name);
// A fake keyboard layout: the label keyName gives the key at a 9-bit code
// (null for the US label again). After a reset every key has its US label.
void headlessSetKeyName(int code, const char *name);

// The picture last presented, and how many presentations there were.
const uint32_t *headlessScreen();
int headlessPresentCount();
// Whether each presented picture is copied (the default). A runner that
// looks at the picture only at the end of a pass of the frame loop or at
// the exit, when the program's buffer still holds what it last presented,
// switches the copy off; headlessScreen then gives the program's buffer.
void headlessKeepFrames(bool keep);

// What the check of the changed parts found: at each present, every pixel
// that differs from the picture presented before must lie in a span the
// program named (everything, when it names none; every pixel differs from
// the nothing before the first picture).
struct HeadlessChangeCheck {
    int presents;
    int wholePresents;             // presents that named nothing: anything may differ
    long namedPixels;              // pixels in the spans named, summed over the other presents
    long changedPixels;            // pixels that differed, summed over all presents
    int shortPresents;             // presents with a pixel that differed outside the spans named
    int firstShortPresent;         // the first of those, counted from 1 (0: none)
    int firstShortX, firstShortY;  // and its first such pixel
};
// Starts the check afresh (off after a reset); it keeps a copy of each picture.
void headlessCheckChanges(bool on);
const HeadlessChangeCheck *headlessChangeCheck();

// Cursor and window state as the game last set it.
bool headlessCursorShown();
bool headlessCursorClipped(int *left, int *top, int *right, int *bottom);
bool headlessWindowShown();
bool headlessTrayIconShown();
bool headlessScreenSaverEnabled();

// Every voice action the game made, oldest first (the log stops growing when full).
int headlessVoiceEventCount();
const HeadlessVoiceEvent *headlessVoiceEvent(int index);
// Whether a voice is still sounding at the current virtual time (11025 samples a second).
bool headlessVoicePlaying(int voice);

// Called at the end of every pass of the frame loop (orbels-sim counts passes here).
void headlessSetFrameHook(void (*hook)());
// Called whenever the virtual clock has moved (orbels-sim takes timed shots here).
void headlessSetClockHook(void (*hook)(uint32_t now));
// A moment a timed wait stops the clock at on its way, so that the clock
// hook sees it (orbels-sim's shots at a time and its time limit); set = false: none.
void headlessSetAlarm(bool set, uint32_t time);
// Called as the program ends, before the process exits with the code once the
// hook returns (orbels-sim writes its outputs there); a test may longjmp back
// from it to keep the process.
void headlessSetExitHook(void (*hook)(int code));

// Start-up failures on demand: the display cannot be opened or the window made.
void headlessFailDisplay(bool fail);
void headlessFailWindowCreation(bool fail);
bool headlessWindowExists();
const char *headlessWindowTitle();
void headlessWindowSize(int *width, int *height);
// The last message box and how many were shown.
int headlessErrorCount();
const char *headlessErrorText();
const char *headlessErrorTitle();
// How often the tray pop-up menu was opened.
int headlessTrayMenuCount();
// Messages waiting in the queue, and scripted events not yet delivered.
int headlessQueueLength();
int headlessPendingEvents();
// Sleeps (sleepMs, and sleepUntil when it had to wait), and polls that found
// the queue empty (each moves the clock).
int headlessSleepCount();
int headlessEmptyPollCount();
