// The SDL2 backend: one window showing the 640x512 picture scaled by our own
// scaler straight into the window's image (or a texture of the picture's final
// size), SDL's events translated into the game's messages, the clock, the
// cursor, the screen saver and the joysticks. The SDL game's main installs the table;
// the game reaches everything here through `platform`.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/message_queue.h"
#include "platform/sdl/sdl_alongside.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_desktop.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_pads.h"
#include "platform/sdl/sdl_session.h"
#include "platform/sdl/sdl_upscale.h"

namespace {

const int KEY_F4 = 62;
const int KEY_ENTER = 28;
const int KEY_KEYPAD_ENTER = 284;
// While the tray icon is up, a wait wakes this often to answer the desktop's bus.
const int TRAY_POLL_MS = 50;
// Any other wait wakes this often to look for pads plugged in or pulled out.
const int PAD_POLL_MS = 250;
// A click this soon after the window got the keyboard is the click that gave it.
const uint32_t ACTIVATING_CLICK_MS = 250;
void (*displayLostHandler)();

SDL_Window *window;
// Without a GPU the picture is drawn straight into the window's own image
// (X's shared memory), which keeps its pixels between frames: only the parts
// that changed are drawn and sent. A renderer is used where SDL is asked for
// an accelerated one, or where the window's image is not in our pixel format.
bool drawsOnSurface;
SDL_Renderer *renderer;
// The renderer's copy of the picture at its size in the window.
SDL_Texture *texture;
int textureWidth, textureHeight;
ScalerLayout layout;
// The output (the window's drawable, in pixels) the layout was made for.
int outputWidth, outputHeight;
// The last frame shown, to find the tiles that changed; and whether the
// window's picture was lost (exposed, resized, new), so the next present draws all.
uint32_t lastFrame[PLATFORM_WIDTH * PLATFORM_HEIGHT];
bool tileChanged[TILE_ROWS * TILE_COLUMNS];
bool pictureLost = true;
// Window coordinates to game pixels, for the picture as it is shown.
MouseMap mouseMap = mouseMapFor(PLATFORM_WIDTH, PLATFORM_HEIGHT, PLATFORM_WIDTH, PLATFORM_HEIGHT);
// The confinement in game pixels, kept to map it again when the window changes size.
bool cursorClipped;
int clipLeft, clipTop, clipRight, clipBottom;

MessageQueue queue;

bool focused;
bool clickMayActivate;
uint32_t focusGainedAt;
// The game iconified the window; its next restore is the tray's activate event.
bool minimisedByGame;
// Whether each key went down as a system key (Alt held), so its key-up matches.
bool systemKey[SDL_NUM_SCANCODES];

void enqueue(const PlatformMessage *message)
{
    pushMessage(&queue, message);
}

void post(int type, int code, int repeat = 0, int x = 0, int y = 0)
{
    PlatformMessage message = {type, code, repeat, x, y};
    enqueue(&message);
}

int clampInt(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

void applyCursorClip()
{
    if (!window || !cursorClipped)
        return;
    int left, top, right, bottom;
    gameRectToWindow(&mouseMap, clipLeft, clipTop, clipRight, clipBottom, &left, &top, &right, &bottom);
    SDL_Rect rect = {left, top, right - left, bottom - top};
    SDL_SetWindowMouseRect(window, &rect);
    SDL_SetWindowMouseGrab(window, SDL_TRUE);
}

// The picture laid out for an output of that many pixels: the scaler's
// tables, the texture of the picture's size when a renderer shows it, the mouse
// mapping and the confinement moved with the picture. Allocates only when the
// size changes.
void layOutPicture(int width, int height)
{
    outputWidth = width;
    outputHeight = height;
    Letterbox box = letterboxFor(width, height);
    prepareScaler(&layout, &box);
    if (renderer && (!texture || textureWidth != layout.width || textureHeight != layout.height)) {
        if (texture)
            SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, layout.width,
                                    layout.height);
        textureWidth = layout.width;
        textureHeight = layout.height;
    }
    int windowWidth = width, windowHeight = height;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    mouseMap = mouseMapFor(windowWidth, windowHeight, width, height);
    applyCursorClip();
    pictureLost = true;
}

// The output's size in pixels, from the window's image or the renderer.
bool outputSize(int *width, int *height)
{
    if (drawsOnSurface) {
        SDL_Surface *surface = SDL_GetWindowSurface(window);
        if (!surface)
            return false;
        *width = surface->w;
        *height = surface->h;
        return true;
    }
    return renderer && SDL_GetRendererOutputSize(renderer, width, height) == 0;
}

// After the window changed size (fullscreen on or off, the player's resize).
void windowResized()
{
    int width, height;
    if (window && outputSize(&width, &height))
        layOutPicture(width, height);
    pictureLost = true;
}

void toGame(int windowX, int windowY, int *x, int *y)
{
    windowToGame(&mouseMap, windowX, windowY, x, y);
}

// SDL's confinement on X11 can be lost when a window manager switches the window
// to fullscreen and back, so a pointer found outside the field is put back on
// its edge: the cursor rule holds whatever the desktop made of the rectangle.
void keepPointerInClip(int *windowX, int *windowY)
{
    if (!cursorClipped || !focused)
        return;
    int left, top, right, bottom;
    gameRectToWindow(&mouseMap, clipLeft, clipTop, clipRight, clipBottom, &left, &top, &right, &bottom);
    int x = clampInt(*windowX, left, right - 1);
    int y = clampInt(*windowY, top, bottom - 1);
    if (x != *windowX || y != *windowY) {
        SDL_WarpMouseInWindow(window, x, y);
        *windowX = x;
        *windowY = y;
    }
}

void postFromTray(int type, int code)
{
    post(type, code);
}

bool windowMinimised()
{
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0;
}

// Without a window manager a minimise does nothing, so the first sign of
// the player at a window that is still on screen brings the game back too.
void restoreIfShownAgain()
{
    if (minimisedByGame && !windowMinimised()) {
        minimisedByGame = false;
        post(PMSG_TRAY, TRAY_ACTIVATE);
    }
}

void translateKey(const SDL_KeyboardEvent *key)
{
    int scancode = key->keysym.scancode;
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES)
        return;
    int code = sdlScancodeToKeyCode(scancode);
    if (key->type == SDL_KEYDOWN) {
        restoreIfShownAgain();
        clickMayActivate = false;
        if (!key->repeat)
            systemKey[scancode] = (key->keysym.mod & KMOD_ALT) != 0;
        post(systemKey[scancode] ? PMSG_ALT_KEY_DOWN : PMSG_KEY_DOWN, code, key->repeat ? 1 : 0);
    } else {
        // A key that went down without Alt comes up as an ordinary key even if
        // Alt is held by then, or its bit in the game's key state would stick.
        post(systemKey[scancode] ? PMSG_ALT_KEY_UP : PMSG_KEY_UP, code);
        systemKey[scancode] = false;
    }
}

void translateWindowEvent(const SDL_WindowEvent *event)
{
    switch (event->event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused = true;
        clickMayActivate = true;
        focusGainedAt = SDL_GetTicks();
        restoreIfShownAgain();
        post(PMSG_FOCUS, FOCUS_GAINED);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused = false;
        post(PMSG_FOCUS, FOCUS_LOST);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        desktopWindowPlace(window);
        pictureLost = true;
        post(PMSG_REDRAW, 0);
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        desktopWindowResized(window, event->data1, event->data2);
        windowResized();
        post(PMSG_REDRAW, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        post(PMSG_CLOSE, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        desktopWindowMaximised(window, event->event == SDL_WINDOWEVENT_MAXIMIZED);
        pictureLost = true;
        restoreIfShownAgain();
        break;
    case SDL_WINDOWEVENT_SHOWN:
        pictureLost = true;
        restoreIfShownAgain();
        break;
    default:
        break;
    }
}

void translate(const SDL_Event *event)
{
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKey(&event->key);
        break;
    case SDL_MOUSEMOTION: {
        int x, y;
        int windowX = event->motion.x, windowY = event->motion.y;
        keepPointerInClip(&windowX, &windowY);
        toGame(windowX, windowY, &x, &y);
        post(PMSG_MOUSE_MOVE, 0, 0, x, y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        restoreIfShownAgain();
        if (event->button.button == SDL_BUTTON_LEFT) {
            int x, y;
            toGame(event->button.x, event->button.y, &x, &y);
            bool activating = !focused || (clickMayActivate && SDL_GetTicks() - focusGainedAt < ACTIVATING_CLICK_MS);
            if (activating)
                post(PMSG_FOCUS_CLICK, 0, 0, x, y);
            post(PMSG_LBUTTON_DOWN, 0, 0, x, y);
        }
        clickMayActivate = false;
        break;
    case SDL_MOUSEBUTTONUP:
        if (event->button.button == SDL_BUTTON_LEFT) {
            int x, y;
            toGame(event->button.x, event->button.y, &x, &y);
            post(PMSG_LBUTTON_UP, 0, 0, x, y);
        }
        break;
    case SDL_MOUSEWHEEL: {
        int notches = event->wheel.y;
        if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches != 0)
            post(PMSG_MOUSE_WHEEL, clampInt(notches * 120, -32768, 32767));
        break;
    }
    case SDL_WINDOWEVENT:
        translateWindowEvent(&event->window);
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED: {
        SdlPadChange changes[SDL_PAD_CHANGES_MAX];
        const int count = sdlPadsDeviceEvent(event, changes);
        for (int k = 0; k < count; k++)
            post(changes[k].added ? PMSG_JOYSTICK_ADDED : PMSG_JOYSTICK_REMOVED, changes[k].id);
        break;
    }
    case SDL_AUDIODEVICEREMOVED:
        sdlAudioDeviceRemoved(event->adevice.which, event->adevice.iscapture != 0);
        break;
    case SDL_SYSWMEVENT:
        sessionSystemEvent(event);
        break;
    case SDL_QUIT:
        // The window manager's close, or a terminal's interrupt: both leave
        // through the game's own exit, so the settings are saved.
        post(PMSG_CLOSE, 0);
        break;
    default:
        break;
    }
}

void pumpSdlEvents()
{
    // The pads' readings, and their device events for the loop below.
    sdlPadsUpdate();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        translate(&event);
    desktopTrayPoll(postFromTray);
    sdlAudioPoll();
    // A signal, or the window destroyed from outside: the game's own close.
    if (sessionTakeCloseRequest())
        post(PMSG_CLOSE, 0);
}

bool openDisplay()
{
    // The first present copies the whole picture into the last frame.
    sdlPreparePagesAlongside(lastFrame, sizeof lastFrame);
    sessionPrepare();
    sdlPadsPrepare();
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    // A 640x512 picture 25 times a second is a couple of memory copies for
    // the software renderer into the window's shared-memory image; a GL
    // renderer without a GPU (Mesa's llvmpipe) costs several times that on
    // threads of its own. The environment's SDL_RENDER_DRIVER still wins.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL opens an X input method for typed text, and libX11's own one parses
    // the locale's whole table of compose sequences (thousands of lines in a
    // UTF-8 locale, a good part of the start-up). The game reads keys by their
    // scan codes and never takes text, so it is given an empty table. The
    // only other threads yet are the ones alongside (sdl_alongside), whose
    // work reads nothing of the environment, so changing it is safe.
    char composeFile[1024] = "";
    const char *before = std::getenv("XCOMPOSEFILE");
    bool replaced = !before || std::strlen(before) < sizeof composeFile;
    if (before && replaced)
        std::strcpy(composeFile, before);
    if (replaced)
        setenv("XCOMPOSEFILE", "/dev/null", 1);
    sessionConnecting(true);
    int status = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    sessionConnecting(false);
    if (replaced && before)
        setenv("XCOMPOSEFILE", composeFile, 1);
    else if (replaced)
        unsetenv("XCOMPOSEFILE");
    if (status != 0) {
        std::fprintf(stderr, "orbels: SDL_Init: %s\n", SDL_GetError());
        return false;
    }
    // The X events themselves, for the window's destruction from outside.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // Without a display SDL falls back to drawing nowhere; the player would
    // wait for a window that never comes.
    char why[256];
    if (!sessionDisplayUsable(why, sizeof why)) {
        std::fprintf(stderr, "orbels: %s\n", why);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    desktopTrayStart();
    return true;
}

bool createWindow(const char *title, int, int)
{
    // The picture stays 640x512; the window shows it at the size the desktop allows.
    int width, height;
    desktopWindowSize(&width, &height);
    // Hidden until the start-up shows it; resizable, centred on the screen.
    window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "orbels: SDL_CreateWindow: %s\n", SDL_GetError());
        return false;
    }
    // Our pixels as they are, no renderer asked for by name: the window's image.
    const char *driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    uint32_t format = SDL_GetWindowPixelFormat(window);
    drawsOnSurface = driver && SDL_strcasecmp(driver, "software") == 0 &&
                     (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
                     SDL_GetWindowSurface(window) != nullptr;
    // The window's image is new memory, written whole by the first present.
    if (drawsOnSurface) {
        SDL_Surface *surface = SDL_GetWindowSurface(window);
        sdlPreparePagesAlongside(surface->pixels, (size_t)surface->h * (size_t)surface->pitch);
    }
    if (!drawsOnSurface) {
        // No vsync: the frame loop paces itself, and a blocking present would
        // make it wait twice.
        renderer = SDL_CreateRenderer(window, -1, 0);
        if (!renderer)
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (drawsOnSurface || renderer) {
        desktopWindowCreated(window);
        windowResized();
    }
    if (!drawsOnSurface && (!renderer || !texture)) {
        std::fprintf(stderr, "orbels: SDL renderer: %s\n", SDL_GetError());
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
        return false;
    }
    sessionWatchDisplay(window, displayLostHandler);
    return true;
}

void showWindow(bool shown)
{
    if (!window)
        return;
    if (shown) {
        minimisedByGame = false;
        SDL_ShowWindow(window);
        if (windowMinimised())
            SDL_RestoreWindow(window);
        desktopWindowPlace(window);
    } else if (desktopTrayShown()) {
        // The tray icon is up: the window goes, and the icon brings it back.
        minimisedByGame = false;
        SDL_HideWindow(window);
    } else {
        // No tray on this desktop: iconified means minimised, and the
        // restore through the taskbar or window manager is the way back.
        minimisedByGame = true;
        SDL_MinimizeWindow(window);
    }
}

void activateWindow()
{
    if (window)
        SDL_RaiseWindow(window);
}

void destroyWindow()
{
    if (!window)
        return;
    desktopWindowClosing(window);
    // SDL's destroy would wait for ever on a window destroyed from outside.
    sessionPrepareDestroy();
    SDL_SetWindowMouseRect(window, nullptr);
    SDL_SetWindowMouseGrab(window, SDL_FALSE);
    if (texture)
        SDL_DestroyTexture(texture);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    sessionFlushDisplay();
    texture = nullptr;
    textureWidth = textureHeight = 0;
    renderer = nullptr;
    drawsOnSurface = false;
    window = nullptr;
    post(PMSG_WINDOW_GONE, 0);
}

void passToDesktop(const PlatformMessage *message)
{
    // Alt+F4 closes, as every desktop's default handling does.
    if (message->type == PMSG_ALT_KEY_DOWN && message->code == KEY_F4 && !message->repeat)
        post(PMSG_CLOSE, 0);
    // Alt+Enter, which the game never uses, switches fullscreen.
    if (message->type == PMSG_ALT_KEY_DOWN && !message->repeat && window &&
        (message->code == KEY_ENTER || message->code == KEY_KEYPAD_ENTER)) {
        desktopToggleFullscreen(window);
        windowResized();
        post(PMSG_REDRAW, 0);
    }
}

void showError(const char *text, const char *title)
{
    if (!sessionShowError(title, text))
        std::fprintf(stderr, "%s: %s\n", title, text);
}

bool pollMessage(PlatformMessage *message)
{
    pumpSdlEvents();
    return popMessage(&queue, message);
}

// Sleeps in SDL until an event arrives; an event that becomes no message
// still ends the wait, which the callers take as a spurious wake-up.
void waitForMessage()
{
    pumpSdlEvents();
    if (queue.length > 0)
        return;
    SDL_Event event;
    // SDL cannot wait on the bus too: while the icon is up, the wait is cut into
    // short ones, so a click on the icon reaches a game paused in the tray.
    // Nor can it wait on the pads: the wait is cut into slices between which
    // they are read, so a pad plugged in during a pause is there after it.
    // A signal does not end SDL's wait either: the pump between the slices
    // turns its close request into the window's close.
    for (;;) {
        if (SDL_WaitEventTimeout(&event, desktopTrayShown() ? TRAY_POLL_MS : PAD_POLL_MS)) {
            translate(&event);
            return;
        }
        pumpSdlEvents();
        if (queue.length > 0)
            return;
    }
}

// The same wait with an end: the remaining time is waited in SDL, in slices
// while the tray icon is up; an event that becomes no message waits on.
bool waitForMessageTimeout(uint32_t ms)
{
    pumpSdlEvents();
    const uint32_t start = SDL_GetTicks();
    while (queue.length == 0) {
        const uint32_t spent = SDL_GetTicks() - start;
        if (spent >= ms)
            break;
        uint32_t slice = ms - spent;
        if (desktopTrayShown() && slice > (uint32_t)TRAY_POLL_MS)
            slice = TRAY_POLL_MS;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, (int)slice))
            translate(&event);
        desktopTrayPoll(postFromTray);
    }
    return queue.length > 0;
}

void postMessage(const PlatformMessage *message)
{
    enqueue(message);
}

// The parts of the picture that changed since the last present, looked for
// only where the game says they may be, as rectangles of output pixels: all
// of it when the window lost its picture. False when nothing changed.
bool bandsToDraw(const uint32_t *pixels, const PlatformChanges *changes, RowBand *bands, int *bandCount)
{
    if (pictureLost) {
        std::memcpy(lastFrame, pixels, sizeof lastFrame);
        bands[0].top = 0;
        bands[0].bottom = layout.height;
        bands[0].left = 0;
        bands[0].right = layout.width;
        *bandCount = 1;
        return true;
    }
    // A frame that did not change costs the comparison and nothing else.
    if (markChangedTiles(pixels, lastFrame, changes, tileChanged) == 0)
        return false;
    *bandCount = changedBands(&layout, tileChanged, bands, MAX_BANDS);
    return true;
}

bool pictureCoversOutput()
{
    const Letterbox &box = mouseMap.box;
    return box.offsetX <= 0 && box.offsetY <= 0 && box.width >= outputWidth && box.height >= outputHeight;
}

// Straight into the window's image, and only the changed bands sent to the
// display; the black borders round a picture are filled when it is new.
void presentOnSurface(const uint32_t *pixels, const PlatformChanges *changes)
{
    SDL_Surface *surface = SDL_GetWindowSurface(window);
    if (!surface) {
        pictureLost = true;
        return;
    }
    if (surface->w != outputWidth || surface->h != outputHeight)
        layOutPicture(surface->w, surface->h);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        pictureLost = true;
        return;
    }
    const Letterbox &box = mouseMap.box;
    uint8_t *origin = (uint8_t *)surface->pixels + (size_t)box.offsetY * surface->pitch + (size_t)box.offsetX * 4;
    RowBand bands[MAX_BANDS];
    int bandCount = 0;
    bool whole = pictureLost;
    // The picture is drawn pixel by pixel where it changed; the bands are
    // then only what is sent to the display. A lost picture is drawn whole.
    if (whole) {
        bandsToDraw(pixels, changes, bands, &bandCount);
    } else if (drawChangedPixels(&layout, pixels, lastFrame, changes, tileChanged, (uint32_t *)origin, surface->pitch) >
               0) {
        bandCount = changedBands(&layout, tileChanged, bands, MAX_BANDS);
    }
    if (bandCount == 0) {
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        return;
    }
    if (whole && !pictureCoversOutput())
        SDL_FillRect(surface, nullptr, 0);
    SDL_Rect rects[MAX_BANDS];
    for (int k = 0; k < bandCount; k++) {
        const RowBand &band = bands[k];
        uint8_t *start = origin + (size_t)band.top * surface->pitch + (size_t)band.left * 4;
        if (whole)
            scaleRows(&layout, pixels, band.top, band.bottom, band.left, band.right, (uint32_t *)start, surface->pitch);
        rects[k].x = box.offsetX + band.left;
        rects[k].y = box.offsetY + band.top;
        rects[k].w = band.right - band.left;
        rects[k].h = band.bottom - band.top;
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (whole) {
        rects[0].x = rects[0].y = 0;
        rects[0].w = outputWidth;
        rects[0].h = outputHeight;
        bandCount = 1;
    }
    // A picture that did not reach the display is sent whole next time.
    pictureLost = SDL_UpdateWindowSurfaceRects(window, rects, bandCount) != 0;
}

// Through a renderer: the changed bands into the texture, then the texture
// drawn whole, since a renderer's back buffer keeps nothing between frames.
void presentWithRenderer(const uint32_t *pixels, const PlatformChanges *changes)
{
    int width = outputWidth, height = outputHeight;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    // A texture that could not be made is tried again each frame, not only
    // after the next resize, so a passing failure does not leave the window black.
    if (width != outputWidth || height != outputHeight || !texture)
        layOutPicture(width, height);
    // The game names the next picture's changes from this one, which
    // lastFrame does not hold: the next one is drawn whole.
    if (!texture) {
        pictureLost = true;
        return;
    }
    RowBand bands[MAX_BANDS];
    int bandCount;
    if (!bandsToDraw(pixels, changes, bands, &bandCount))
        return;
    for (int k = 0; k < bandCount; k++) {
        const RowBand &band = bands[k];
        SDL_Rect rows = {band.left, band.top, band.right - band.left, band.bottom - band.top};
        void *target;
        int pitch;
        if (SDL_LockTexture(texture, &rows, &target, &pitch) != 0) {
            pictureLost = true;
            return;
        }
        scaleRows(&layout, pixels, band.top, band.bottom, band.left, band.right, (uint32_t *)target, pitch);
        SDL_UnlockTexture(texture);
    }
    if (!pictureCoversOutput()) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
    }
    const Letterbox &box = mouseMap.box;
    SDL_Rect picture = {box.offsetX, box.offsetY, layout.width, layout.height};
    SDL_RenderCopy(renderer, texture, nullptr, &picture);
    SDL_RenderPresent(renderer);
    pictureLost = false;
}

// What the first picture need not wait for: the pads (SDL's joystick layer
// loads libudev and looks through every input device) and the sound device
// (finding a sound server takes a few milliseconds, and the game plays
// nothing before its first picture). The pads there now are announced as
// plugged in, which the game takes just as it takes pads found at its start;
// no joystick service is no reason not to play. The sound device is sought
// on a thread of its own once SDL's joystick start, which the game's thread
// makes, is over.
void startAfterFirstPictures()
{
    static bool begun;
    if (begun)
        return;
    begun = true;
    if (sdlPadsStart()) {
        for (int id = 0; id < sdlPadsStartCount(); id++) {
            if (sdlPadsStatus(id, nullptr, 0) == JOYSTICK_PRESENT)
                post(PMSG_JOYSTICK_ADDED, id);
        }
    }
    sdlAudioOpenDevice();
}

void present(const uint32_t *pixels, const PlatformChanges *changes)
{
    if (drawsOnSurface)
        presentOnSurface(pixels, changes);
    else if (renderer)
        presentWithRenderer(pixels, changes);
    else
        pictureLost = true;
    // After the second picture, so the first present returns as soon as its
    // picture is on the screen.
    static bool pictureShown;
    if (pictureShown)
        startAfterFirstPictures();
    pictureShown = true;
}

// The game's timer is the monotonic clock from start-up, so that a frame's
// deadline can be slept to directly rather than in relative steps that each
// overrun a little.
uint64_t monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint64_t)now.tv_sec * 1000000000u + (uint64_t)now.tv_nsec;
}

const uint64_t clockOrigin = monotonicNs();

uint32_t timeMs()
{
    return (uint32_t)((monotonicNs() - clockOrigin) / 1000000u);
}

void sleepMs(uint32_t ms)
{
    SDL_Delay(ms);
}

// One absolute sleep to the start of the deadline's millisecond; the 32-bit
// timer's wrap is taken care of by measuring the distance in signed terms.
void sleepUntil(uint32_t ms)
{
    const uint64_t elapsed = monotonicNs() - clockOrigin;
    const int32_t ahead = (int32_t)(ms - (uint32_t)(elapsed / 1000000u));
    if (ahead <= 0)
        return;
    const uint64_t target = clockOrigin + (elapsed / 1000000u + (uint64_t)ahead) * 1000000u;
    timespec at;
    at.tv_sec = (time_t)(target / 1000000000u);
    at.tv_nsec = (long)(target % 1000000000u);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {}
}

int64_t timeSeconds()
{
    return (int64_t)std::time(nullptr);
}

void showCursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

// The rectangle alone is only honoured while the window has the mouse; the
// grab keeps the pointer in the window, the rectangle in the play field.
void confineCursor(int left, int top, int right, int bottom)
{
    cursorClipped = true;
    clipLeft = left;
    clipTop = top;
    clipRight = right;
    clipBottom = bottom;
    applyCursorClip();
}

void releaseCursor()
{
    cursorClipped = false;
    if (!window)
        return;
    SDL_SetWindowMouseRect(window, nullptr);
    SDL_SetWindowMouseGrab(window, SDL_FALSE);
}

void cursorPosition(int *x, int *y)
{
    int windowX = 0, windowY = 0;
    SDL_GetMouseState(&windowX, &windowY);
    toGame(windowX, windowY, x, y);
}

bool screenSaverEnabled()
{
    return SDL_IsScreenSaverEnabled() == SDL_TRUE;
}

void setScreenSaver(bool enabled)
{
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

// The icon's menu is drawn by the desktop's panel from the bus, so popUpTrayMenu has
// nothing to pop up; without a panel, iconifying minimises instead.
void showTrayIcon(const char *tip)
{
    desktopTrayShow(tip);
}

void hideTrayIcon()
{
    desktopTrayHide();
}

void popUpTrayMenu(int, int) {}

// The pads start after the first pictures (see present): at the game's start there are none yet.
int joystickDeviceCount()
{
    return sdlPadsStartCount();
}

// Every poll of the queue has just read the devices.
bool readJoystick(int id, PlatformJoystick *reading)
{
    return sdlPadsRead(id, reading);
}

int joystickStatus(int id, char *buffer, int size)
{
    return sdlPadsStatus(id, buffer, size);
}

// The layout's label needs SDL's keyboard, which comes with its video
// (for --help too, before any window).
bool keyName(int code, char *buffer, int size)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        // Without a desktop to ask there is no layout, and SDL's search for one only complains.
        bool desktop = false;
        static const char *const DESKTOP_VARIABLES[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
        for (const char *name : DESKTOP_VARIABLES) {
            const char *value = std::getenv(name);
            desktop = desktop || (value != nullptr && value[0] != '\0');
        }
        if (!desktop)
            return false;
        // SDL's video start-up waits without end on a bus that never answers,
        // and its own signal handlers would keep Ctrl+C from ending --help.
        sessionGuardBuses();
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
    }
    return sdlKeyLabel(code, buffer, size,
                       [](int scancode) { return int(SDL_GetKeyFromScancode(SDL_Scancode(scancode))); });
}

// The SDL game has nothing to do between frames.
void endFrame() {}

[[noreturn]] void exitProcess(int code)
{
    const bool audioSettled = sdlAudioStop();
    sdlPadsStop();
    sessionFlushDisplay();
    // SDL_Quit frees what a sound device still being opened reads (its
    // hints among them); the end of the process takes the display with it.
    if (audioSettled)
        SDL_Quit();
    std::exit(code);
}

}  // namespace

void sdlSetDisplayLostHandler(void (*handler)())
{
    displayLostHandler = handler;
}

const PlatformApi sdlPlatform = {
    openDisplay,     createWindow,     showWindow,     activateWindow,        destroyWindow,
    passToDesktop,   showError,        pollMessage,    waitForMessage,        postMessage,
    present,         timeMs,           sleepMs,        timeSeconds,           showCursor,
    confineCursor,   releaseCursor,    cursorPosition, screenSaverEnabled,    setScreenSaver,
    showTrayIcon,    hideTrayIcon,     popUpTrayMenu,  joystickDeviceCount,   readJoystick,
    sdlOpenVoice,    sdlPlayVoice,     sdlResetVoice,  sdlCloseVoice,         endFrame,
    exitProcess,     keyName,          joystickStatus, waitForMessageTimeout, sleepUntil,
    sdlRunAlongside, sdlWaitAlongside,
};
