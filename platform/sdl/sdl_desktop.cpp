// The SDL window's scale, fullscreen switch, icon and tray, on top of the
// SDL-free pieces (sdl_scale, sdl_prefs, sdl_icon, sdl_tray). Called by
// sdl_platform's window, message and wait routines.
#include "platform/sdl/sdl_desktop.h"

#include "platform/platform.h"
#include "platform/sdl/sdl_prefs.h"
#include "platform/sdl/sdl_tray.h"

#ifdef ORBELS_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#endif

namespace {

// The smallest window the player can make: half the picture, smoothed down.
const int MIN_WIDTH = PLATFORM_WIDTH / 2;
const int MIN_HEIGHT = PLATFORM_HEIGHT / 2;

WindowPrefs prefs = {0, 0, 0, 0};
bool fullscreen;
// Fullscreen done by hand, a borderless window over the display: there is no
// window manager to ask (a bare X server), and SDL would only pretend.
bool bareFullscreen;
bool placed;
// The window's size outside fullscreen, to come back to and to remember.
int windowedWidth = PLATFORM_WIDTH, windowedHeight = PLATFORM_HEIGHT;
// The size the game itself chose for the work area. A window left at it is
// not remembered: on another desktop the choice would be another one.
int chosenWidth = PLATFORM_WIDTH, chosenHeight = PLATFORM_HEIGHT;
// Output pixels per desktop unit, in percent: 200 on a HiDPI screen.
int displayPercent = 100;

// The usable area of a display: the desktop less its panels.
SDL_Rect usableBounds(int display)
{
    SDL_Rect area;
    if (display < 0)
        display = 0;
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 && SDL_GetDisplayBounds(display, &area) != 0) {
        area.x = area.y = 0;
        area.w = PLATFORM_WIDTH;
        area.h = PLATFORM_HEIGHT;
    }
    return area;
}

// The window's size for a work area and the frame around the window: the
// player's own size while it still fits (a smaller monitor now makes it no
// use), else the largest picture the area allows.
void chooseSize(SDL_Rect area, int left, int top, int right, int bottom, int *width, int *height)
{
    WindowChoice choice = windowSizeFor(area.w, area.h, left, top, right, bottom, displayPercent);
    // A screen too small for the smallest window still gets the smallest
    // window, which is what the window's minimum makes of any smaller choice;
    // taken for the game's choice, it is not remembered as the player's.
    if (choice.width < MIN_WIDTH)
        choice.width = MIN_WIDTH;
    if (choice.height < MIN_HEIGHT)
        choice.height = MIN_HEIGHT;
    chosenWidth = choice.width;
    chosenHeight = choice.height;
    *width = choice.width;
    *height = choice.height;
    if (prefs.width >= MIN_WIDTH && prefs.height >= MIN_HEIGHT && prefs.width <= area.w - left - right &&
        prefs.height <= area.h - top - bottom) {
        *width = prefs.width;
        *height = prefs.height;
    }
}

#ifdef ORBELS_HAVE_X11
// The X display and window under an SDL window; false off X11.
bool x11Of(SDL_Window *window, Display **display, Window *of)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *of = info.info.x11.window;
    return true;
}

// Up to `capacity` items of a 32-bit property of the given type (windows and
// atoms alike come as longs); how many were read, 0 when there is none.
int readProperty(Display *display, Window of, Atom property, Atom type, unsigned long *out, int capacity)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    int status =
        XGetWindowProperty(display, of, property, 0, capacity, False, type, &actual, &format, &count, &after, &data);
    int read = 0;
    if (status == Success && actual == type && format == 32 && data) {
        for (; read < int(count) && read < capacity; read++)
            out[read] = ((unsigned long *)data)[read];
    }
    if (data)
        XFree(data);
    return read;
}

// The window a _NET_SUPPORTING_WM_CHECK property names, or None. Asked of a
// window that may be gone, so the caller holds its own error handler.
Window supportingCheck(Display *display, Window of, Atom check)
{
    unsigned long named = None;
    return readProperty(display, of, check, XA_WINDOW, &named, 1) == 1 ? Window(named) : None;
}

bool checkFailed;

int onCheckError(Display *, XErrorEvent *)
{
    checkFailed = true;
    return 0;
}
#endif

// Without a window manager SDL still reports the fullscreen size while the X
// window keeps its old one, and the picture would be drawn off its edges.
// A window manager that has ended leaves its property on the root window,
// naming a window that is gone (the X server keeps the root's properties
// when it is not reset): only a window that names itself back is one alive.
bool windowManagerPresent(SDL_Window *window)
{
#ifdef ORBELS_HAVE_X11
    Display *display = nullptr;
    Window own = None;
    if (!x11Of(window, &display, &own))
        return true;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Window named = supportingCheck(display, DefaultRootWindow(display), check);
    if (named == None)
        return false;
    // The gone window's BadWindow is ours to take, not the handler's that ends the process.
    XSync(display, False);
    checkFailed = false;
    int (*previous)(Display *, XErrorEvent *) = XSetErrorHandler(onCheckError);
    Window back = supportingCheck(display, named, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    return !checkFailed && back == named;
#else
    (void)window;
    return true;
#endif
}

// Whether the window manager holds the window maximised, as the window's
// _NET_WM_STATE says; false where there is no such word to read. A manager
// that has ended leaves the word on the window as it last was, often with
// the window given back its own size: with none alive, nothing holds it.
bool managerHoldsMaximised(SDL_Window *window)
{
#ifdef ORBELS_HAVE_X11
    Display *display = nullptr;
    Window own = None;
    if (!x11Of(window, &display, &own) || !windowManagerPresent(window))
        return false;
    Atom state = XInternAtom(display, "_NET_WM_STATE", True);
    Atom vertical = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", True);
    Atom horizontal = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", True);
    if (state == None || vertical == None || horizontal == None)
        return false;
    unsigned long named[64];
    int count = readProperty(display, own, state, XA_ATOM, named, 64);
    bool across = false, down = false;
    for (int k = 0; k < count; k++) {
        across = across || named[k] == horizontal;
        down = down || named[k] == vertical;
    }
    return across && down;
#else
    (void)window;
    return false;
#endif
}

// Whether the window manager's word on the window can be read at all: on X11
// only. Elsewhere the events are all there is to go by.
bool managerWordReadable(SDL_Window *window)
{
#ifdef ORBELS_HAVE_X11
    Display *display = nullptr;
    Window own = None;
    return x11Of(window, &display, &own);
#else
    (void)window;
    return false;
#endif
}

}  // namespace

void desktopWindowSize(int *width, int *height)
{
    loadWindowPrefs(&prefs);
    // The frame is not known before the window is up: placing it takes it off.
    chooseSize(usableBounds(0), 0, 0, 0, 0, width, height);
    windowedWidth = *width;
    windowedHeight = *height;
}

// drawIcon at 32 pixels, drawn when the game is built (tools/genicons): at
// start-up it would cost more than a millisecond before the window is up.
static uint32_t windowIcon[32 * 32] = {
#include "window_icon.inc"
};

void desktopWindowCreated(SDL_Window *window)
{
    SDL_Surface *icon =
        SDL_CreateRGBSurfaceFrom(windowIcon, 32, 32, 32, 32 * 4, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    SDL_SetWindowMinimumSize(window, MIN_WIDTH, MIN_HEIGHT);
    // On a HiDPI screen the window's pixels are more than its units: the
    // picture is chosen in real pixels.
    int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
    SDL_GetWindowSize(window, &width, &height);
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window, &pixelWidth, &pixelHeight);
#else
    SDL_GL_GetDrawableSize(window, &pixelWidth, &pixelHeight);
#endif
    if (width > 0 && pixelWidth > 0)
        displayPercent = (pixelWidth * 100 + width / 2) / width;
    if (displayPercent != 100) {
        chooseSize(usableBounds(SDL_GetWindowDisplayIndex(window)), 0, 0, 0, 0, &windowedWidth, &windowedHeight);
        SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    }
    if (prefs.fullscreen)
        desktopToggleFullscreen(window);
}

void desktopWindowPlace(SDL_Window *window)
{
    if (placed || fullscreen)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    // Zero borders: the window manager has not framed the window yet (or there
    // is none, and then the window fits as it is); a later paint asks again.
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 ||
        (top == 0 && left == 0 && bottom == 0 && right == 0))
        return;
    placed = true;
    // The title bar is only known once the window is up: the size is chosen
    // again without it, and the whole frame is centred in the usable area.
    SDL_Rect area = usableBounds(SDL_GetWindowDisplayIndex(window));
    int width, height, now = 0, nowHeight = 0;
    chooseSize(area, left, top, right, bottom, &width, &height);
    SDL_GetWindowSize(window, &now, &nowHeight);
    if (width != now || height != nowHeight)
        SDL_SetWindowSize(window, width, height);
    windowedWidth = width;
    windowedHeight = height;
    int frameWidth = width + left + right;
    int frameHeight = height + top + bottom;
    SDL_SetWindowPosition(window, area.x + (area.w - frameWidth) / 2 + left, area.y + (area.h - frameHeight) / 2 + top);
}

// The size to come back to and to remember is the last one the window had
// while it was neither maximised nor fullscreen, followed as SDL reports it:
// read only when the window goes fullscreen or closes, a maximised window
// gave the size it was placed at, not the one the player gave it since.
// Maximised or not is taken from the events in their order, since SDL's flags
// are already those after the last event waiting: a resize followed at once
// by a maximise would find the window maximised at its resize. Nor do SDL's
// flags stay right: SDL takes a maximised window's coming back from its icon
// for the end of the maximise, and drops the flag while the window is still
// maximised; when the maximise then really ends, SDL sees no change and
// sends no restore, and only the new size tells.
static bool maximisedByEvents;
// The windowed size before the last one kept, for a window manager that sizes
// the window before it says that the window is maximised.
static int earlierWidth, earlierHeight;

void desktopWindowResized(SDL_Window *window, int width, int height)
{
    if (fullscreen)
        return;
    if (maximisedByEvents && (!managerWordReadable(window) || managerHoldsMaximised(window)))
        return;
    maximisedByEvents = false;
    earlierWidth = windowedWidth;
    earlierHeight = windowedHeight;
    windowedWidth = width;
    windowedHeight = height;
}

void desktopWindowMaximised(SDL_Window *window, bool maximised)
{
    // A restore is also a window coming back from its icon, or from being
    // hidden, as the window manager left it: maximised still, or not. Its
    // word on the window says which.
    if (!maximised)
        maximised = managerHoldsMaximised(window);
    maximisedByEvents = maximised;
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    if (maximised && !fullscreen && earlierWidth > 0 && width == windowedWidth && height == windowedHeight) {
        windowedWidth = earlierWidth;
        windowedHeight = earlierHeight;
    }
}

void desktopWindowClosing(SDL_Window *window)
{
    // A maximised window keeps the size it had before.
    if (!fullscreen && !maximisedByEvents)
        SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    WindowPrefs now = prefs;
    now.fullscreen = fullscreen ? 1 : 0;
    bool chosen = windowedWidth == chosenWidth && windowedHeight == chosenHeight;
    now.width = chosen ? 0 : windowedWidth;
    now.height = chosen ? 0 : windowedHeight;
    if (now.width != prefs.width || now.height != prefs.height || now.fullscreen != prefs.fullscreen) {
        saveChangedWindowPrefs(&prefs, &now);
        prefs = now;
    }
}

static void centreWindow(SDL_Window *window)
{
    SDL_Rect area = usableBounds(SDL_GetWindowDisplayIndex(window));
    SDL_SetWindowPosition(window, area.x + (area.w - windowedWidth) / 2, area.y + (area.h - windowedHeight) / 2);
}

void desktopToggleFullscreen(SDL_Window *window)
{
    bool wanted = !fullscreen;
    if (wanted && !maximisedByEvents)
        SDL_GetWindowSize(window, &windowedWidth, &windowedHeight);
    if (bareFullscreen || (wanted && !windowManagerPresent(window))) {
        SDL_Rect display;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display) != 0)
            return;
        bareFullscreen = wanted;
        SDL_SetWindowBordered(window, wanted ? SDL_FALSE : SDL_TRUE);
        if (wanted) {
            SDL_SetWindowPosition(window, display.x, display.y);
            SDL_SetWindowSize(window, display.w, display.h);
        } else {
            SDL_SetWindowSize(window, windowedWidth, windowedHeight);
            centreWindow(window);
        }
    } else {
        if (SDL_SetWindowFullscreen(window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return;
        if (!wanted)
            SDL_SetWindowSize(window, windowedWidth, windowedHeight);
    }
    fullscreen = wanted;
    // Written at once, so a game that is killed rather than closed still remembers.
    desktopWindowClosing(window);
}

void desktopTrayStart()
{
    trayStart();
}

bool desktopTrayShow(const char *tip)
{
    return trayShow(tip);
}

void desktopTrayHide()
{
    trayHide();
}

bool desktopTrayShown()
{
    return trayShown();
}

void desktopTrayPoll(void (*post)(int type, int code))
{
    int command = 0;
    int kind;
    while ((kind = trayPoll(&command)) != TRAY_EVENT_NONE) {
        // A click on the icon restores the game; the menu's items come back
        // as the commands the game gave them.
        if (kind == TRAY_EVENT_ACTIVATE)
            post(PMSG_TRAY, TRAY_ACTIVATE);
        else if (kind == TRAY_EVENT_COMMAND)
            post(PMSG_MENU_ITEM, command);
    }
}
