// The input script of orbels-sim: one timed event per line, read into the
// headless backend's script before the program starts. The headless tests
// and the script fuzz target use the line parser directly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/headless/headless.h"

// What the lines so far have left behind: keys held (for the repeat flag),
// the mouse position (for button events), the time of the last event.
struct ScriptReader {
    unsigned char keysDown[64];
    int mouseX, mouseY;
    uint32_t lastTime;
    int joystickCount;  // highest index of a pad there at start-up, plus one
    // Pads whose first line is a reading (there at start-up), and pads whose
    // first line plugs them in or pulls them out (not there at start-up).
    unsigned padsReadAtStart;
    unsigned padsPlugged;
};

enum ScriptLineResult {
    SCRIPT_EVENT,  // *event holds the line's event
    SCRIPT_BLANK,  // empty or comment only
    SCRIPT_ERROR   // error holds the reason
};

void scriptReaderReset(ScriptReader *reader);

// The 9-bit scan code of a key name (esc, enter, kpenter, space, up, down,
// left, right, lctrl, rctrl, lshift, rshift, f12, pause, a-z) or of a number
// 0-511; -1 when it is neither.
int scriptKeyCode(const char *name);

// The longest line a script may hold, without its newline.
const int SCRIPT_MAX_LINE = 511;

// One line of `length` bytes (no newline): a NUL in it or more than
// SCRIPT_MAX_LINE bytes is an error. The second form takes a C string.
int parseScriptLine(ScriptReader *reader, const char *line, size_t length, HeadlessEvent *event, char *error,
                    size_t errorSize);
int parseScriptLine(ScriptReader *reader, const char *line, HeadlessEvent *event, char *error, size_t errorSize);

// Bytes for a message: printable ASCII as it is, anything else (and '\\') as
// \xNN; cut with "..." when `capacity` is too small.
void escapeScriptBytes(const char *bytes, size_t length, char *out, size_t capacity);

// Reads a whole script into the headless backend (after headlessReset). On a
// bad line, error reads "FILE:LINE: reason" and nothing of the file is kept
// meaningful; a folder, a FIFO or a device is refused without waiting. Sets
// *joystickCount to the joysticks there at start-up: those read before any
// line plugs them in.
bool loadScriptFile(const char *path, int *joystickCount, char *error, size_t errorSize);
