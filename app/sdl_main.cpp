// orbels: the game on the SDL2 backend. Points the platform table at SDL (or
// at a recording or replay layer around it), makes the sound voices ready (the
// device opens after the first pictures) and hands over to the start-up, which never returns.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/replay/replay.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"
#include "app/startup.h"
#include "app/trace.h"
#include "services/controls.h"
#include "services/settings.h"

namespace {

const char USAGE[] = "Usage: orbels [--record FILE | --replay FILE | --version | --help]\n"
                     "  --record FILE  play as usual and record the game into FILE; exit code 2 if\n"
                     "                 FILE cannot be created or written to the end (a full disk)\n"
                     "  --replay FILE  play a recorded game again in the window, at its own pace;\n"
                     "                 closing the window ends it; exit code 2 if FILE cannot be read\n"
                     "                 or the replay's folder in TMPDIR cannot be made, 3 if the\n"
                     "                 recording is refused or the game departs from it\n"
                     "  --version      print the version and exit\n"
                     "  --help, -h     show this help\n"
                     "Exit code 0 once the game is left or closed (a signal too: the settings are\n"
                     "saved), 1 when it cannot start or loses its display.\n";

// A replay runs in a folder of its own, so the game reads the recorded
// settings and writes its settings at exit there, never over the player's.
char replayFolder[PATH_CAPACITY];

void removeReplayFolder()
{
    removeFolderAndFiles(replayFolder);
}

// The folder goes where the user keeps temporary files (TMPDIR, else /tmp),
// and the replay runs in it. One that cannot be made is no fault of the
// recording, so it ends the run with 2, not with a refused recording's 3.
void enterReplayFolder()
{
    const char *tmp;
    if (!enterTemporaryFolder("orbels-replay", replayFolder, sizeof replayFolder, &tmp)) {
        fprintf(stderr, "orbels: cannot make a folder for the replay in %s: %s\n", tmp, strerror(errno));
        exit(2);
    }
    atexit(removeReplayFolder);
}

// The keys go by their place on the keyboard; the help names them the way
// the player's layout labels them, as the menu does.
void printControls()
{
    fillControlKeys();
    char left[64], middle[64];
    clusterKeysText(0, true, left, sizeof left);
    clusterKeysText(1, true, middle, sizeof middle);
    printf("\nKeys (by their place on the keyboard, named as your layout labels them):\n"
           "  left cluster    %s (up, left, down, right)\n"
           "  middle cluster  %s\n"
           "  right cluster   the cursor keys\n"
           "  P or Pause pauses, H shows the help labels, Ctrl+S switches the sound,\n"
           "  Esc goes back to the menu, Shift+Esc quits. Joysticks 1-4 are the first\n"
           "  four pads plugged in; CONTROLS in the menu shows which are there.\n",
           left, middle);
}

// The display is gone and the process ends inside Xlib: the session's
// choices are saved first, with no window left to destroy, and a recording is
// closed as a crashed game's is, so that it replays up to the loss.
void displayLost()
{
    saveSettings();
    stopRecording();
}

// The help or the version printed into a full disk or device is no success.
int printedOrFailed()
{
    if (standardOutputWritten())
        return 0;
    fprintf(stderr, "orbels: cannot write the standard output: %s\n", strerror(errno));
    return 2;
}

[[noreturn]] void usage(const char *problem)
{
    fprintf(stderr, "orbels: %s\n%s", problem, USAGE);
    exit(2);
}

}  // namespace

int main(int argc, char **argv)
{
    keepStandardStreamsOpen();
    failWritesPastTheSizeLimit();
    // The traces sit between the backend and everything else, the recorder included.
    const PlatformApi *backend = startTracing(&sdlPlatform);
    platform = backend;
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        fputs(USAGE, stdout);
        printControls();
        return printedOrFailed();
    }
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        printf("orbels %s\n", ORBELS_VERSION);
        return printedOrFailed();
    }
    if (argc != 1 && argc != 3)
        usage("one option with its file, or none");
    if (argc == 3 && strcmp(argv[1], "--record") == 0) {
        platform = startRecording(backend, argv[2]);
        if (!platform) {
            fprintf(stderr, "orbels: %s\n", replayError());
            return 2;
        }
    } else if (argc == 3 && strcmp(argv[1], "--replay") == 0) {
        platform = startReplay(backend, argv[2], REPLAY_PUMP_OUTPUTS);
        if (!platform) {
            fprintf(stderr, "orbels: %s\n", replayError());
            return replayOpenFailed() ? 2 : REPLAY_EXIT_CODE;
        }
        if (replayWarning()[0])
            fprintf(stderr, "orbels: warning: %s\n", replayWarning());
        enterReplayFolder();
        if (!replayInstallSettings()) {
            fprintf(stderr, "orbels: cannot put the recorded settings in %s\n", replayFolder);
            return 2;
        }
    } else if (argc == 3) {
        usage("unknown option");
    }
    sdlSetDisplayLostHandler(displayLost);
    sdlAudioStart();
    startProgram();
    return 0;
}
