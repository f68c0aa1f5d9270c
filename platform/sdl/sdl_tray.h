// The tray icon of a Linux desktop: a StatusNotifierItem on the session bus with
// a dbusmenu for "Uniconify" and "Exit". The SDL backend shows and hides it and
// polls it from its message pump, on the game's one thread, without blocking.
#pragma once

enum TrayEventKind {
    TRAY_EVENT_NONE,
    TRAY_EVENT_ACTIVATE,  // the icon was activated (clicked, or double-clicked)
    TRAY_EVENT_COMMAND    // a menu item was chosen; *command is its command number
};

// The menu's items carry the game's command numbers as their ids.
const int TRAY_UNICONIFY_COMMAND = 40002;
const int TRAY_EXIT_COMMAND = 40003;

// Connects to the session bus and exports the icon's objects. False when there
// is no session bus or the game was built without D-Bus; then every call below
// does nothing and trayShow answers false.
bool trayStart();
// Puts the icon up with the given tip; true when a StatusNotifierWatcher with a
// registered host took it. False means the desktop has no tray to show it in.
bool trayShow(const char *tip);
void trayHide();
bool trayShown();
// The next event from the desktop, TRAY_EVENT_NONE when there is none.
int trayPoll(int *command);
void trayStop();
