// The SDL game within a desktop session that may go away under it: signals
// from the terminal or the session, a window destroyed from outside, the X
// connection lost, no display at all.
// sdl_platform calls these from openDisplay, createWindow, destroyWindow,
// showError, its pump and its exit, and keyName for --help; sdl_audio prepares
// the session too, when the sound starts first.
#pragma once

union SDL_Event;

// Once, before SDL or the tray start (openDisplay and the audio start call it):
// the signals caught and the buses looked at.
void sessionPrepare();
// Only the buses, once: for --help, whose key labels start SDL's video before
// any window, and which leaves the signals as they are for a command.
void sessionGuardBuses();

// SIGHUP, SIGQUIT, SIGTERM and SIGINT become a close request that the message
// pump turns into the window's close, so the game leaves through its own exit
// and saves; a second signal ends the process at once once the first has
// gone unheard for two seconds (one right behind it is the same request).
// SIGPIPE is ignored.
void sessionCatchSignals();
// True once, after a signal or the window's destruction from outside.
bool sessionTakeCloseRequest();
// Around SDL's connection to the display, which no pump interrupts: a
// signal that comes once it has waited two seconds ends the process at once,
// with a line saying that the display does not answer.
void sessionConnecting(bool starting);

// After the window exists: X errors about it (destroyed from outside) become a
// close request instead of ending the process, and a lost X connection runs
// `displayLost` (which saves what must be saved) before the process ends.
void sessionWatchDisplay(void *sdlWindow, void (*displayLost)());

// Each of SDL's system events (openDisplay switches them on): the window's
// DestroyNotify is its destruction from outside, a close request at once,
// even while the game draws nothing on it.
void sessionSystemEvent(const SDL_Event *event);
// Just before SDL destroys the window. SDL hides a window it believes shown
// and waits for the server's unmapping; of a window destroyed from outside
// that was sent once, and SDL may have read it already without taking the
// window for hidden, so the wait would never end: an unmapping of our own is
// put in Xlib's queue for it. Nothing for a window still there.
void sessionPrepareDestroy();

// After the window is destroyed and before SDL quits (which puts Xlib's own
// handler back): the errors still on their way about a window destroyed from
// outside reach ours and are dropped.
void sessionFlushDisplay();

// After SDL's video start: false, with the reason in `why`, when SDL fell back
// to a driver that shows nothing (offscreen, dummy) that SDL_VIDEODRIVER did not ask for.
bool sessionDisplayUsable(char *why, int capacity);

// The start-up's error box, up until it is clicked away or a signal asks the
// game to end; either way the game goes on to its shutdown. False when no box
// could be shown (no display to show it on): the caller says it another way.
bool sessionShowError(const char *title, const char *text);
