// The SDL window's desktop manners: its scale and fullscreen state (remembered
// in window.conf), its icon, the letterbox used to present and to map the mouse,
// and the tray icon's events. sdl_platform calls these from its window routines.
#pragma once

#include <SDL.h>

#include "platform/sdl/sdl_scale.h"

// Before the window exists: the scale from the preferences or the desktop's size.
// Gives the window's size in screen pixels.
void desktopWindowSize(int *width, int *height);
// After SDL_CreateWindow: the icon, and fullscreen when it was left so.
void desktopWindowCreated(SDL_Window *window);
// Called when the window is shown or painted, until its frame is known: moved (and if need be
// shrunk a scale) so that frame and title bar lie within the usable area.
void desktopWindowPlace(SDL_Window *window);
// Before SDL_DestroyWindow: the preferences are written.
void desktopWindowClosing(SDL_Window *window);

// Alt+Enter: desktop fullscreen, letterboxed, and back to the window.
void desktopToggleFullscreen(SDL_Window *window);

// Where the picture goes in the renderer's output, and the mapping of window
// coordinates (mouse, confinement) to game pixels.
SDL_Rect desktopPictureRect(SDL_Renderer *renderer);
Letterbox desktopMouseBox(SDL_Window *window);

// The tray icon: connected once at start-up; shown while the game is iconified.
void desktopTrayStart();
bool desktopTrayShow(const char *tip);
void desktopTrayHide();
bool desktopTrayShown();
// Hands each tray event to post as a game message type and code.
void desktopTrayPoll(void (*post)(int type, int code));
