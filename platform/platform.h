// The services the game needs from the desktop: window, message queue,
// presentation, clock, cursor, tray, joysticks and sound voices. The game calls
// them through `platform`, a table of routines that a backend fills in.
#pragma once

#include <cstdint>

// Messages the queue hands to the game. The codes are the game's own; a
// backend translates whatever its desktop delivers into these. Recordings
// store the numbers, so new kinds go at the end.
enum PlatformMessageType {
    PMSG_WAKE,          // nothing; posted to wake a waiting queue
    PMSG_KEY_DOWN,      // code: 9-bit scan code; repeat: the key was already down
    PMSG_KEY_UP,        // code: 9-bit scan code
    PMSG_ALT_KEY_DOWN,  // a key pressed while Alt is held: the desktop's (Alt+F4 closes)
    PMSG_ALT_KEY_UP,
    PMSG_MOUSE_WHEEL,  // code: signed wheel delta, 120 units per notch, positive away from the user
    PMSG_MOUSE_MOVE,   // x, y: window pixels of the 640x512 picture, clamped to it
    PMSG_LBUTTON_DOWN,
    PMSG_LBUTTON_UP,
    PMSG_FOCUS,             // code: FOCUS_LOST, FOCUS_GAINED or FOCUS_BY_CLICK
    PMSG_FOCUS_CLICK,       // a click on the unfocused window; the click that follows is eaten
    PMSG_REDRAW,            // the window's picture was lost and must be presented again
    PMSG_CLOSE,             // the window manager or the session asks the window to close
    PMSG_MENU_ITEM,         // code: the command of the chosen tray menu item
    PMSG_WINDOW_MENU_ITEM,  // code: the command of a window-menu item
    PMSG_TRAY,              // code: TRAY_ACTIVATE (the icon was clicked) or TRAY_MENU (its menu is asked for)
    PMSG_WINDOW_GONE,       // the window was destroyed
    PMSG_QUIT,              // the queue's last message: the program is to end
    PMSG_JOYSTICK_ADDED,    // code: the joystick id a pad plugged in now reads through
    PMSG_JOYSTICK_REMOVED,  // code: the id whose pad was pulled out; it answers no more
    PMSG_TYPE_COUNT
};

enum {
    FOCUS_LOST = 0,
    FOCUS_GAINED = 1,
    FOCUS_BY_CLICK = 2
};

enum {
    TRAY_ACTIVATE = 1,
    TRAY_MENU = 2
};

struct PlatformMessage {
    int32_t type;
    int32_t code;
    int32_t repeat;
    int32_t x;
    int32_t y;
};

// One joystick reading: axes 0..65535 with the centre at 0x8000, and a bit per button.
struct PlatformJoystick {
    uint32_t x;
    uint32_t y;
    uint32_t buttons;
};

// What a backend can tell about a joystick id for the player to see.
enum {
    JOYSTICK_UNREPORTED = 0,  // the backend does not say which pads are there
    JOYSTICK_ABSENT = 1,      // no pad reads through this id
    JOYSTICK_PRESENT = 2      // a pad reads through it; the name may be empty
};

const int PLATFORM_WIDTH = 640;
const int PLATFORM_HEIGHT = 512;
// The parts of a picture that may differ from the picture given before it,
// in spans of 8 pixels: bit c % 64 of spans[y][c / 64] stands for pixels 8c
// to 8c + 7 of row y. A picture of 640 pixels across has 80 spans; the bits
// above them are clear.
const int PLATFORM_SPAN_PIXELS = 8;
const int PLATFORM_SPANS = PLATFORM_WIDTH / PLATFORM_SPAN_PIXELS;
struct PlatformChanges {
    uint64_t spans[PLATFORM_HEIGHT][2];
};

// Whether span s of row y may have changed.
inline bool spanChanged(const PlatformChanges &changes, int y, int span)
{
    return changes.spans[y][span >> 6] >> (span & 63) & 1;
}

// The runs of set bits in a row of spans given as its two words (the bits
// above the last span clear): run(first, end) for spans first to end - 1,
// left to right.
template <typename Run>
inline void forSpanRuns(uint64_t low, uint64_t high, Run run)
{
    // The two words are walked as one row of 128 bits, shifted down together:
    // a run may cross from the first word into the second, and 32-bit
    // targets have no 128-bit integer to hold them in one.
    const auto dropLowest = [&low, &high](int count) {
        if (count == 0)
            return;
        if (count < 64) {
            low = low >> count | high << (64 - count);
            high >>= count;
        } else {
            low = count < 128 ? high >> (count - 64) : 0;
            high = 0;
        }
    };
    const auto lowestSetBit = [](uint64_t lowWord, uint64_t highWord) {
        return lowWord != 0 ? __builtin_ctzll(lowWord) : 64 + __builtin_ctzll(highWord);
    };
    int span = 0;
    while ((low | high) != 0) {
        const int skipped = lowestSetBit(low, high);
        dropLowest(skipped);
        span += skipped;
        // Past the last span the bits are clear, so a run always ends.
        const int length = lowestSetBit(~low, ~high);
        dropLowest(length);
        run(span, span + length);
        span += length;
    }
}

struct PlatformApi {
    // Window. openDisplay connects to the desktop; it and createWindow report failure.
    bool (*openDisplay)();
    bool (*createWindow)(const char *title, int width, int height);
    void (*showWindow)(bool shown);
    void (*activateWindow)();
    void (*destroyWindow)();
    // Lets the desktop do what it does with a message the game leaves alone.
    void (*passToDesktop)(const PlatformMessage *message);
    // Tells the user of a failure the program cannot go on from.
    void (*showError)(const char *text, const char *title);

    // Message queue: take the next message if there is one; block until one is queued; queue one.
    bool (*pollMessage)(PlatformMessage *message);
    void (*waitForMessage)();
    void (*postMessage)(const PlatformMessage *message);

    // Shows a 640x512 picture of 0x00RRGGBB pixels, rows top first, one to one.
    // changes holds the spans that may differ from the picture given last
    // time; every other pixel is the same as it was then, so a backend that
    // keeps that picture need look at these only. Null: anything may differ.
    void (*present)(const uint32_t *pixels, const PlatformChanges *changes);

    // Clock: milliseconds of a free-running 32-bit timer; sleep (0 yields); seconds for the seed.
    uint32_t (*timeMs)();
    void (*sleepMs)(uint32_t ms);
    int64_t (*timeSeconds)();

    // Cursor: visibility, confinement to a rectangle of picture pixels (right and bottom exclusive).
    void (*showCursor)(bool shown);
    void (*confineCursor)(int left, int top, int right, int bottom);
    void (*releaseCursor)();
    // Cursor position in picture pixels. The game asks for it nowhere now (the
    // tray menu opens at the pointer by itself); it stays because recordings
    // number their calls by their place in this table.
    void (*cursorPosition)(int *x, int *y);

    // Screen saver: whether it is allowed to run, and allowing or forbidding it.
    bool (*screenSaverEnabled)();
    void (*setScreenSaver)(bool enabled);

    // Tray icon with its tip, and its pop-up menu; a chosen item comes back as PMSG_MENU_ITEM.
    void (*showTrayIcon)(const char *tip);
    void (*hideTrayIcon)();
    void (*popUpTrayMenu)(int uniconifyCommand, int exitCommand);

    // Joysticks: how many ids the desktop offers at start-up, and one reading (false when it
    // does not answer). A pad plugged in or pulled out later comes as a message.
    int (*joystickDeviceCount)();
    bool (*readJoystick)(int id, PlatformJoystick *reading);

    // Sound voices: each plays one block of 8-bit unsigned mono samples at 11025 Hz once.
    // openVoice gives a handle or -1; play starts the block at once and returns.
    int (*openVoice)();
    void (*playVoice)(int voice, const uint8_t *samples, uint32_t length);
    void (*resetVoice)(int voice);
    void (*closeVoice)(int voice);

    // The end of one pass of the frame loop; tools hook their per-frame work here.
    void (*endFrame)();

    // Ends the process with the exit code, after the C library's clean-up; does not return.
    void (*exitProcess)(int code);

    // The two calls below may be left null by a backend; the game then does without.
    // The label the player's keyboard layout gives the key at a 9-bit scan code,
    // zero-terminated in buffer (UTF-8); false when the desktop cannot say.
    bool (*keyName)(int code, char *buffer, int size);
    // Whether a pad reads through a joystick id (JOYSTICK_*), and its name into buffer.
    int (*joystickStatus)(int id, char *buffer, int size);

    // Every backend has these.
    // Blocks until a message is queued or ms milliseconds have passed; true
    // when a message is waiting. Joysticks are read by polling and wake no
    // wait, so a screen that must notice their buttons waits in slices.
    bool (*waitForMessageTimeout)(uint32_t ms);
    // Sleeps until timeMs() reads ms or later, in one wait where the desktop
    // allows it (an absolute clock sleep); returns at once if it already does.
    void (*sleepUntil)(uint32_t ms);

    // Work beside the game, on the desktop's other processor cores: runAlongside
    // starts work(0) .. work(parts - 1) and returns; waitAlongside returns once
    // every part started since the last wait has ended. A backend without
    // threads, or one that must run the same way every time, does the parts one
    // after the other inside runAlongside. The parts may call nothing of the
    // platform, nor touch what the caller uses until the wait, nor read the
    // environment (the backends may change it meanwhile).
    void (*runAlongside)(void (*work)(int part), int parts);
    void (*waitAlongside)();
};

// The backend in use; set by main before the game starts.
extern const PlatformApi *platform;

// runAlongside and waitAlongside for a backend with no other threads: the
// parts one after the other, so there is never anything to wait for.
void runPartsInTurn(void (*work)(int part), int parts);
void waitForNoParts();
