// The web backend: the 640x512 picture on a canvas, the page's key, mouse,
// wheel, focus and visibility events translated into the game's messages, the
// clock, waits that hand the page back to the browser (Asyncify keeps the
// game's own loop), the cursor with pointer lock, gamepads and their names,
// the keyboard layout's key labels, and the voices of web_library.js. The
// web program's main installs the table.
#include "platform/web/web_platform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/key_names.h"
#include "platform/message_queue.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_pads.h"
#include "platform/web/web_seed.h"

extern "C" {
void webSleep(int ms);
void webWaitForEvent();
void webWaitForEventTimeout(int ms);
void webWake();
double webNow();
void webPresent(const uint8_t *rgba, int width, int height);
void webFrameEnded();
void webCanvasBox(double *box);
void webCursorStyle(int shown);
void webLockedCursorAt(int x, int y, int shown);
void webNotice(const char *kind, const char *text);
void webToggleFullscreen();
int webSeedParameter(char *out, int capacity, int *count);
void webKeepScreenOn(int on);
void webRequestPointerLock();
void webExitPointerLock();
int webRestoreFile(const char *name);
int webStoredBytes(const char *name, unsigned char *out, int capacity);
int webStoreBytes(const char *name, const unsigned char *bytes, int length);
int webPageHasFocus();
void webAudioStart();
void webAudioStop();
void webAudioPlay(int voice, const uint8_t *samples, uint32_t length);
void webAudioReset(int voice);
void webLayoutStart();
int webLayoutLabel(const char *code, char *out, int capacity);
}

namespace {

const char CANVAS[] = "#canvas";
const int KEY_F4 = 62;
const int KEY_ENTER = 28;
const int KEY_KEYPAD_ENTER = 284;
const int KEY_CODES = 512;
// The Gamepad API's slots; a slot without a pad reads as a stick at rest.
const int GAMEPAD_SLOTS = WEB_PAD_SLOTS;
const int VOICE_SLOTS = 24;
// A click this soon after the page got the keyboard is the click that gave it.
const double ACTIVATING_CLICK_MS = 250;
// Wheel travel of one notch: browsers report pixels, lines or pages.
const double WHEEL_PIXELS_PER_NOTCH = 100;
const double WHEEL_LINES_PER_NOTCH = 3;

MessageQueue queue;
uint32_t rgba[PLATFORM_WIDTH * PLATFORM_HEIGHT];

// Focus: the tab is shown and its window has the keyboard.
bool pageVisible = true;
bool pageBlurred;
bool clickMayActivate;
double focusGainedAt;
// The game iconified itself: the page says so, and the next key or click brings it back.
bool minimisedByGame;
bool systemKey[KEY_CODES];
// Keys held since they brought the game back, which the game never sees;
// a new press of the key is the game's again.
bool restoringKey[KEY_CODES];

bool cursorShown = true;
bool cursorClipped;
int clipLeft, clipTop, clipRight, clipBottom;
bool pointerLocked;
bool buttonHeld;
// The pointer in game pixels: where the mouse was last seen, moved by the
// mouse's own motion while the pointer is locked.
double pointerX, pointerY;
double wheelTravel;

bool seedRead;
bool seedGiven;
int64_t seedSeconds;

bool voiceOpen[VOICE_SLOTS];

// Yields made for the game (sleeps and waits), so a loop of empty polls can be told apart.
unsigned yieldCount;
unsigned yieldsAtEmptyPoll;

double clampDouble(double value, double low, double high)
{
    return value < low ? low : value > high ? high : value;
}

void post(int type, int code, int repeat = 0, int x = 0, int y = 0)
{
    PlatformMessage message = {type, code, repeat, x, y};
    pushMessage(&queue, &message);
    webWake();
}

bool focused()
{
    return pageVisible && !pageBlurred;
}

void focusChanged(bool wasFocused)
{
    bool now = focused();
    if (now == wasFocused)
        return;
    if (now) {
        clickMayActivate = true;
        focusGainedAt = webNow();
    }
    post(PMSG_FOCUS, now ? FOCUS_GAINED : FOCUS_LOST);
}

// Without a tray the page itself stands for the icon: the first sign of the
// player at the page after the game iconified brings the game back.
bool restoreIfIconified()
{
    if (!minimisedByGame)
        return false;
    minimisedByGame = false;
    post(PMSG_TRAY, TRAY_ACTIVATE);
    return true;
}

// The rectangle the pointer may be in, in game pixels, right and bottom inclusive.
void pointerBounds(double *left, double *top, double *right, double *bottom)
{
    if (cursorClipped) {
        *left = clipLeft;
        *top = clipTop;
        *right = clipRight - 1;
        *bottom = clipBottom - 1;
    } else {
        *left = 0;
        *top = 0;
        *right = PLATFORM_WIDTH - 1;
        *bottom = PLATFORM_HEIGHT - 1;
    }
}

void keepPointerInBounds()
{
    double left, top, right, bottom;
    pointerBounds(&left, &top, &right, &bottom);
    pointerX = clampDouble(pointerX, left, right);
    pointerY = clampDouble(pointerY, top, bottom);
}

// Page coordinates to game pixels: the canvas may be drawn at any size.
// False when the point is off the canvas.
bool pageToGame(double clientX, double clientY, double *x, double *y)
{
    double box[4];
    webCanvasBox(box);
    *x = (clientX - box[0]) * PLATFORM_WIDTH / box[2];
    *y = (clientY - box[1]) * PLATFORM_HEIGHT / box[3];
    return *x >= 0 && *y >= 0 && *x < PLATFORM_WIDTH && *y < PLATFORM_HEIGHT;
}

// Motion in page pixels to motion in game pixels.
void motionToGame(double dx, double dy, double *x, double *y)
{
    double box[4];
    webCanvasBox(box);
    *x = dx * PLATFORM_WIDTH / box[2];
    *y = dy * PLATFORM_HEIGHT / box[3];
}

void showLockedCursor()
{
    webLockedCursorAt((int)pointerX, (int)pointerY, pointerLocked && cursorShown);
}

void postPointer(int type)
{
    post(type, 0, 0, (int)pointerX, (int)pointerY);
}

// Follows the mouse; false when the event says nothing about the game's pointer.
bool trackPointer(const EmscriptenMouseEvent *event)
{
    if (pointerLocked) {
        double dx, dy;
        motionToGame(event->movementX, event->movementY, &dx, &dy);
        pointerX += dx;
        pointerY += dy;
        keepPointerInBounds();
        showLockedCursor();
        return true;
    }
    double x, y;
    bool inside = pageToGame(event->clientX, event->clientY, &x, &y);
    // Off the canvas the pointer is the desktop's, unless the button holds it
    // or the game confines it.
    if (!inside && !buttonHeld && !cursorClipped)
        return false;
    pointerX = x;
    pointerY = y;
    keepPointerInBounds();
    return true;
}

EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent *event, void *)
{
    int code = webKeyCodeFromName(event->code);
    bool kept = webKeyKeptFromPage(code, event->ctrlKey, event->altKey, event->metaKey);
    if (eventType == EMSCRIPTEN_EVENT_KEYDOWN) {
        webAudioStart();
        clickMayActivate = false;
        // The key that brings the game back does only that, as the desktop's
        // tray does: the notice asks for any key, and Esc would end the game.
        if (!event->repeat)
            restoringKey[code] = restoreIfIconified();
        if (restoringKey[code])
            return kept;
        if (!event->repeat)
            systemKey[code] = event->altKey != 0;
        post(systemKey[code] ? PMSG_ALT_KEY_DOWN : PMSG_KEY_DOWN, code, event->repeat ? 1 : 0);
    } else if (restoringKey[code]) {
        restoringKey[code] = false;
    } else {
        // A key that went down without Alt comes up as an ordinary key even if
        // Alt is held by then, or its bit in the game's key state would stick.
        post(systemKey[code] ? PMSG_ALT_KEY_UP : PMSG_KEY_UP, code);
        systemKey[code] = false;
    }
    return kept;
}

EM_BOOL onMouseDown(int, const EmscriptenMouseEvent *event, void *)
{
    webAudioStart();
    restoreIfIconified();
    // The lock needs a click of the player's: a confinement that asked for it
    // outside one, or lost it to Esc, is locked again by the next click.
    if (cursorClipped && !pointerLocked)
        webRequestPointerLock();
    if (event->button == 0) {
        trackPointer(event);
        buttonHeld = true;
        bool activating = !focused() || (clickMayActivate && webNow() - focusGainedAt < ACTIVATING_CLICK_MS);
        if (activating)
            postPointer(PMSG_FOCUS_CLICK);
        postPointer(PMSG_LBUTTON_DOWN);
    }
    clickMayActivate = false;
    return true;
}

EM_BOOL onMouseUp(int, const EmscriptenMouseEvent *event, void *)
{
    if (event->button != 0 || !buttonHeld)
        return false;
    trackPointer(event);
    buttonHeld = false;
    postPointer(PMSG_LBUTTON_UP);
    return false;
}

EM_BOOL onMouseMove(int, const EmscriptenMouseEvent *event, void *)
{
    if (trackPointer(event))
        postPointer(PMSG_MOUSE_MOVE);
    return false;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent *event, void *)
{
    double notches = event->deltaY;
    if (event->deltaMode == DOM_DELTA_PIXEL)
        notches /= WHEEL_PIXELS_PER_NOTCH;
    else if (event->deltaMode == DOM_DELTA_LINE)
        notches /= WHEEL_LINES_PER_NOTCH;
    // Positive deltaY is towards the user; the game's wheel counts away from him.
    wheelTravel -= notches;
    int whole = (int)wheelTravel;
    if (whole != 0) {
        wheelTravel -= whole;
        post(PMSG_MOUSE_WHEEL, whole * 120 < -32768 ? -32768 : whole * 120 > 32767 ? 32767 : whole * 120);
    }
    // Ctrl and the wheel (a trackpad's pinch too) zoom the page, as the
    // browser's other Ctrl shortcuts stay the browser's.
    return !event->mouse.ctrlKey;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent *event, void *)
{
    bool was = focused();
    pageVisible = !event->hidden;
    focusChanged(was);
    return false;
}

EM_BOOL onFocus(int eventType, const EmscriptenFocusEvent *, void *)
{
    bool was = focused();
    pageBlurred = eventType == EMSCRIPTEN_EVENT_BLUR;
    focusChanged(was);
    return false;
}

EM_BOOL onPointerLock(int, const EmscriptenPointerlockChangeEvent *event, void *)
{
    pointerLocked = event->isActive != 0;
    // A lock that ends while the game still confines the pointer (the browser
    // frees it on Esc) leaves it where it was, on the canvas.
    showLockedCursor();
    return false;
}

// A pad plugged in or pulled out takes or leaves its place at once. Browsers
// show a pad only after one of its buttons was pressed, so that press is its
// plugging in.
EM_BOOL onGamepad(int eventType, const EmscriptenGamepadEvent *event, void *)
{
    int id;
    if (webPadEventId(event->index, &id))
        post(eventType == EMSCRIPTEN_EVENT_GAMEPADCONNECTED ? PMSG_JOYSTICK_ADDED : PMSG_JOYSTICK_REMOVED, id);
    return false;
}

void listen()
{
    const char *page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(page, nullptr, true, onKey);
    emscripten_set_keyup_callback(page, nullptr, true, onKey);
    emscripten_set_mousedown_callback(CANVAS, nullptr, true, onMouseDown);
    emscripten_set_mouseup_callback(page, nullptr, true, onMouseUp);
    emscripten_set_mousemove_callback(page, nullptr, true, onMouseMove);
    emscripten_set_wheel_callback(CANVAS, nullptr, true, onWheel);
    emscripten_set_visibilitychange_callback(nullptr, true, onVisibility);
    // The window's own focus and blur only: caught on the way down (capture),
    // every button and canvas of the page that gains or loses the focus would
    // pass as the window's, and the Fullscreen button, which gives the focus
    // up after a click, would pause the game and leave the page "unfocused".
    emscripten_set_focus_callback(page, nullptr, false, onFocus);
    emscripten_set_blur_callback(page, nullptr, false, onFocus);
    emscripten_set_pointerlockchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, onPointerLock);
    emscripten_set_gamepadconnected_callback(nullptr, true, onGamepad);
    emscripten_set_gamepaddisconnected_callback(nullptr, true, onGamepad);
    // The layout's labels come later (the browser answers asynchronously);
    // until then the keys have their US labels.
    webLayoutStart();
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        pageVisible = !visibility.hidden;
    // The window may have lost the keyboard while the page loaded (the player
    // went to another window meanwhile), before anything listened for its
    // blur: taken for focused, the page would let the click that brings the
    // window back through to the menu, which would run its highlighted entry.
    pageBlurred = !webPageHasFocus();
}

bool openDisplay()
{
    double width, height;
    // Without the canvas there is nothing to draw on.
    if (emscripten_get_element_css_size(CANVAS, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    listen();
    return true;
}

bool createWindow(const char *title, int width, int height)
{
    if (emscripten_set_canvas_element_size(CANVAS, width, height) != EMSCRIPTEN_RESULT_SUCCESS)
        return false;
    emscripten_set_window_title(title);
    pointerX = width / 2;
    pointerY = height / 2;
    // A page opened in the background, or in a window that is not the
    // desktop's active one, starts without the keyboard.
    if (!focused())
        post(PMSG_FOCUS, FOCUS_LOST);
    return true;
}

// Hiding takes the keyboard away, as on a desktop, so a running game pauses.
void showWindow(bool shown)
{
    if (!shown && !minimisedByGame && focused())
        post(PMSG_FOCUS, FOCUS_LOST);
    minimisedByGame = !shown;
    webNotice(shown ? "shown" : "iconified", nullptr);
}

void activateWindow()
{
    if (focused())
        post(PMSG_FOCUS, FOCUS_GAINED);
}

void destroyWindow()
{
    post(PMSG_WINDOW_GONE, 0);
}

void passToDesktop(const PlatformMessage *message)
{
    // Alt+F4 closes, as every desktop's default handling does.
    if (message->type == PMSG_ALT_KEY_DOWN && message->code == KEY_F4 && !message->repeat)
        post(PMSG_CLOSE, 0);
    // Alt+Enter, which the game never uses, switches fullscreen.
    if (message->type == PMSG_ALT_KEY_DOWN && !message->repeat &&
        (message->code == KEY_ENTER || message->code == KEY_KEYPAD_ENTER))
        webToggleFullscreen();
}

void showError(const char *text, const char *title)
{
    char line[256];
    std::snprintf(line, sizeof line, "%s: %s", title, text);
    webNotice("message", line);
}

void yieldToPage(int ms)
{
    yieldCount++;
    webSleep(ms);
}

// A game that polls in a loop (a story screen waiting for a key) must let the
// page run, or no key could ever arrive: an empty poll with no yield since the
// last empty poll yields once.
bool pollMessage(PlatformMessage *message)
{
    if (popMessage(&queue, message))
        return true;
    if (yieldCount == yieldsAtEmptyPoll)
        yieldToPage(0);
    yieldsAtEmptyPoll = yieldCount;
    return false;
}

void waitForMessage()
{
    if (queue.length > 0)
        return;
    yieldCount++;
    webWaitForEvent();
}

// The page delivers its events while the program sleeps; the first one
// ends the wait, as a desktop's does, or the time does.
bool waitForMessageTimeout(uint32_t ms)
{
    if (queue.length > 0)
        return true;
    yieldCount++;
    webWaitForEventTimeout(ms > 0x7FFFFFFFu ? 0x7FFFFFFF : (int)ms);
    return queue.length > 0;
}

void postMessage(const PlatformMessage *message)
{
    pushMessage(&queue, message);
}

// 0x00RRGGBB words to the canvas's R, G, B, A bytes. rgba holds the last
// picture given, so only the spans that may have changed are converted again.
void present(const uint32_t *pixels, const PlatformChanges *changes)
{
    for (int y = 0; y < PLATFORM_HEIGHT; y++) {
        for (int span = 0; span < PLATFORM_SPANS; span++) {
            if (changes && !spanChanged(*changes, y, span))
                continue;
            const int first = y * PLATFORM_WIDTH + span * PLATFORM_SPAN_PIXELS;
            for (int i = first; i < first + PLATFORM_SPAN_PIXELS; i++) {
                uint32_t p = pixels[i];
                rgba[i] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
            }
        }
    }
    webPresent((const uint8_t *)rgba, PLATFORM_WIDTH, PLATFORM_HEIGHT);
}

uint32_t timeMs()
{
    return (uint32_t)(uint64_t)webNow();
}

void sleepMs(uint32_t ms)
{
    yieldToPage(ms > 0x7FFFFFFFu ? 0x7FFFFFFF : (int)ms);
}

void sleepUntil(uint32_t ms)
{
    const int32_t ahead = (int32_t)(ms - timeMs());
    if (ahead > 0)
        yieldToPage(ahead);
}

int64_t timeSeconds()
{
    if (!seedRead) {
        seedRead = true;
        char text[64];
        int count = 0;
        int length = webSeedParameter(text, sizeof text, &count);
        seedGiven = webParseSeed(text, size_t(length), count, &seedSeconds);
        if (count > 1)
            std::fprintf(stderr, "orbels: the address gives the seed %d times; the clock seeds the game\n", count);
        else if (length >= int(sizeof text))
            std::fprintf(stderr, "orbels: the seed of %d characters is too long to read; the clock seeds the game\n",
                         length);
        else if (text[0] != '\0' && !seedGiven)
            std::fprintf(stderr, "orbels: the seed '%s' is not a whole number; the clock seeds the game\n", text);
    }
    return seedGiven ? seedSeconds : (int64_t)std::time(nullptr);
}

void showCursor(bool shown)
{
    cursorShown = shown;
    webCursorStyle(shown);
    showLockedCursor();
}

// The pointer lock keeps the mouse on the canvas and its motion in the game
// rectangle; browsers grant it only to a click or key, which this follows
// closely, and the next click asks again if it was refused.
void confineCursor(int left, int top, int right, int bottom)
{
    cursorClipped = true;
    clipLeft = left;
    clipTop = top;
    clipRight = right > left ? right : left + 1;
    clipBottom = bottom > top ? bottom : top + 1;
    keepPointerInBounds();
    if (!pointerLocked)
        webRequestPointerLock();
}

void releaseCursor()
{
    cursorClipped = false;
    if (pointerLocked)
        webExitPointerLock();
}

void cursorPosition(int *x, int *y)
{
    *x = (int)pointerX;
    *y = (int)pointerY;
}

bool screenSaverOn = true;

bool screenSaverEnabled()
{
    return screenSaverOn;
}

void setScreenSaver(bool enabled)
{
    screenSaverOn = enabled;
    webKeepScreenOn(!enabled);
}

// A page has no tray: iconifying shows a notice on the page instead (showWindow).
void showTrayIcon(const char *) {}
void hideTrayIcon() {}
void popUpTrayMenu(int, int) {}

int joystickDeviceCount()
{
    return GAMEPAD_SLOTS;
}

uint32_t axisReading(double value)
{
    double scaled = (value + 1.0) * 32768.0;
    return (uint32_t)clampDouble(scaled, 0, 65535);
}

// Browsers show a gamepad to the page only once one of its buttons was
// pressed, so every slot answers: an empty one as a stick at rest. A pad with
// the standard layout steers with its cross too, which is then no button.
bool readJoystick(int id, PlatformJoystick *reading)
{
    if (id < 0 || id >= GAMEPAD_SLOTS)
        return false;
    *reading = PlatformJoystick{0x8000, 0x8000, 0};
    EmscriptenGamepadEvent pad;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS ||
        emscripten_get_gamepad_status(id, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected)
        return true;
    if (pad.numAxes > 0)
        reading->x = axisReading(pad.axis[0]);
    if (pad.numAxes > 1)
        reading->y = axisReading(pad.axis[1]);
    bool standard = std::strcmp(pad.mapping, "standard") == 0;
    int buttons = pad.numButtons < 64 ? pad.numButtons : 64;
    for (int b = 0; b < buttons; b++) {
        if (!pad.digitalButton[b])
            continue;
        if (standard && b >= 12 && b <= 15) {
            if (b == 12)
                reading->y = 0;
            if (b == 13)
                reading->y = 65535;
            if (b == 14)
                reading->x = 0;
            if (b == 15)
                reading->x = 65535;
            continue;
        }
        reading->buttons |= 1u << (b < 31 ? b : 31);
    }
    return true;
}

int joystickStatus(int id, char *buffer, int size)
{
    EmscriptenGamepadEvent pad;
    bool connected = id >= 0 && id < GAMEPAD_SLOTS && emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS &&
                     emscripten_get_gamepad_status(id, &pad) == EMSCRIPTEN_RESULT_SUCCESS && pad.connected;
    return webPadStatus(id, connected, connected ? pad.id : nullptr, buffer, size);
}

// The layout's label for the keys that write something (letters, digits,
// punctuation), the only ones the browser's layout map knows; the US label
// for the rest, and for all of them in a browser without the map.
bool keyName(int code, char *buffer, int size)
{
    if (buffer == nullptr || size < 1)
        return false;
    const char *name = webKeyNameOfCode(code);
    if (name != nullptr && webLayoutLabel(name, buffer, size))
        return true;
    return usKeyName(code, buffer, size);
}

bool validVoice(int voice)
{
    return voice >= 0 && voice < VOICE_SLOTS && voiceOpen[voice];
}

int openVoice()
{
    for (int v = 0; v < VOICE_SLOTS; v++) {
        if (!voiceOpen[v]) {
            voiceOpen[v] = true;
            return v;
        }
    }
    return -1;
}

void playVoice(int voice, const uint8_t *samples, uint32_t length)
{
    if (!validVoice(voice) || !samples || length == 0)
        return;
    webAudioPlay(voice, samples, length);
}

void resetVoice(int voice)
{
    if (validVoice(voice))
        webAudioReset(voice);
}

void closeVoice(int voice)
{
    if (!validVoice(voice))
        return;
    webAudioReset(voice);
    voiceOpen[voice] = false;
}

// The page counts the passes, so a picture it shows can be matched with the
// headless runner's picture of the same pass.
void endFrame()
{
    webFrameEnded();
}

// The page stays, with a notice that the game has ended; its events no longer reach the game.
[[noreturn]] void exitProcess(int code)
{
    emscripten_html5_remove_all_event_listeners();
    if (pointerLocked)
        webExitPointerLock();
    webAudioStop();
    char text[32];
    std::snprintf(text, sizeof text, "%d", code);
    webNotice("ended", text);
    std::exit(code);
}

}  // namespace

const PlatformApi webPlatform = {
    openDisplay,
    createWindow,
    showWindow,
    activateWindow,
    destroyWindow,
    passToDesktop,
    showError,
    pollMessage,
    waitForMessage,
    postMessage,
    present,
    timeMs,
    sleepMs,
    timeSeconds,
    showCursor,
    confineCursor,
    releaseCursor,
    cursorPosition,
    screenSaverEnabled,
    setScreenSaver,
    showTrayIcon,
    hideTrayIcon,
    popUpTrayMenu,
    joystickDeviceCount,
    readJoystick,
    openVoice,
    playVoice,
    resetVoice,
    closeVoice,
    endFrame,
    exitProcess,
    keyName,
    joystickStatus,
    waitForMessageTimeout,
    sleepUntil,
    // The page is built without threads.
    runPartsInTurn,
    waitForNoParts,
};

bool webRestoreStoredFile(const char *path)
{
    return webRestoreFile(path) != 0;
}

int webStoredFileBytes(const char *path, unsigned char *out, int capacity)
{
    return webStoredBytes(path, out, capacity);
}

bool webStoreFileBytes(const char *path, const unsigned char *bytes, int length)
{
    return webStoreBytes(path, bytes, length) != 0;
}
