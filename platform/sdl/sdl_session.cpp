// How the SDL game ends when its session ends under it: signals turned into a
// close request for the message pump, X errors about a window destroyed from
// outside turned into the same, a lost X connection handed to the game's save
// before the process ends, and the refusal of a display that shows nothing.
// The error box runs where a signal can take it down. sdl_platform calls
// these from openDisplay, createWindow, destroyWindow, showError, its pump and
// its exit, and keyName for --help; sdl_audio's start prepares the session too.
#include "platform/sdl/sdl_session.h"

#include "platform/sdl/sdl_bus.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef ORBELS_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

const int CAUGHT_SIGNALS[] = {SIGHUP, SIGQUIT, SIGTERM, SIGINT};
// Each bus gets this long to answer; a live one answers in a millisecond.
const int BUS_DEADLINE_MS = 700;

// A first signal is heard within a second even by the waiting screens, and
// the save that follows takes a moment; one that came this long ago went unheard.
const long UNHEARD_MS = 2000;

volatile sig_atomic_t closeRequest;
volatile sig_atomic_t signalsSeen;
// When the first signal came. Only the handler touches it, and the caught
// signals are held off while it runs, so no two handlers meet here.
timespec firstSignalAt;
// While SDL connects to the display the pump cannot run, and a display
// server that takes the connection and never answers (one stopped, a frozen
// session) would hold the start-up for good, deaf to any first signal.
// connectingSince is written before connecting is set, and read only then.
volatile sig_atomic_t connecting;
timespec connectingSince;

long millisecondsBetween(const timespec &from, const timespec &to)
{
    return (long)(to.tv_sec - from.tv_sec) * 1000 + (to.tv_nsec - from.tv_nsec) / 1000000;
}

// Nothing of the player's is there to save before the window is up, so
// such a signal takes its default course, with the reason on the terminal.
void endUnanswered(int number)
{
    static const char TEXT[] = "orbels: the display does not answer\n";
    ssize_t written = write(STDERR_FILENO, TEXT, sizeof TEXT - 1);
    (void)written;
    signal(number, SIG_DFL);
    raise(number);
}

// Only async-signal-safe work here: a flag the pump reads on its next pass
// (every frame, or within a wait's short slice). A second signal long after
// the first means the first went unheard, so that one takes its default
// course at once. One close behind the first is no such sign: a terminal
// that is closed sends its hangup twice, from the shell and from the kernel.
void onSignal(int number)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (connecting && millisecondsBetween(connectingSince, now) >= UNHEARD_MS) {
        endUnanswered(number);
        return;
    }
    if (signalsSeen > 0) {
        long since = millisecondsBetween(firstSignalAt, now);
        if (since >= UNHEARD_MS) {
            signal(number, SIG_DFL);
            raise(number);
            return;
        }
    } else {
        firstSignalAt = now;
    }
    signalsSeen = 1;
    closeRequest = 1;
}

#ifdef ORBELS_HAVE_X11
unsigned long watchedWindow;
Display *watchedDisplay;
void (*lostHandler)();
bool displayGone;
volatile sig_atomic_t windowGone;

int onXError(Display *, XErrorEvent *error)
{
    // The window destroyed from outside: every later request on it fails the
    // same way, and the game closes as if asked to.
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && watchedWindow != 0 &&
        error->resourceid == watchedWindow) {
        windowGone = 1;
        closeRequest = 1;
    }
    return 0;
}

// Xlib ends the process when this returns, so the game's save runs first; it
// touches no X call, and a second loss inside it ends at once.
int onXIOError(Display *)
{
    if (displayGone)
        _exit(1);
    displayGone = true;
    std::fputs("orbels: the connection to the display was lost\n", stderr);
    if (lostHandler)
        lostHandler();
    std::exit(1);
}
#endif

}  // namespace

void sessionPrepare()
{
    static bool prepared;
    if (prepared)
        return;
    prepared = true;
    sessionCatchSignals();
    sessionGuardBuses();
}

void sessionGuardBuses()
{
    static bool guarded;
    if (guarded)
        return;
    guarded = true;
    guardBuses(BUS_DEADLINE_MS);
}

void sessionCatchSignals()
{
    // SDL's own handlers would only know SIGINT and SIGTERM.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int number : CAUGHT_SIGNALS)
        sigaddset(&action.sa_mask, number);
    action.sa_flags = SA_RESTART;
    for (int number : CAUGHT_SIGNALS)
        sigaction(number, &action, nullptr);
    // A closed pipe or socket (the bus, the sound server) is an error return, not an end.
    signal(SIGPIPE, SIG_IGN);
}

void sessionConnecting(bool starting)
{
    if (starting)
        clock_gettime(CLOCK_MONOTONIC, &connectingSince);
    connecting = starting ? 1 : 0;
}

bool sessionTakeCloseRequest()
{
    if (!closeRequest)
        return false;
    closeRequest = 0;
    return true;
}

void sessionWatchDisplay(void *sdlWindow, void (*displayLost)())
{
#ifdef ORBELS_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdlWindow || !SDL_GetWindowWMInfo((SDL_Window *)sdlWindow, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    watchedWindow = info.info.x11.window;
    watchedDisplay = info.info.x11.display;
    lostHandler = displayLost;
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
#else
    (void)sdlWindow;
    (void)displayLost;
#endif
}

void sessionSystemEvent(const SDL_Event *event)
{
#ifdef ORBELS_HAVE_X11
    const SDL_SysWMmsg *message = event->syswm.msg;
    if (event->type != SDL_SYSWMEVENT || message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent &x = message->msg.x11.event;
    if (x.type == DestroyNotify && watchedWindow != 0 && x.xdestroywindow.window == watchedWindow) {
        windowGone = 1;
        closeRequest = 1;
    }
#else
    (void)event;
#endif
}

void sessionPrepareDestroy()
{
#ifdef ORBELS_HAVE_X11
    if (!windowGone || watchedDisplay == nullptr || displayGone)
        return;
    XEvent unmap;
    std::memset(&unmap, 0, sizeof unmap);
    unmap.xunmap.type = UnmapNotify;
    unmap.xunmap.send_event = True;
    unmap.xunmap.display = watchedDisplay;
    unmap.xunmap.event = watchedWindow;
    unmap.xunmap.window = watchedWindow;
    XPutBackEvent(watchedDisplay, &unmap);
#endif
}

void sessionFlushDisplay()
{
#ifdef ORBELS_HAVE_X11
    if (watchedDisplay && !displayGone)
        XSync(watchedDisplay, False);
#endif
}

bool sessionDisplayUsable(char *why, int capacity)
{
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver)
        driver = "";
    if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0)
        return true;
    const char *asked = SDL_getenv("SDL_VIDEODRIVER");
    if (asked && std::strstr(asked, driver))
        return true;
    const char *display = SDL_getenv("DISPLAY");
    const char *wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((!display || !display[0]) && (!wayland || !wayland[0]))
        std::snprintf(why, (size_t)capacity, "no display to open the window on: DISPLAY is not set");
    else
        std::snprintf(why, (size_t)capacity, "cannot connect to the display %s",
                      display && display[0] ? display : wayland);
    return false;
}

namespace {

// SDL's own box: shown by the box's process, or by the game itself when that
// process cannot be made.
bool showBox(const char *title, const char *text)
{
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title, text, nullptr) == 0;
}

}  // namespace

// SDL's box forks and waits for its child without a break, and the child
// keeps the game's handlers, which only set a flag: a signal to the game would
// end neither, and a second one would leave the box on the screen with no
// game behind it. So the box is shown from a process of our own, in a group
// of its own with the signals' usual course, and the game waits for it
// watching the close request; a request takes the whole group down.
bool sessionShowError(const char *title, const char *text)
{
    const pid_t game = getpid();
    const pid_t box = fork();
    if (box == 0) {
        setpgid(0, 0);
        for (int number : CAUGHT_SIGNALS)
            signal(number, SIG_DFL);
        // A game killed outright takes its box with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != game)
            _exit(1);
        _exit(showBox(title, text) ? 0 : 1);
    }
    if (box < 0)
        return showBox(title, text);
    // Set from both sides, so the group exists whichever runs first.
    setpgid(box, box);
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(box, &status, WNOHANG);
        if (done == box)
            break;
        if (done < 0 && errno != EINTR)
            return false;
        if (closeRequest) {
            // Still unreaped, so the group is surely the box's.
            if (kill(-box, SIGTERM) != 0)
                kill(box, SIGTERM);
            while (waitpid(box, &status, 0) < 0 && errno == EINTR) {}
            return true;
        }
        SDL_Delay(20);
    }
    return !WIFEXITED(status) || WEXITSTATUS(status) == 0;
}
