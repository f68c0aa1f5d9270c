// The services the game needs from the desktop: window, message queue,
// presentation, clock, cursor, tray, joysticks and sound voices. The game calls
// them through `platform`, a table of routines that a backend fills in.
#pragma once

#include <cstdint>

// Messages the queue hands to the game. The codes are the game's own; a
// backend translates whatever its desktop delivers into these.
enum PlatformMessageType {
    PMSG_NULL,           // nothing; posted to wake a waiting queue
    PMSG_KEY_DOWN,       // code: 9-bit scan code; repeat: the key was already down
    PMSG_KEY_UP,         // code: 9-bit scan code
    PMSG_SYSKEY_DOWN,    // a key pressed while Alt is held; goes to the default handler
    PMSG_SYSKEY_UP,
    PMSG_MOUSE_WHEEL,    // code: signed wheel delta, 120 units per notch, positive away from the user
    PMSG_MOUSE_MOVE,     // x, y: client-area pixels, already clamped to 0..639 and 0..511
    PMSG_LBUTTON_DOWN,
    PMSG_LBUTTON_UP,
    PMSG_ACTIVATE,       // code: ACTIVATE_INACTIVE, ACTIVATE_ACTIVE or ACTIVATE_CLICK
    PMSG_MOUSE_ACTIVATE, // a click on the inactive window; the click that follows is eaten
    PMSG_PAINT,          // the window's picture was lost and must be presented again
    PMSG_CLOSE,          // the window manager asks the window to close
    PMSG_COMMAND,        // code: a menu command (tray menu items)
    PMSG_SYSCOMMAND,     // code: a window-menu command
    PMSG_TRAY,           // code: TRAY_DOUBLE_CLICK or TRAY_RIGHT_CLICK on the tray icon
    PMSG_DESTROY,        // the window is gone
    PMSG_QUIT,
    PMSG_TYPE_COUNT
};

enum {
    ACTIVATE_INACTIVE = 0,
    ACTIVATE_ACTIVE = 1,
    ACTIVATE_CLICK = 2
};

enum {
    TRAY_DOUBLE_CLICK = 515,
    TRAY_RIGHT_CLICK = 517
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

const int PLATFORM_WIDTH = 640;
const int PLATFORM_HEIGHT = 512;

struct PlatformApi {
    // Window. registerWindowClass prepares the desktop connection; both report failure.
    bool (*registerWindowClass)();
    bool (*createWindow)(const char *title, int width, int height);
    void (*showWindow)(bool shown);
    void (*activateWindow)();
    void (*destroyWindow)();
    // What the desktop's own window procedure does with a message the game does not handle.
    void (*defaultWindowProc)(const PlatformMessage *message);
    void (*messageBox)(const char *text, const char *caption);

    // Message queue: take the next message if there is one; block until one is queued; queue one.
    bool (*peekMessage)(PlatformMessage *message);
    void (*waitMessage)();
    void (*postMessage)(const PlatformMessage *message);

    // Shows a 640x512 picture of 0x00RRGGBB pixels, rows top first, one to one.
    void (*present)(const uint32_t *pixels);

    // Clock: milliseconds of a free-running 32-bit timer; sleep (0 yields); seconds for the seed.
    uint32_t (*timeMs)();
    void (*sleepMs)(uint32_t ms);
    int64_t (*timeSeconds)();

    // Cursor: visibility, confinement to a rectangle of client pixels (right and bottom exclusive).
    void (*showCursor)(bool shown);
    void (*clipCursor)(int left, int top, int right, int bottom);
    void (*releaseCursor)();
    // Cursor position in client pixels (for the tray menu).
    void (*cursorPosition)(int *x, int *y);

    // Screen saver: whether it is allowed to run, and allowing or forbidding it.
    bool (*screenSaverEnabled)();
    void (*setScreenSaver)(bool enabled);

    // Tray icon with its tip, and its pop-up menu; a chosen item comes back as PMSG_COMMAND.
    void (*addTrayIcon)(const char *tip);
    void (*removeTrayIcon)();
    void (*trayMenu)(int uniconifyCommand, int exitCommand);

    // Joysticks: how many ids the desktop offers, and one reading (false when it does not answer).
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
};

// The backend in use; set by main before the game starts.
extern const PlatformApi *platform;
