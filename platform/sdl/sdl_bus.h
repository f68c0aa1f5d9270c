// A first look at the D-Bus buses before anything waits on them: the tray's
// libdbus and SDL's audio and input-method start-up block without a timeout
// on a bus that accepts the connection and never answers. No SDL here, so the
// tests can reach it; sdl_session calls it before SDL's video or audio starts.
#pragma once

// Whether the bus at a D-Bus address answers within deadlineMs: its
// handshake, and the Hello that follows when the handshake lets us in. An
// address with no socket we know in it counts as answering (it is not ours
// to judge); a refused or missing socket does not.
bool busAnswers(const char *address, int deadlineMs);

// Whether dbus-launch, which libdbus runs to find a session bus nobody named,
// is in one of the colon-separated folders.
bool busLauncherFound(const char *searchPath);

// The session and system buses that take the connection and then do not
// answer in time are replaced in the environment by an address nothing can
// connect to, so every library fails at once and the game goes on without
// them; so is a session bus that nothing names and no dbus-launch can find.
// Returns how many were replaced.
int guardBuses(int deadlineMs);
