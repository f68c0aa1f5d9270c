// The SDL window's desktop manners: its size and fullscreen state (remembered
// in window.conf), its icon, and the tray icon's events. sdl_platform calls
// these from its window and message routines.
#pragma once

#include <SDL.h>

#include "platform/sdl/sdl_scale.h"

// Before the window exists: the preferences read, and the window's size in
// the desktop's units: the size the player left it at, or the largest the work area allows.
void desktopWindowSize(int *width, int *height);
// After SDL_CreateWindow: the icon, the smallest size, the size again in real
// pixels on a HiDPI screen, and fullscreen when it was left so.
void desktopWindowCreated(SDL_Window *window);
// Called when the window is shown or painted, until its frame is known: sized
// (when the player never chose a size) and moved so that frame and title bar
// fill the usable area of the display it is on as far as the picture allows.
void desktopWindowPlace(SDL_Window *window);
// The window's events in their order: a new size, kept as the window's own
// while it is neither maximised nor fullscreen; maximised, or restored.
void desktopWindowResized(SDL_Window *window, int width, int height);
void desktopWindowMaximised(SDL_Window *window, bool maximised);
// Before SDL_DestroyWindow: the preferences are written.
void desktopWindowClosing(SDL_Window *window);

// Alt+Enter: desktop fullscreen, letterboxed, and back to the window's size.
void desktopToggleFullscreen(SDL_Window *window);

// The tray icon: connected once at start-up; shown while the game is iconified.
void desktopTrayStart();
bool desktopTrayShow(const char *tip);
void desktopTrayHide();
bool desktopTrayShown();
// Hands each tray event to post as a game message type and code.
void desktopTrayPoll(void (*post)(int type, int code));
