// Recording and replay of a whole game at the platform boundary. A program's
// main puts one of these layers between the game and its backend; the game
// never knows. orbels (--record, --replay) and orbels-sim use them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// Exit code of a replay that diverged, ran out or was refused (damaged, too
// large, another format); a file that cannot be had at all is a usage error
// (2), see replayOpenFailed.
const int REPLAY_EXIT_CODE = 3;
// Exit code of a game that ended well but whose recording could not be
// written completely (a full disk): the code of a recording that cannot be
// created. A game that ended with a code of its own keeps it.
const int RECORD_EXIT_CODE = 2;

// A table that forwards every call to inner and writes every answer to path.
// Null (and the reason in replayError) when the file cannot be created. A
// crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) closes the recording too.
const PlatformApi *startRecording(const PlatformApi *inner, const char *path);
// Writes the end record and closes the file; exitProcess does this by itself.
// False when the file could not be written completely.
bool stopRecording();

// How a replay treats the backend that receives its outputs.
enum ReplayOptions {
    REPLAY_OUTPUTS_ONLY = 0,
    // Also drain the backend's own queue each time the game polls, so a real
    // window stays responsive; a close request from it ends the replay.
    REPLAY_PUMP_OUTPUTS = 1
};

// A table that answers every input call from the recording at path and
// passes the outputs (window, picture, sleep, cursor, tray, voices, frames,
// exit) to outputs. Null (and the reason in replayError) when the file is
// missing, damaged or of another format version.
const PlatformApi *startReplay(const PlatformApi *outputs, const char *path, int options);

// The settings file does not pass through the platform table, so the
// recording carries the one the game read. This puts it (or its absence) in the
// current directory, in place of whatever is there, and keeps the settings to
// that directory (settingsInCurrentDirectoryOnly); call it before start-up, in
// a folder of the replay's own.
bool replayInstallSettings();

// Why the last start failed, or why the replay stopped.
const char *replayError();
// After a failed startReplay: true when the file itself could not be had (missing,
// unreadable, a folder or a FIFO), a usage error rather than a refused recording.
bool replayOpenFailed();
// Completed frames (endFrame calls) of the running recording or replay.
uint32_t replayFrameCount();
// The timer reading the replay handed out last: the recorded game's clock.
uint32_t replayClockMs();
// Whether a replay has been started; still true while its process ends.
bool replayRunning();
// Warnings worth showing, such as a recording made by another game version.
const char *replayWarning();
