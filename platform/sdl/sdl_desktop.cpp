// The SDL window's scale, fullscreen switch, icon and tray, on top of the
// SDL-free pieces (sdl_scale, sdl_prefs, sdl_icon, sdl_tray). Called by
// sdl_platform's window, presentation and message routines.
#include "platform/sdl/sdl_desktop.h"

#include "platform/platform.h"
#include "platform/sdl/sdl_icon.h"
#include "platform/sdl/sdl_prefs.h"
#include "platform/sdl/sdl_tray.h"

namespace {

WindowPrefs prefs = {0, 0};
int windowScale = 1;
bool fullscreen;

// The usable area of the display the window opens on: the desktop less its panels.
void usableArea(int *width, int *height)
{
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0) {
        area.w = PLATFORM_WIDTH;
        area.h = PLATFORM_HEIGHT;
    }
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

void desktopWindowClosing(SDL_Window *)
{
    WindowPrefs now = {windowScale, fullscreen ? 1 : 0};
    if (now.scale != prefs.scale || now.fullscreen != prefs.fullscreen) {
        saveWindowPrefs(&now);
        prefs = now;
    }
}

void desktopToggleFullscreen(SDL_Window *window)
{
    bool wanted = !fullscreen;
    if (SDL_SetWindowFullscreen(window, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return;
    fullscreen = wanted;
    if (!fullscreen)
        SDL_SetWindowSize(window, PLATFORM_WIDTH * windowScale, PLATFORM_HEIGHT * windowScale);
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
        // Activation is what the Windows tray reports as a double click; the
        // menu's items are the pop-up menu's commands.
        if (kind == TRAY_EVENT_ACTIVATE)
            post(PMSG_TRAY, TRAY_DOUBLE_CLICK);
        else if (kind == TRAY_EVENT_COMMAND)
            post(PMSG_COMMAND, command);
    }
}
