// The message pump and keyboard state, the window procedure, the pause switch,
// cursor confinement and iconifying. pollPlayerInput, the level set-up and the
// story screens pump; the pump hands everything that is not a key to windowProc.
#include "services/window.h"

#include <cstdint>

#include "services/controls.h"
#include "services/framebuffer.h"
#include "services/game_state.h"
#include "services/settings.h"
#include "services/shutdown.h"
#include "services/text.h"

unsigned char keyState[64];
bool enterHeld, upHeld, downHeld, leftHeld, rightHeld;
bool helpKeyHeld, escapeHeld, shiftHeld, ctrlHeld;
bool wheelUp, wheelDown;
bool mouseButton;
int mouseX, mouseY;
bool windowInactive;
bool paused;
bool iconified;
bool trayMenuLoaded;
bool cursorToggleArmed = true;
int activateHeld = 0;

namespace {

enum {
    KEY_ESCAPE = 1,
    KEY_P = 25,
    KEY_ENTER = 28,
    KEY_LCTRL = 29,
    KEY_H = 35,
    KEY_LSHIFT = 42,
    KEY_X = 45,
    KEY_RSHIFT = 54,
    KEY_PAUSE = 69,
    KEY_F12 = 88,
    KEY_KP_ENTER = 284,
    KEY_RCTRL = 285,
    KEY_UP = 328,
    KEY_LEFT = 331,
    KEY_RIGHT = 333,
    KEY_DOWN = 336
};

const int KEY_CODE_MASK = 511;
// How often a wait looks at the joysticks' buttons: quicker than a press.
const uint32_t JOYSTICK_POLL_MS = 10;
const uint32_t WAIT_SLICE_MS = 1000;
const int MOUSE_ACTIVATE_AND_EAT = 2;
const int FIELD_CLIP_WIDTH = 635;
const int FIELD_CLIP_HEIGHT = 460;

// The pump's result; file-wide because the pause switch takes it back.
bool anyInput;
// Set when the window was activated by a click: that click does not reach the game.
bool eatNextClick;

void setKeyBit(int code, bool down)
{
    unsigned char bit = (unsigned char)(1u << (code & 7));
    if (down)
        keyState[code >> 3] |= bit;
    else
        keyState[code >> 3] &= (unsigned char)~bit;
}

bool keyBit(int code)
{
    return (keyState[code >> 3] >> (code & 7)) & 1;
}

bool mousePlayerInGame()
{
    if (appMode != MODE_GAME)
        return false;
    int count = playerCount < 5 ? playerCount : 5;
    for (int i = 0; i < count; i++) {
        if (controls[i] == CONTROL_MOUSE)
            return true;
    }
    return false;
}

// The frame loop draws nothing while paused, so the text stays until the pause ends.
void showPaused()
{
    drawTextWhite(296, 140, "PAUSED");
    presentFrame();
}

void pauseSwitch()
{
    if (paused) {
        // The key that ends a pause must not also dismiss a story screen.
        anyInput = false;
        paused = false;
        if (mousePlayerInGame())
            clipCursorToField();
    } else {
        paused = true;
        releaseCursor();
        showPaused();
    }
}

void keyDownAction(int code)
{
    switch (code) {
    case KEY_ESCAPE:
        if (appMode == MODE_MENU || shiftHeld)
            shutdownProgram(0);
        escapeHeld = true;
        paused = false;
        break;
    case KEY_P:
    case KEY_PAUSE:
        pauseSwitch();
        break;
    case KEY_ENTER:
    case KEY_KP_ENTER:
        enterHeld = true;
        break;
    case KEY_LCTRL:
    case KEY_RCTRL:
        ctrlHeld = true;
        break;
    case KEY_H:
        helpKeyHeld = true;
        break;
    case KEY_LSHIFT:
    case KEY_RSHIFT:
        shiftHeld = true;
        break;
    case KEY_X:
        toggleCursor();
        break;
    case KEY_F12:
        if (ctrlHeld)
            iconify();
        break;
    case KEY_UP:
        upHeld = true;
        break;
    case KEY_DOWN:
        downHeld = true;
        break;
    case KEY_LEFT:
        leftHeld = true;
        break;
    case KEY_RIGHT:
        rightHeld = true;
        break;
    default:
        break;
    }
}

void keyUpAction(int code)
{
    switch (code) {
    case KEY_ESCAPE:
        escapeHeld = false;
        break;
    case KEY_ENTER:
    case KEY_KP_ENTER:
        enterHeld = false;
        break;
    case KEY_LCTRL:
    case KEY_RCTRL:
        ctrlHeld = false;
        break;
    case KEY_H:
        helpKeyHeld = false;
        break;
    case KEY_LSHIFT:
    case KEY_RSHIFT:
        shiftHeld = false;
        break;
    case KEY_X:
        toggleCursor();
        break;
    case KEY_UP:
        upHeld = false;
        break;
    case KEY_DOWN:
        downHeld = false;
        break;
    case KEY_LEFT:
        leftHeld = false;
        break;
    case KEY_RIGHT:
        rightHeld = false;
        break;
    default:
        break;
    }
}

// Key-ups for keys released in another window go to that window, so a key
// held when the keyboard leaves us would stay down for good: a ship would go
// on thrusting, a stuck Shift would turn the next Esc into a quit, and a stuck
// Esc would keep the return-to-menu loop pumping until Esc is pressed again.
void releaseHeldInput()
{
    for (int code = 0; code <= KEY_CODE_MASK; code++) {
        if (keyBit(code))
            releaseKey(code);
    }
    escapeHeld = false;
    mouseButton = false;
    // Letting go of Enter or the button here is not the player's release:
    // the menu would run its highlighted entry (QUIT, or START GAME in a
    // window nobody looks at).
    activateHeld = 0;
}

int clampCoordinate(int value, int limit)
{
    if (value < 0)
        return 0;
    if (value >= limit)
        return limit - 1;
    return value;
}

}  // namespace

bool pumpMessages()
{
    anyInput = false;
    PlatformMessage message;
    while (platform->pollMessage(&message)) {
        bool eat = eatNextClick;
        eatNextClick = false;
        switch (message.type) {
        case PMSG_KEY_DOWN: {
            // Auto-repeats never count: holding P pauses once.
            if (message.repeat)
                break;
            anyInput = true;
            int code = message.code & KEY_CODE_MASK;
            setKeyBit(code, true);
            keyDownAction(code);
            break;
        }
        case PMSG_KEY_UP: {
            int code = message.code & KEY_CODE_MASK;
            setKeyBit(code, false);
            keyUpAction(code);
            break;
        }
        case PMSG_MOUSE_WHEEL:
            if (appMode == MODE_MENU) {
                // Less than a whole notch does nothing, and nothing is carried over.
                int steps = (int16_t)message.code / 120;
                if (steps >= 1)
                    wheelUp = true;
                else if (steps <= -1)
                    wheelDown = true;
            }
            break;
        case PMSG_LBUTTON_DOWN:
            if (eat)
                break;
            windowProc(&message);
            break;
        // A pad plugged in takes its place at once; it is no input by itself,
        // so it dismisses no story screen.
        case PMSG_JOYSTICK_ADDED:
            joystickPlugged(message.code, true);
            break;
        case PMSG_JOYSTICK_REMOVED:
            joystickPlugged(message.code, false);
            break;
        default:
            if (windowProc(&message) == MOUSE_ACTIVATE_AND_EAT && message.type == PMSG_FOCUS_CLICK)
                eatNextClick = true;
            break;
        }
    }
    for (int n = 0; n < 4; n++)
        readJoystick(n);
    for (int n = 0; n < 4; n++) {
        if (joystickButton[n])
            return true;
    }
    if (mouseButton)
        return true;
    return anyInput;
}

// A wait with an end even without joysticks: a scripted run whose script is
// spent then lets its time run on, as it did while these screens polled,
// rather than closing the window; on a desktop a wake-up a second is nothing.
void waitForInput()
{
    bool anyPad = false;
    for (int n = 0; n < 4; n++)
        anyPad = anyPad || joystickConnected[n];
    platform->waitForMessageTimeout(anyPad ? JOYSTICK_POLL_MS : WAIT_SLICE_MS);
}

int windowProc(const PlatformMessage *message)
{
    switch (message->type) {
    case PMSG_WINDOW_GONE: {
        PlatformMessage quit = {PMSG_QUIT, 0, 0, 0, 0};
        platform->postMessage(&quit);
        return 0;
    }
    case PMSG_FOCUS:
        if (message->code == FOCUS_LOST) {
            windowInactive = true;
            releaseHeldInput();
            if (appMode == MODE_GAME) {
                paused = true;
                releaseCursor();
                showPaused();
            }
        } else if (message->code == FOCUS_GAINED || message->code == FOCUS_BY_CLICK) {
            // Coming back does not resume a paused game.
            windowInactive = false;
        }
        return 0;
    case PMSG_REDRAW:
        // The window lost its picture: it is given the whole of it again.
        markEverythingChanged();
        presentFrame();
        return 0;
    case PMSG_CLOSE:
        shutdownProgram(0);
    case PMSG_FOCUS_CLICK:
        windowInactive = false;
        return MOUSE_ACTIVATE_AND_EAT;
    case PMSG_MENU_ITEM:
        if ((message->code & 0xFFFF) == COMMAND_UNICONIFY)
            restoreFromTray(false);
        else if ((message->code & 0xFFFF) == COMMAND_EXIT)
            shutdownProgram(0);
        return 0;
    case PMSG_WINDOW_MENU_ITEM:
        if ((message->code & 0xFFFF) == COMMAND_ICONIFY)
            iconify();
        platform->passToDesktop(message);
        return 0;
    case PMSG_MOUSE_MOVE:
        // Positions outside the window would index past the play field.
        mouseX = clampCoordinate(message->x, PLATFORM_WIDTH);
        mouseY = clampCoordinate(message->y, PLATFORM_HEIGHT);
        return 0;
    case PMSG_LBUTTON_DOWN:
        if (!windowInactive)
            mouseButton = true;
        return 0;
    case PMSG_LBUTTON_UP:
        mouseButton = false;
        return 0;
    case PMSG_TRAY:
        if (message->code == TRAY_ACTIVATE)
            restoreFromTray(false);
        else if (message->code == TRAY_MENU)
            showTrayMenu();
        return 0;
    case PMSG_QUIT:
        // Belongs to no window: nothing handles it.
        return 0;
    default:
        platform->passToDesktop(message);
        return 0;
    }
}

void releaseKey(int code)
{
    code &= KEY_CODE_MASK;
    setKeyBit(code, false);
    // A story screen's caller still sees an Esc whose key-up was flushed.
    if (code != KEY_ESCAPE)
        keyUpAction(code);
}

void toggleCursor()
{
    if (keyBit(KEY_X) && ctrlHeld) {
        if (cursorToggleArmed) {
            cursorVisible = cursorVisible ? 0 : 1;
            platform->showCursor(cursorVisible != 0);
            cursorToggleArmed = false;
        }
    } else {
        cursorToggleArmed = true;
    }
}

void clipCursorToField()
{
    platform->confineCursor(0, 0, FIELD_CLIP_WIDTH, FIELD_CLIP_HEIGHT);
}

void releaseCursor()
{
    platform->releaseCursor();
}

void iconify()
{
    if (iconified)
        return;
    platform->showTrayIcon("Orbels");
    platform->showWindow(false);
    // Nobody is watching a program that sits in the tray.
    if (!platform->screenSaverEnabled())
        platform->setScreenSaver(true);
    iconified = true;
}

void restoreFromTray(bool silent)
{
    if (!silent) {
        platform->showWindow(true);
        platform->activateWindow();
    }
    platform->hideTrayIcon();
    trayMenuLoaded = false;
    if (platform->screenSaverEnabled())
        platform->setScreenSaver(false);
    iconified = false;
    ctrlHeld = false;
    // A pause is not lifted here, and a paused game keeps the cursor free.
    if (!paused && mousePlayerInGame())
        clipCursorToField();
}

void showTrayMenu()
{
    platform->popUpTrayMenu(COMMAND_UNICONIFY, COMMAND_EXIT);
    trayMenuLoaded = true;
    // Wakes the queue once the pop-up is gone, as after any menu.
    PlatformMessage wake = {PMSG_WAKE, 0, 0, 0, 0};
    platform->postMessage(&wake);
}
