// The real SDL game under a private Xvfb when its session ends under it: each
// signal (also twice a moment apart, as a closed terminal sends its hangup), the
// window destroyed from outside (also under a window manager) and
// the X connection cut, each after a Ctrl+S, must leave the changed setting
// in Orbels.cfg; no display is an error at once, and a signal ends the wait
// for a display that never answers; a session bus that accepts
// and never answers costs no more than a second or two, and sound that never
// comes holds nothing up; a signal ends the start-up's error box, a
// recording outlives a cut connection, a game outlives a recording that a
// file size limit cuts short and a replay plays in a folder of its own under
// TMPDIR. The window's fullscreen and size outlast a
// window manager that ended and a maximised window, also one minimised and
// brought back, and one whose manager ended; a screen too small for the
// window leaves no size to remember, and a remembered size that a smaller
// screen cannot hold gives way; fullscreen is remembered as soon as it is
// switched on, a managed window's frame is centred on the screen, a window
// uncovered shows its whole picture again, and a key pressed before Alt
// comes up as it went down. Every run is bounded, so a hang fails fast.
#include <gtest/gtest.h>

#include "tests/support/scratch.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#if ORBELS_GAME_BUILT

namespace {

using Clock = std::chrono::steady_clock;

const std::string DEFAULTS("\x06\x05\x01\x06\x07\x03\x01\x01\x02\x01\x00\x01\x01\x02", 14);

bool haveTool(const char *name)
{
    return runShell(std::string("command -v ") + name + " > /dev/null 2>&1") == 0;
}

class session : public ScratchTest
{
protected:
    std::string display;
    pid_t xvfb = -1;

    void SetUp() override
    {
        ScratchTest::SetUp();
        for (const char *tool : {"Xvfb", "xdotool"})
            ASSERT_TRUE(haveTool(tool)) << tool << " is needed (scripts/install-deps installs it)";
        startXvfb("1024x768x24");
    }

    // The X server of the case, on a screen of `screen` (WIDTHxHEIGHTxDEPTH).
    void startXvfb(const char *screen)
    {
        display.clear();
        // Xvfb picks a free display itself, so parallel tests never meet. It
        // is our own child and is told to end with us: started through a
        // shell it would outlive a test that crashed or that CTest killed at
        // its timeout, and keep the games it serves running with it.
        const int displayFile = open((directory + "/display").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int logFile = open((directory + "/xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(displayFile, 0);
        ASSERT_GE(logFile, 0);
        const pid_t parent = getpid();
        xvfb = fork();
        if (xvfb == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent)
                _exit(1);
            dup2(displayFile, 9);
            dup2(logFile, STDOUT_FILENO);
            dup2(logFile, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", "9", "-noreset", "-nolisten", "tcp", "-screen", "0", screen,
                   (char *)nullptr);
            _exit(127);
        }
        close(displayFile);
        close(logFile);
        ASSERT_GT(xvfb, 0);
        for (int i = 0; i < 100 && display.empty(); i++) {
            std::string number = read("display");
            if (!number.empty() && number.back() == '\n')
                display = ":" + number.substr(0, number.size() - 1);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_FALSE(display.empty()) << read("xvfb.log");
    }
    void stopXvfb()
    {
        if (xvfb > 0) {
            // A case may have left it stopped, where no SIGTERM reaches it.
            kill(xvfb, SIGCONT);
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
        xvfb = -1;
    }
    void TearDown() override
    {
        if (gamePid > 0)
            kill(gamePid, SIGKILL);
        stopXvfb();
        ScratchTest::TearDown();
    }

    pid_t gamePid = -1;

    // Starts the game in folder `name` with extra environment (env's options
    // and assignments) and the game's own options; gamePid is the game
    // itself, for the signals. The fixture kills it if a case leaves it running.
    // The game traces the messages it takes and the frames it ends into
    // game.out, so a case can tell when a key has reached it.
    void startGame(const std::string &name, const std::string &environment, const std::string &options = "")
    {
        // A game of an earlier case that never ended goes first: kept, it
        // would stand for the new one, which nothing would then stop (one
        // without a display outlives the X server too).
        if (gamePid > 0)
            kill(gamePid, SIGKILL);
        gamePid = -1;
        std::string folder = directory + "/" + name;
        ASSERT_EQ(runShell("mkdir -p '" + folder + "/xdg' && mkdir -p -m 700 '" + folder + "/run'"), 0);
        // Its output goes through a pipe, which no file size limit of the
        // game's cuts short; its code is there once all of it is. The
        // runtime folder is its own too: a sound library that finds none
        // makes one in /tmp and leaves it there, and one that finds the
        // desktop's talks to the sound server of whoever runs the tests.
        std::string command =
            "cd '" + folder + "' && ( ( env HOME='" + folder + "' XDG_CONFIG_HOME='" + folder +
            "/xdg' XDG_RUNTIME_DIR='" + folder + "/run' DISPLAY=" + display +
            " SDL_AUDIODRIVER=dummy ORBELS_TRACE_KEYS=1 ORBELS_TRACE_SHIP=1 env " + environment +
            " sh -c 'echo $$ > game.pid; exec \"$0\" \"$@\"' '" ORBELS_GAME_PATH "' " + options +
            " 2>&1; echo $? > game.status ) | cat > game.out; mv game.status game.code ) > /dev/null 2>&1 &";
        ASSERT_EQ(runShell(command), 0);
        for (int i = 0; i < 100 && gamePid <= 0; i++) {
            gamePid = (pid_t)std::atoi(read(name + "/game.pid").c_str());
            if (gamePid <= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_GT(gamePid, 0);
    }

    // The game's window id once the window is shown, waiting up to `seconds`;
    // empty when none came. The window has its name while the start-up still
    // holds it hidden: then it takes no focus, and a close or a cut meets the
    // start-up instead of the game, which on a loaded machine can last a second.
    std::string waitForWindow(double seconds)
    {
        auto end = Clock::now() + std::chrono::milliseconds((int)(seconds * 1000));
        while (Clock::now() < end) {
            std::string out = directory + "/window.txt";
            runShell("DISPLAY=" + display + " xdotool search --onlyvisible --name '^Orbels$' > '" + out +
                     "' 2> /dev/null");
            std::string id = readFile(out);
            if (!id.empty())
                return id.substr(0, id.find('\n'));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }

    // Waits up to `seconds` for the game to end; its exit code, or -1.
    int waitForExit(const std::string &name, double seconds)
    {
        auto end = Clock::now() + std::chrono::milliseconds((int)(seconds * 1000));
        while (Clock::now() < end) {
            std::string code = read(name + "/game.code");
            if (!code.empty()) {
                gamePid = -1;
                return std::atoi(code.c_str());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    // A server on a Unix socket at `path` that accepts every connection and
    // keeps it open, answering nothing; it ends by itself within a minute.
    pid_t startSilentServer(const std::string &path)
    {
        std::string pidFile = path + ".pid";
        std::string command = "timeout 60 python3 -c '\n"
                              "import socket, sys\n"
                              "s = socket.socket(socket.AF_UNIX)\n"
                              "s.bind(sys.argv[1]); s.listen(16)\n"
                              "held = []\n"
                              "while True:\n"
                              "    c, _ = s.accept(); held.append(c)\n"
                              "' '" +
                              path + "' > /dev/null 2>&1 & echo $! > '" + pidFile + "'";
        EXPECT_EQ(runShell(command), 0);
        for (int i = 0; i < 100; i++) {
            struct stat info;
            if (stat(path.c_str(), &info) == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return (pid_t)std::atoi(readFile(pidFile).c_str());
    }

    // A window manager on the test's display, once it has announced itself on
    // the root window; its pid, for the case to end it.
    pid_t startOpenbox()
    {
        EXPECT_TRUE(haveTool("openbox")) << "openbox is needed (scripts/install-deps installs it)";
        // Its log and session files go to the scratch folder, not the home of whoever runs the tests.
        EXPECT_EQ(runShell("DISPLAY=" + display + " HOME='" + directory + "' XDG_CACHE_HOME='" + directory +
                           "/cache' openbox > '" + directory + "/openbox.log' 2>&1 & echo $! > '" + directory +
                           "/openbox.pid'"),
                  0);
        for (int i = 0; i < 100 && !rootNamesAWindowManager(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(rootNamesAWindowManager()) << read("openbox.log");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return (pid_t)std::atoi(read("openbox.pid").c_str());
    }

    bool rootNamesAWindowManager()
    {
        return runShell("DISPLAY=" + display +
                        " xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id'") == 0;
    }

    // The window's place and size on the screen as WIDTHxHEIGHT+X+Y, its frame left out.
    std::string geometry(const std::string &window)
    {
        std::string out = directory + "/geometry.txt";
        runShell("DISPLAY=" + display + " xwininfo -id " + window +
                 " 2> /dev/null | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}"
                 " /Width:/ {w = $NF} /Height:/ {h = $NF} END {printf \"%sx%s+%s+%s\", w, h, x, y}' > '" +
                 out + "'");
        return readFile(out);
    }

    // Waits up to `seconds` for the window to have `wanted` (WIDTHxHEIGHT+X+Y,
    // or WIDTHxHEIGHT for the size alone); the geometry it has then.
    std::string waitForGeometry(const std::string &window, const std::string &wanted, double seconds)
    {
        auto end = Clock::now() + std::chrono::milliseconds((int)(seconds * 1000));
        std::string now = geometry(window);
        while (now.compare(0, wanted.size(), wanted) != 0 && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            now = geometry(window);
        }
        return now;
    }

    // Alt+Enter to the focused window, held across frames as switchSoundOff's keys are.
    void altEnter()
    {
        xdotool("keydown alt+Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xdotool("keyup alt+Return");
    }

    // Maximised by the window manager, as its title bar's button does, and
    // seen so by the game's pump, which takes the manager's news once a frame.
    void maximise(const std::string &window)
    {
        ASSERT_EQ(runShell("DISPLAY=" + display + " wmctrl -i -r " + window + " -b add,maximized_vert,maximized_horz"),
                  0);
        ASSERT_EQ(waitForGeometry(window, "1024x", 5).substr(0, 5), "1024x");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    // Minimised, as the title bar's button does, and brought back maximised.
    void minimiseAndRestore(const std::string &window)
    {
        xdotool("windowminimize --sync " + window);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        xdotool("windowactivate --sync " + window);
        ASSERT_EQ(waitForGeometry(window, "1024x", 5).substr(0, 5), "1024x");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }

    void xdotool(const std::string &arguments)
    {
        EXPECT_EQ(runShell("DISPLAY=" + display + " xdotool " + arguments + " > /dev/null 2>&1"), 0) << arguments;
    }

    // The game in folder `name` ends within `seconds` with `exitCode`, its
    // settings saved with the sound off.
    void expectEndWithSoundOff(const std::string &name, int seconds, int exitCode)
    {
        int code = waitForExit(name, seconds);
        ASSERT_NE(code, -1) << "the game did not end: " << read(name + "/game.out");
        EXPECT_EQ(code, exitCode) << read(name + "/game.out");
        std::string saved = read(name + "/Orbels.cfg");
        ASSERT_EQ(saved.size(), 14u) << read(name + "/game.out");
        EXPECT_EQ(saved[9], 0) << "sound switched off with Ctrl+S, then saved";
    }

    // Waits up to `seconds` for the trace of the game in folder `name` to
    // show the message `taken` (past its first `from` bytes) and then the end
    // of a frame; whether it did.
    bool waitForTrace(const std::string &name, const std::string &taken, double seconds, size_t from = 0)
    {
        auto end = Clock::now() + std::chrono::milliseconds((int)(seconds * 1000));
        for (;;) {
            std::string trace = read(name + "/game.out");
            size_t at = trace.find("orbels: " + taken + "\n", from);
            if (at != std::string::npos && trace.find("orbels: frame ", at) != std::string::npos)
                return true;
            if (Clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Waits up to `seconds` for the trace of the game in folder `name` to
    // show the end of frame `frame`; whether it did.
    bool waitForFrame(const std::string &name, int frame, double seconds)
    {
        auto end = Clock::now() + std::chrono::milliseconds((int)(seconds * 1000));
        const std::string line = "orbels: frame " + std::to_string(frame) + " ";
        while (read(name + "/game.out").find(line) == std::string::npos) {
            if (Clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // Gives the window of the game in folder `name` a new size, and waits
    // until the game has taken the redraw that comes with it: SDL reports only
    // the last of the sizes it finds waiting in a pump, so a maximise that
    // came before the game's next pump would hide this size, and on a loaded
    // machine the game can go unscheduled for longer than any fixed wait.
    void resizeWindow(const std::string &name, const std::string &window, int width, int height)
    {
        const size_t before = read(name + "/game.out").size();
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        xdotool("windowsize " + window + " " + std::to_string(width) + " " + std::to_string(height));
        ASSERT_EQ(waitForGeometry(window, size, 5).substr(0, size.size()), size);
        EXPECT_TRUE(waitForTrace(name, "redraw 0", 20, before)) << "the game never took the new size";
    }

    // Ctrl+S to the focused window of the game in folder `name`. The hotkey is
    // read from the key state once a frame, so a press and release taken in
    // the same frame is never seen, and on a loaded machine the game can go
    // unscheduled for longer than any fixed hold: the keys stay down until
    // the game has taken the S and ended the frame that looked at it, and the
    // case goes on once the release is taken too. The switch acts once
    // however long the keys are held.
    void switchSoundOff(const std::string &name)
    {
        xdotool("keydown ctrl+s");
        EXPECT_TRUE(waitForTrace(name, "key down 31", 20)) << "Ctrl+S never reached the game";
        xdotool("keyup ctrl+s");
        EXPECT_TRUE(waitForTrace(name, "key up 31", 20)) << "the release never reached the game";
    }
};

// Each way the session can end the game, after the player switched sound off.
TEST_F(session, EveryEndWithoutACrashSavesTheSettings)
{
    struct Case {
        const char *what;
        int signal;           // sent to the game, 0 for none
        int times;            // how often, a moment apart
        const char *xdotool;  // run with WINDOW for the window id, or null
        int exitCode;
    };
    const Case cases[] = {
        {"SIGHUP", SIGHUP, 1, nullptr, 0},
        {"SIGQUIT", SIGQUIT, 1, nullptr, 0},
        {"SIGTERM", SIGTERM, 1, nullptr, 0},
        {"SIGINT", SIGINT, 1, nullptr, 0},
        // The terminal the game was started from closed: the shell and the kernel each hang up.
        {"SIGHUP twice", SIGHUP, 2, nullptr, 0},
        {"SIGINT twice", SIGINT, 2, nullptr, 0},
        {"the window destroyed from outside", 0, 0, "windowclose WINDOW", 0},
        {"the X connection cut", 0, 0, "windowkill WINDOW", 1},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "case" + std::to_string(n++);
        ASSERT_EQ(runShell("mkdir -p '" + directory + "/" + name + "'"), 0);
        write(name + "/Orbels.cfg", DEFAULTS);
        startGame(name, "");
        std::string window = waitForWindow(15);
        ASSERT_FALSE(window.empty()) << read(name + "/game.out");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xdotool("windowfocus --sync " + window);
        switchSoundOff(name);
        if (c.signal) {
            // SIGPIPE first: ignored, the game plays on until the real signal.
            ASSERT_EQ(kill(gamePid, SIGPIPE), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Sent back to back, two signals would merge into one before the
            // game runs its handler, and the second's own course would never
            // be tried: the next waits until the first has surely been taken.
            // By then the game may have saved and ended, which is as good.
            for (int k = 0; k < c.times; k++) {
                if (k > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                ASSERT_TRUE(kill(gamePid, c.signal) == 0 || (k > 0 && errno == ESRCH)) << std::strerror(errno);
            }
        } else {
            std::string action = c.xdotool;
            action.replace(action.find("WINDOW"), 6, window);
            runShell("DISPLAY=" + display + " xdotool " + action + " > /dev/null 2>&1");
        }
        expectEndWithSoundOff(name, 10, c.exitCode);
    }
}

// Under a window manager SDL's destroy of a window that is already gone once
// waited for ever for its unmapping; a few closes in a row, as the timing varies.
TEST_F(session, AWindowDestroyedUnderAWindowManagerCloses)
{
    pid_t openbox = startOpenbox();
    for (int n = 0; n < 3; n++) {
        std::string name = "managed" + std::to_string(n);
        SCOPED_TRACE(name);
        ASSERT_EQ(runShell("mkdir -p '" + directory + "/" + name + "'"), 0);
        write(name + "/Orbels.cfg", DEFAULTS);
        startGame(name, "");
        std::string window = waitForWindow(15);
        ASSERT_FALSE(window.empty()) << read(name + "/game.out");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        xdotool("windowactivate --sync " + window);
        switchSoundOff(name);
        xdotool("windowclose " + window);
        expectEndWithSoundOff(name, 10, 0);
    }
    if (openbox > 0)
        kill(openbox, SIGTERM);
}

// A window manager that ended (here killed, as a crash would end it) leaves
// its mark on the root window, which an X server that is not reset keeps,
// naming a window that is gone. Alt+Enter must still fill the screen by hand:
// taken for a live manager's, SDL's fullscreen left the window where it was
// while the picture was laid out for the whole screen, drawn off its edges.
TEST_F(session, AltEnterFillsTheScreenAfterTheWindowManagerEnded)
{
    pid_t openbox = startOpenbox();
    ASSERT_GT(openbox, 0);
    ASSERT_EQ(kill(openbox, SIGKILL), 0);
    for (int i = 0; i < 100 && kill(openbox, 0) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(rootNamesAWindowManager()) << "the ended manager's mark is what this case is about";
    startGame("ended", "");
    std::string window = waitForWindow(15);
    ASSERT_FALSE(window.empty()) << read("ended/game.out");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string before = geometry(window);
    xdotool("windowfocus --sync " + window);
    altEnter();
    EXPECT_EQ(waitForGeometry(window, "1024x768+0+0", 5), "1024x768+0+0");
    altEnter();
    EXPECT_EQ(waitForGeometry(window, before, 5), before) << "back as it was";
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    EXPECT_EQ(waitForExit("ended", 10), 0) << read("ended/game.out");
}

// The size the player gave the window is the one it comes back to from
// fullscreen and the one remembered, even when the window was maximised
// since: it was read only when fullscreen began or the game ended, and a
// maximised window then gave the size it was first placed at.
TEST_F(session, TheSizeGivenBeforeMaximisingIsKept)
{
    pid_t openbox = startOpenbox();
    startGame("maximised", "");
    std::string window = waitForWindow(15);
    ASSERT_FALSE(window.empty()) << read("maximised/game.out");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    resizeWindow("maximised", window, 500, 400);
    maximise(window);
    xdotool("windowactivate --sync " + window);
    altEnter();
    EXPECT_EQ(waitForGeometry(window, "1024x768+0+0", 5), "1024x768+0+0");
    altEnter();
    EXPECT_EQ(waitForGeometry(window, "500x400", 5).substr(0, 7), "500x400") << "out of fullscreen";
    // A maximised window minimised and brought back is maximised still, though
    // SDL takes its coming back for a restore: its size then is not the one to keep.
    maximise(window);
    minimiseAndRestore(window);
    altEnter();
    EXPECT_EQ(waitForGeometry(window, "1024x768+0+0", 5), "1024x768+0+0");
    altEnter();
    EXPECT_EQ(waitForGeometry(window, "500x400", 5).substr(0, 7), "500x400") << "out of fullscreen after a minimise";
    maximise(window);
    minimiseAndRestore(window);
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    EXPECT_EQ(waitForExit("maximised", 10), 0) << read("maximised/game.out");
    std::string saved = read("maximised/xdg/orbels/window.conf");
    EXPECT_NE(saved.find("width=500\nheight=400\n"), std::string::npos) << saved;
    if (openbox > 0)
        kill(openbox, SIGTERM);
}

// SDL, having taken a maximised window's return from its icon for the end
// of the maximise, reports no restore when the maximise really ends: the
// size the player gives the window after that is the one to come back to
// from fullscreen and the one remembered.
TEST_F(session, AMaximiseEndedAfterAMinimiseIsSeen)
{
    pid_t openbox = startOpenbox();
    ASSERT_GT(openbox, 0);
    startGame("unmaximised", "");
    std::string window = waitForWindow(15);
    ASSERT_FALSE(window.empty()) << read("unmaximised/game.out");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    resizeWindow("unmaximised", window, 500, 400);
    maximise(window);
    minimiseAndRestore(window);
    ASSERT_EQ(runShell("DISPLAY=" + display + " wmctrl -i -r " + window + " -b remove,maximized_vert,maximized_horz"),
              0);
    ASSERT_EQ(waitForGeometry(window, "500x400", 5).substr(0, 7), "500x400");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    resizeWindow("unmaximised", window, 600, 450);
    altEnter();
    EXPECT_EQ(waitForGeometry(window, "1024x768+0+0", 5), "1024x768+0+0");
    altEnter();
    EXPECT_EQ(waitForGeometry(window, "600x450", 5).substr(0, 7), "600x450") << "out of fullscreen";
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    EXPECT_EQ(waitForExit("unmaximised", 10), 0) << read("unmaximised/game.out");
    std::string saved = read("unmaximised/xdg/orbels/window.conf");
    EXPECT_NE(saved.find("width=600\nheight=450\n"), std::string::npos) << saved;
    kill(openbox, SIGTERM);
}

// On a screen too small for the smallest window the window is the smallest
// one, and that is the game's own choice: remembered as the player's size, it
// came back at every later start, a quarter of the picture on any screen.
TEST_F(session, ASmallScreenLeavesNoSizeToRemember)
{
    const struct {
        const char *screen;
        const char *name;
    } cases[] = {
        {"320x200x24", "tiny"},
        {"1280x240x24", "wide"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.screen);
        stopXvfb();
        startXvfb(c.screen);
        startGame(c.name, "");
        std::string window = waitForWindow(15);
        ASSERT_FALSE(window.empty()) << read(std::string(c.name) + "/game.out");
        EXPECT_EQ(waitForGeometry(window, "320x256", 5).substr(0, 7), "320x256");
        ASSERT_EQ(kill(gamePid, SIGTERM), 0);
        EXPECT_EQ(waitForExit(c.name, 10), 0) << read(std::string(c.name) + "/game.out");
        std::string saved = read(std::string(c.name) + "/xdg/orbels/window.conf");
        EXPECT_TRUE(saved.empty() || saved.find("\nwidth=0\nheight=0\n") != std::string::npos) << saved;
    }
}

// Under a window manager the window's frame, title bar included, is centred
// on the screen: placed as if the frame were not there, a window that fills
// the screen's height had its title bar above the screen's top, out of reach.
TEST_F(session, TheFrameIsCentredOnTheScreen)
{
    pid_t openbox = startOpenbox();
    startGame("placed", "");
    std::string window = waitForWindow(15);
    ASSERT_FALSE(window.empty()) << read("placed/game.out");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    int left = -1, right = -1, top = -1, bottom = -1;
    std::string out = directory + "/extents.txt";
    runShell("DISPLAY=" + display + " xprop -id " + window + " _NET_FRAME_EXTENTS > '" + out + "' 2> /dev/null");
    std::string extents = readFile(out);
    size_t at = extents.find(" = ");
    ASSERT_NE(at, std::string::npos) << extents;
    ASSERT_EQ(std::sscanf(extents.c_str() + at + 3, "%d, %d, %d, %d", &left, &right, &top, &bottom), 4) << extents;
    EXPECT_GT(top, 0) << "a title bar";
    int width = 0, height = 0, x = 0, y = 0;
    std::string now = geometry(window);
    ASSERT_EQ(std::sscanf(now.c_str(), "%dx%d+%d+%d", &width, &height, &x, &y), 4) << now;
    // Within a pixel: an odd margin cannot be split evenly.
    EXPECT_NEAR(x - left, (1024 - (width + left + right)) / 2, 1) << now << " in a frame of " << extents;
    EXPECT_NEAR(y - top, (768 - (height + top + bottom)) / 2, 1) << now << " in a frame of " << extents;
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    EXPECT_EQ(waitForExit("placed", 10), 0) << read("placed/game.out");
    if (openbox > 0)
        kill(openbox, SIGTERM);
}

// A key that went down before Alt comes up as an ordinary key though Alt is
// held by then: taken for an Alt combination, its release never reached the
// game's key state, and a ship thrusting with W went on thrusting.
TEST_F(session, AKeyPressedBeforeAltComesUpAsItWentDown)
{
    startGame("alt", "");
    std::string window = waitForWindow(15);
    ASSERT_FALSE(window.empty()) << read("alt/game.out");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    xdotool("windowfocus --sync " + window);
    xdotool("keydown w");
    EXPECT_TRUE(waitForTrace("alt", "key down 17", 20)) << read("alt/game.out");
    xdotool("keydown alt");
    EXPECT_TRUE(waitForTrace("alt", "alt key down 56", 20)) << read("alt/game.out");
    xdotool("keyup w");
    EXPECT_TRUE(waitForTrace("alt", "key up 17", 20)) << read("alt/game.out");
    xdotool("keyup alt");
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    EXPECT_EQ(waitForExit("alt", 10), 0) << read("alt/game.out");
}

// The window's image on the X server keeps nothing a window over it covered:
// once uncovered, the game must draw its whole picture again, or that part
// stays the other window's until the game draws something new there.
TEST_F(session, AnUncoveredWindowShowsItsPictureAgain)
{
    ASSERT_TRUE(haveTool("xmessage") && haveTool("import") && haveTool("compare"))
        << "xmessage and ImageMagick are needed (scripts/install-deps installs them)";
    startGame("covered", "");
    std::string window = waitForWindow(15);
    ASSERT_FALSE(window.empty()) << read("covered/game.out");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const std::string shot = "DISPLAY=" + display + " import -window " + window + " '" + directory;
    ASSERT_EQ(runShell(shot + "/before.png' 2> /dev/null"), 0);
    ASSERT_EQ(runShell("DISPLAY=" + display +
                       " xmessage -geometry 1000x740+10+10 -bg white covering > /dev/null 2>&1 & echo $! > '" +
                       directory + "/xmessage.pid'"),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    kill((pid_t)std::atoi(read("xmessage.pid").c_str()), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_EQ(runShell(shot + "/after.png' 2> /dev/null"), 0);
    // The title moves a little between the two; the other window's white
    // left behind would be most of the picture.
    runShell("compare -metric AE '" + directory + "/before.png' '" + directory + "/after.png' null: 2> '" + directory +
             "/differing.txt'");
    const long differing = std::atol(read("differing.txt").c_str());
    EXPECT_LT(differing, 960L * 768 / 10) << read("differing.txt");
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    EXPECT_EQ(waitForExit("covered", 10), 0) << read("covered/game.out");
}

// Alt+Enter is remembered as soon as it is pressed, with a window manager
// and without one: a game killed outright or crashing afterwards never
// reaches its own save, and would start in a window again.
TEST_F(session, FullscreenIsRememberedAtOnce)
{
    const struct {
        const char *name;
        bool managed;
    } cases[] = {
        {"bare", false},
        {"managed", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pid_t openbox = c.managed ? startOpenbox() : -1;
        startGame(c.name, "");
        std::string window = waitForWindow(15);
        ASSERT_FALSE(window.empty()) << read(std::string(c.name) + "/game.out");
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Only a window manager can be asked to activate a window.
        xdotool((c.managed ? "windowactivate --sync " : "windowfocus --sync ") + window);
        altEnter();
        EXPECT_EQ(waitForGeometry(window, "1024x768+0+0", 5), "1024x768+0+0");
        ASSERT_EQ(kill(gamePid, SIGKILL), 0);
        EXPECT_NE(waitForExit(c.name, 10), -1);
        std::string saved = read(std::string(c.name) + "/xdg/orbels/window.conf");
        EXPECT_NE(saved.find("\nfullscreen=1\n"), std::string::npos) << saved;
        if (openbox > 0)
            kill(openbox, SIGTERM);
    }
}

// The size the player gave the window is taken back at the next start while
// the screen holds it; one that a smaller screen cannot hold (the game last
// ran on a bigger monitor) gives way to the largest picture that screen
// allows, or the window would reach past the screen's edges.
TEST_F(session, ARememberedSizeIsKeptOnlyWhereTheScreenHoldsIt)
{
    const struct {
        const char *screen;
        const char *name;
        const char *remembered;  // width and height in window.conf
        const char *expected;    // the window's size
    } cases[] = {
        {"1024x768x24", "fits", "width=700\nheight=500\n", "700x500"},
        {"800x600x24", "toobig", "width=1000\nheight=800\n", "750x600"},
        {"800x600x24", "toowide", "width=900\nheight=500\n", "750x600"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        stopXvfb();
        startXvfb(c.screen);
        ASSERT_EQ(runShell("mkdir -p '" + directory + "/" + c.name + "/xdg/orbels'"), 0);
        write(std::string(c.name) + "/xdg/orbels/window.conf", std::string("scale=0\nfullscreen=0\n") + c.remembered);
        startGame(c.name, "");
        std::string window = waitForWindow(15);
        ASSERT_FALSE(window.empty()) << read(std::string(c.name) + "/game.out");
        const std::string size = c.expected;
        EXPECT_EQ(waitForGeometry(window, size, 5).substr(0, size.size()), size);
        ASSERT_EQ(kill(gamePid, SIGTERM), 0);
        EXPECT_EQ(waitForExit(c.name, 10), 0) << read(std::string(c.name) + "/game.out");
    }
}

// A window manager that ends gives a maximised window its own size back but
// leaves its word that the window is maximised on it. Hidden and shown again,
// as the tray does, the window is not maximised by anyone: the size the
// player gives it then is the one kept.
TEST_F(session, AManagerThatEndedHoldsNoWindowMaximised)
{
    pid_t openbox = startOpenbox();
    ASSERT_GT(openbox, 0);
    startGame("unheld", "");
    std::string window = waitForWindow(15);
    ASSERT_FALSE(window.empty()) << read("unheld/game.out");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    resizeWindow("unheld", window, 500, 400);
    maximise(window);
    ASSERT_EQ(kill(openbox, SIGTERM), 0);
    for (int i = 0; i < 100 && kill(openbox, 0) == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(waitForGeometry(window, "500x400", 5).substr(0, 7), "500x400");
    ASSERT_EQ(runShell("DISPLAY=" + display + " xprop -id " + window +
                       " _NET_WM_STATE | grep -q _NET_WM_STATE_MAXIMIZED_HORZ"),
              0)
        << "the ended manager's word on the window is what this case is about";
    xdotool("windowunmap --sync " + window);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xdotool("windowmap --sync " + window);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    resizeWindow("unheld", window, 600, 450);
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    EXPECT_EQ(waitForExit("unheld", 10), 0) << read("unheld/game.out");
    std::string saved = read("unheld/xdg/orbels/window.conf");
    EXPECT_NE(saved.find("width=600\nheight=450\n"), std::string::npos) << saved;
}

// The window preferences' place holding a FIFO: the window opens as if there
// were none, and the FIFO is left as it is at exit.
TEST_F(session, AFifoForTheWindowPreferencesIsNoFile)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/fifo/xdg/orbels' && mkfifo '" + directory +
                       "/fifo/xdg/orbels/window.conf'"),
              0);
    startGame("fifo", "");
    std::string window = waitForWindow(15);
    ASSERT_FALSE(window.empty()) << read("fifo/game.out");
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    EXPECT_EQ(waitForExit("fifo", 10), 0) << read("fifo/game.out");
    struct stat info;
    ASSERT_EQ(lstat((directory + "/fifo/xdg/orbels/window.conf").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(read("fifo/xdg/orbels/Orbels.cfg").size(), 14u);
}

// A session bus that takes the connection and never says a word: the window
// still opens within a few seconds, and the game ends as usual; --help, whose
// key labels start SDL's video before any window, prints them just as fast.
TEST_F(session, ASilentBusCostsASecondOrTwo)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/bus'"), 0);
    std::string socketPath = directory + "/bus/socket";
    pid_t server = startSilentServer(socketPath);
    auto start = Clock::now();
    // SDL's own sound start-up is left to find the bus too.
    startGame("bus", "-u SDL_AUDIODRIVER DBUS_SESSION_BUS_ADDRESS=unix:path=" + socketPath +
                         " DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + socketPath);
    std::string window = waitForWindow(15);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_FALSE(window.empty()) << read("bus/game.out");
    EXPECT_LT(seconds, 4.0) << read("bus/game.out");
    EXPECT_NE(read("bus/game.out").find("does not answer"), std::string::npos) << read("bus/game.out");
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    EXPECT_EQ(waitForExit("bus", 10), 0) << read("bus/game.out");
    EXPECT_EQ(read("bus/xdg/orbels/Orbels.cfg").size(), 14u);

    start = Clock::now();
    startGame("help",
              "-u SDL_AUDIODRIVER DBUS_SESSION_BUS_ADDRESS=unix:path=" + socketPath +
                  " DBUS_SYSTEM_BUS_ADDRESS=unix:path=" + socketPath,
              "--help");
    EXPECT_EQ(waitForExit("help", 10), 0) << read("help/game.out");
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 4.0);
    EXPECT_NE(read("help/game.out").find("left cluster"), std::string::npos) << read("help/game.out");
    kill(server, SIGTERM);
}

// Sound that never comes: a sound server that takes the connection and
// never answers, or a FIFO where ALSA reads its settings. The game plays on
// without sound: it takes keys, and a signal ends it with the save.
TEST_F(session, SoundThatNeverComesHoldsNothingUp)
{
    std::string socketPath = directory + "/sound.socket";
    pid_t server = startSilentServer(socketPath);
    struct Case {
        const char *what;
        std::string environment;
        const char *fifo;  // made in the game's home, or null
    };
    const Case cases[] = {
        {"a silent sound server", "SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:" + socketPath, nullptr},
        {"a FIFO for ALSA's settings", "SDL_AUDIODRIVER=alsa", ".asoundrc"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "sound" + std::to_string(n++);
        ASSERT_EQ(runShell("mkdir -p '" + directory + "/" + name + "'"), 0);
        if (c.fifo) {
            ASSERT_EQ(runShell("mkfifo '" + directory + "/" + name + "/" + c.fifo + "'"), 0);
        }
        write(name + "/Orbels.cfg", DEFAULTS);
        startGame(name, c.environment);
        std::string window = waitForWindow(15);
        ASSERT_FALSE(window.empty()) << read(name + "/game.out");
        // Past the first pictures, where the sound device is sought.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        xdotool("windowfocus --sync " + window);
        switchSoundOff(name);
        ASSERT_EQ(kill(gamePid, SIGTERM), 0);
        expectEndWithSoundOff(name, 5, 0);
    }
    kill(server, SIGTERM);
}

// No display at all, or one nobody answers on: a message and exit 1 at once,
// unless SDL_VIDEODRIVER asks for a display that shows nothing.
TEST_F(session, NoDisplayIsAnErrorAtOnce)
{
    struct Case {
        const char *what;
        const char *environment;
        const char *message;
    };
    const Case cases[] = {
        {"DISPLAY unset", "-u DISPLAY -u WAYLAND_DISPLAY", "DISPLAY is not set"},
        {"a display nobody serves", "-u WAYLAND_DISPLAY DISPLAY=:1999", "cannot connect to the display :1999"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "none" + std::to_string(n++);
        auto start = Clock::now();
        // The case's settings come after the fixture's on the line, so they win.
        startGame(name, c.environment);
        int code = waitForExit(name, 10);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_EQ(code, 1) << read(name + "/game.out");
        EXPECT_LT(seconds, 5.0);
        EXPECT_NE(read(name + "/game.out").find(c.message), std::string::npos) << read(name + "/game.out");
    }
    // Asked for: the offscreen driver runs, and a signal still ends it with the save.
    startGame("offscreen", "-u DISPLAY SDL_VIDEODRIVER=offscreen");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    EXPECT_EQ(waitForExit("offscreen", 10), 0) << read("offscreen/game.out");
    EXPECT_EQ(read("offscreen/xdg/orbels/Orbels.cfg").size(), 14u) << "no file here: the config folder";
}

// A display server that takes the connection and never answers (here the
// test's own, stopped) holds SDL's start for good, where no pump hears a
// signal: one that comes after two seconds of it ends the game at once, with
// a line saying why. One that comes sooner is the usual close, with the save,
// once the display answers.
TEST_F(session, ASignalEndsTheWaitForADisplayThatNeverAnswers)
{
    ASSERT_EQ(kill(xvfb, SIGSTOP), 0);
    startGame("frozen", "");
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    int code = waitForExit("frozen", 5);
    EXPECT_EQ(code, 128 + SIGTERM) << read("frozen/game.out");
    EXPECT_NE(read("frozen/game.out").find("orbels: the display does not answer"), std::string::npos)
        << read("frozen/game.out");

    startGame("thawed", "");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(kill(xvfb, SIGCONT), 0);
    EXPECT_EQ(waitForExit("thawed", 15), 0) << read("thawed/game.out");
    EXPECT_EQ(read("thawed/xdg/orbels/Orbels.cfg").size(), 14u) << read("thawed/game.out");
    EXPECT_EQ(read("thawed/game.out").find("does not answer"), std::string::npos) << read("thawed/game.out");
}

// The start-up's error box (here SDL cannot start the video driver asked
// for) waits for a click; a signal ends it as it ends the game: the box goes
// from the screen, the settings are saved and the exit code is the box's 1.
TEST_F(session, ASignalEndsTheErrorBox)
{
    auto boxShown = [&] {
        return runShell("DISPLAY=" + display + " xwininfo -root -tree 2> /dev/null | grep -q '\"Orbels: Error\"'") == 0;
    };
    const struct {
        const char *what;
        int signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "box" + std::to_string(n++);
        ASSERT_EQ(runShell("mkdir -p '" + directory + "/" + name + "'"), 0);
        // One byte too many: the save at the end writes the file anew with 14.
        write(name + "/Orbels.cfg", DEFAULTS + "x");
        startGame(name, "SDL_VIDEODRIVER=bogus");
        for (int i = 0; i < 300 && !boxShown(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(boxShown()) << read(name + "/game.out");
        ASSERT_EQ(kill(gamePid, c.signal), 0);
        EXPECT_EQ(waitForExit(name, 5), 1) << read(name + "/game.out");
        EXPECT_EQ(read(name + "/Orbels.cfg"), DEFAULTS);
        for (int i = 0; i < 40 && boxShown(); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_FALSE(boxShown()) << "the box outlived the game";
    }
}

// The X connection cut while the game records: the recording is closed on
// the way down, as a crashed game's is, and replays up to the cut instead of
// being refused as cut short.
TEST_F(session, AConnectionCutLeavesARecordingThatReplays)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/cut/replay'"), 0);
    startGame("cut", "", "--record game.orr");
    std::string window = waitForWindow(15);
    ASSERT_FALSE(window.empty()) << read("cut/game.out");
    // Past the fifth pass, which the replay below dumps: once the sixth has
    // ended, the fifth is whole in the recording whichever layer sees the end
    // of a frame first. A loaded machine can hold the frames back for longer
    // than any fixed wait.
    ASSERT_TRUE(waitForFrame("cut", 6, 20)) << read("cut/game.out");
    xdotool("windowkill " + window);
    ASSERT_EQ(waitForExit("cut", 10), 1) << read("cut/game.out");
    const std::string replay = directory + "/cut/replay";
    runShell("cd '" + replay +
             "' && '" ORBELS_SIM_PATH "' --dir . --replay ../game.orr --dump 5:five.json > out.txt 2>&1");
    std::string said = read("cut/replay/out.txt");
    EXPECT_EQ(said.find("refused"), std::string::npos) << said;
    EXPECT_NE(said.find("replay ran out"), std::string::npos) << said;
    EXPECT_FALSE(read("cut/replay/five.json").empty()) << said;
}

// A file size limit that the recording outgrows but the settings do not:
// the recording's write fails as on a full disk, the game still ends through
// its own exit, saves its settings and says with its code that the recording
// is incomplete, instead of being ended by the limit's signal.
TEST_F(session, AFileSizeLimitFailsTheRecordingNotTheGame)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/limit'"), 0);
    write("limit/Orbels.cfg", DEFAULTS);
    // 64 bytes: the recording's header and the settings, not a block of frames.
    startGame("limit", "prlimit --fsize=64", "--record game.orr");
    std::string window = waitForWindow(15);
    ASSERT_FALSE(window.empty()) << read("limit/game.out");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    xdotool("windowfocus --sync " + window);
    switchSoundOff("limit");
    ASSERT_EQ(kill(gamePid, SIGTERM), 0);
    expectEndWithSoundOff("limit", 10, 2);
    std::string recording = read("limit/game.orr");
    EXPECT_GT(recording.size(), 0u);
    EXPECT_LE(recording.size(), 64u);
}

// orbels --replay plays in a folder of its own under TMPDIR, removed at the
// end; a folder that cannot be made there, like a recording that cannot be
// read, is no fault of the recording (2), while a damaged recording is refused (3).
TEST_F(session, AReplayPlaysInAFolderOfItsOwnUnderTmpdir)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/rec' '" + directory + "/tmp' && cd '" + directory +
                       "/rec' && '" ORBELS_SIM_PATH "' --dir . --frames 30 --record ../game.orr > out.txt 2>&1"),
              0)
        << read("rec/out.txt");
    std::string damaged = read("game.orr");
    damaged[damaged.size() / 2] ^= 0x55;
    write("damaged.orr", damaged);
    const std::string tmp = directory + "/tmp";
    struct Case {
        const char *what;
        std::string tmpdir;
        const char *recording;
        int exitCode;
        std::string says;
    };
    const Case cases[] = {
        {"a recording that is not there", tmp, "missing.orr", 2, "does not exist"},
        {"a damaged recording", tmp, "damaged.orr", 3, "is refused"},
        {"a TMPDIR that is not there", directory + "/none", "game.orr", 2,
         "cannot make a folder for the replay in " + directory + "/none: No such file or directory"},
        {"a TMPDIR to play in", tmp, "game.orr", 0, ""},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "replay" + std::to_string(n++);
        startGame(name, "TMPDIR='" + c.tmpdir + "'", std::string("--replay ../") + c.recording);
        // While it plays, its folder is in TMPDIR.
        bool seen = false;
        auto end = Clock::now() + std::chrono::seconds(20);
        while (read(name + "/game.code").empty() && Clock::now() < end) {
            seen = seen || runShell("ls -d '" + tmp + "'/orbels-replay-* > /dev/null 2>&1") == 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_EQ(waitForExit(name, 1), c.exitCode) << read(name + "/game.out");
        EXPECT_NE(read(name + "/game.out").find(c.says), std::string::npos) << read(name + "/game.out");
        EXPECT_EQ(seen, c.exitCode == 0);
        EXPECT_EQ(runShell("test -z \"$(ls -A '" + tmp + "')\""), 0) << "the folder is removed";
    }
}

}  // namespace

#endif
