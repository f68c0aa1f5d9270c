// The SDL window's scale, fullscreen switch, icon and tray, on top of the
// SDL-free pieces (sdl_scale, sdl_prefs, sdl_icon, sdl_tray). Called by
// sdl_platform's window, presentation and message routines.
#include "platform/sdl/sdl_desktop.h"

#include "platform/platform.h"
#include "platform/sdl/sdl_icon.h"
#include "platform/sdl/sdl_prefs.h"
#include "platform/sdl/sdl_tray.h"

#ifdef ORBELS_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#endif

namespace {

WindowPrefs prefs = {0, 0};
int windowScale = 1;
bool fullscreen;
// Fullscreen done by hand, a borderless window over the display: there is no
// window manager to ask (a bare X server), and SDL would only pretend.
bool bareFullscreen;
bool placed;

// The usable area of the display the window opens on: the desktop less its panels.
SDL_Rect usableBounds()
{
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0) {
        area.x = area.y = 0;
        area.w = PLATFORM_WIDTH;
        area.h = PLATFORM_HEIGHT;
    }
    return area;
}

// Without a window manager SDL still reports the fullscreen size while the X
// window keeps its old one, and the picture would be drawn off its edges.
bool windowManagerPresent(SDL_Window *window)
{
#ifdef ORBELS_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display *display = info.info.x11.display;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                    &type, &format, &count, &after, &data);
    bool present = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return present;
#else
    (void)window;
    return true;
#endif
}

void usableArea(int *width, int *height)
{
    SDL_Rect area = usableBounds();
    *width = area.w;
    *height = area.h;
}

}  // namespace

void desktopWindowSize(int *width, int *height)
{
    // Nearest-neighbour scaling keeps the game's pixels square and sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    loadWindowPrefs(&prefs);
    int usableWidth, usableHeight;
    usableArea(&usableWidth, &usableHeight);
    windowScale = windowScaleFor(usableWidth, usableHeight);
    // A remembered scale wins while it still fits: the player may have set it by
    // hand, but a window larger than the screen (a smaller monitor now) is no use.
    if (prefs.scale >= 1 && PLATFORM_WIDTH * prefs.scale <= usableWidth &&
        PLATFORM_HEIGHT * prefs.scale <= usableHeight)
        windowScale = prefs.scale;
    *width = PLATFORM_WIDTH * windowScale;
    *height = PLATFORM_HEIGHT * windowScale;
}

void desktopWindowCreated(SDL_Window *window)
{
    static uint32_t pixels[32 * 32];
    drawIcon(32, pixels);
    SDL_Surface *icon = SDL_CreateRGBSurfaceFrom(pixels, 32, 32, 32, 32 * 4, 0x00FF0000, 0x0000FF00,
                                                 0x000000FF, 0xFF000000);
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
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
    // The title bar is only known once the window is up. A window that would
    // then reach past the desktop (1024 rows and a title on a 1080-row screen)
    // steps down a scale, and the whole frame is centred in the usable area.
    SDL_Rect area = usableBounds();
    int scale = windowScale;
    while (scale > 1 && (PLATFORM_WIDTH * scale + left + right > area.w ||
                         PLATFORM_HEIGHT * scale + top + bottom > area.h))
        scale--;
    if (scale != windowScale) {
        windowScale = scale;
        SDL_SetWindowSize(window, PLATFORM_WIDTH * scale, PLATFORM_HEIGHT * scale);
    }
    int frameWidth = PLATFORM_WIDTH * scale + left + right;
    int frameHeight = PLATFORM_HEIGHT * scale + top + bottom;
    SDL_SetWindowPosition(window, area.x + (area.w - frameWidth) / 2 + left,
                          area.y + (area.h - frameHeight) / 2 + top);
}

void desktopWindowClosing(SDL_Window *)
{
    WindowPrefs now = {windowScale, fullscreen ? 1 : 0};
    if (now.scale != prefs.scale || now.fullscreen != prefs.fullscreen) {
        saveWindowPrefs(&now);
        prefs = now;
    }
}

static void centreWindow(SDL_Window *window)
{
    SDL_Rect area = usableBounds();
    SDL_SetWindowPosition(window, area.x + (area.w - PLATFORM_WIDTH * windowScale) / 2,
                          area.y + (area.h - PLATFORM_HEIGHT * windowScale) / 2);
}

void desktopToggleFullscreen(SDL_Window *window)
{
    bool wanted = !fullscreen;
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
            SDL_SetWindowSize(window, PLATFORM_WIDTH * windowScale, PLATFORM_HEIGHT * windowScale);
            centreWindow(window);
        }
    } else {
        if (SDL_SetWindowFullscreen(window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            return;
        if (!wanted)
            SDL_SetWindowSize(window, PLATFORM_WIDTH * windowScale, PLATFORM_HEIGHT * windowScale);
    }
    fullscreen = wanted;
    // Written at once, so a game that is killed rather than closed still remembers.
    desktopWindowClosing(window);
}

SDL_Rect desktopPictureRect(SDL_Renderer *renderer)
{
    int width = PLATFORM_WIDTH, height = PLATFORM_HEIGHT;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    Letterbox box = letterboxFor(width, height);
    SDL_Rect rect = {box.offsetX, box.offsetY, PLATFORM_WIDTH * box.scale, PLATFORM_HEIGHT * box.scale};
    return rect;
}

Letterbox desktopMouseBox(SDL_Window *window)
{
    int width = PLATFORM_WIDTH, height = PLATFORM_HEIGHT;
    if (window)
        SDL_GetWindowSize(window, &width, &height);
    return letterboxFor(width, height);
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
