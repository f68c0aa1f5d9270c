// orbels-sim against hostile files: FIFOs, folders, devices and oversized files
// in the places of the game's own files and of the runner's inputs, scripts
// with NUL bytes and control characters, replays beside planted links, and the
// settings location table run as an unprivileged user. Every run has a timeout,
// so a hang fails fast instead of holding the suite.
#include <gtest/gtest.h>

#include "tests/support/scratch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char TIMEOUT[] = "timeout -k 5 30 ";
const int TIMED_OUT = 124;

// Byte 9 is soundOn, byte 10 startLevel: a Ctrl+S in the run flips the one,
// the other tells which file the run read.
std::string settingsWith(int startLevel, int soundOn)
{
    std::string bytes("\x06\x05\x01\x06\x07\x03\x01\x01\x02\x01\x00\x01\x01\x02", 14);
    bytes[9] = (char)soundOn;
    bytes[10] = (char)startLevel;
    return bytes;
}

const char CTRL_S_SCRIPT[] = "100 key down lctrl\n140 key down s\n180 key up s\n220 key up lctrl\n";

bool exists(const std::string &path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

class hostile : public ScratchTest
{
protected:
    struct Run {
        int exitCode;
        std::string output;
    };

    // orbels-sim with the arguments, from folder `where`, killed after 30 s.
    Run sim(const std::string &where, const std::string &arguments, const std::string &environment = "")
    {
        std::string folder = directory + "/" + where;
        Run run;
        run.exitCode = runShell("mkdir -p '" + folder + "' && cd '" + folder + "' && " + environment + " " + TIMEOUT +
                                "'" + ORBELS_SIM_PATH + "' " + arguments + " > '" + directory + "/output.txt' 2>&1");
        run.output = read("output.txt");
        return run;
    }
};

// The game's own files: anything but a regular file is no file, and the run
// goes on as it would without it.
TEST_F(hostile, SpecialFilesInTheGamesPlacesCountAsMissing)
{
    struct Kind {
        const char *what;
        const char *make;  // shell command with NAME for the path
    };
    const Kind kinds[] = {
        {"FIFO", "mkfifo NAME"},
        {"folder", "mkdir NAME"},
        {"device", "ln -s /dev/zero NAME"},
        {"link to a FIFO", "mkfifo NAME.fifo && ln -s NAME.fifo NAME"},
    };
    const char *const places[] = {"Orbels.cfg", "sounds/start.wav", "sounds/collide.wav"};
    // Enter starts a game, the spaces pass the story screen.
    write("start.txt", "1000 key down enter\n1100 key up enter\n3000 key down space\n3100 key up space\n"
                       "6000 key down space\n6100 key up space\n");
    int n = 0;
    for (const char *place : places) {
        for (const Kind &kind : kinds) {
            SCOPED_TRACE(std::string(kind.what) + " as " + place);
            std::string folder = "game" + std::to_string(n++);
            std::string target = directory + "/" + folder + "/" + place;
            std::string make = kind.make;
            for (size_t at; (at = make.find("NAME")) != std::string::npos;)
                make.replace(at, 4, "'" + target + "'");
            ASSERT_EQ(runShell("mkdir -p \"$(dirname '" + target + "')\" && " + make), 0);
            // Start a game so that the start sound is wanted too.
            Run run = sim(folder, "--dir . --input ../start.txt --frames 200 --dump 200:end.json");
            ASSERT_NE(run.exitCode, TIMED_OUT) << "hung";
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_NE(read(folder + "/end.json").find("\"appMode\": 3"), std::string::npos);
            struct stat info;
            ASSERT_EQ(lstat(target.c_str(), &info), 0);
            EXPECT_FALSE(S_ISREG(info.st_mode)) << "left as it was";
        }
    }
}

// Seven sound files of 100 MB each are not read into memory.
TEST_F(hostile, OversizedSoundsAreNeverRead)
{
    static const char *const NAMES[] = {"start", "end", "collide", "destroy1", "destroy2", "creator1", "creator2"};
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/big/sounds'"), 0);
    for (const char *name : NAMES)
        ASSERT_EQ(runShell("truncate -s 100M '" + directory + "/big/sounds/" + name + ".wav'"), 0);
    Run run = sim("big", "--dir . --frames 20");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    struct rusage usage;
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 300L * 1024) << "kilobytes at most of any run so far";
}

// The runner's inputs: a folder, FIFO or device named as the script or the
// recording is refused at once with exit 2 and a message saying what it is.
TEST_F(hostile, SpecialInputsAreRefusedWithTwo)
{
    struct Case {
        const char *make;
        const char *option;
    };
    const Case cases[] = {
        {"mkdir in", "--input in"},
        {"mkfifo in", "--input in"},
        {"true", "--input /dev/zero"},
        {"mkdir in", "--replay in"},
        {"mkfifo in", "--replay in"},
        {"true", "--replay /dev/zero"},
        {"true", "--input missing.txt"},
        {"mkfifo out.orr", "--record out.orr"},
        {"mkdir out.orr", "--record out.orr"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.make) + " / " + c.option);
        ASSERT_EQ(runShell("rm -rf '" + directory + "/run' && mkdir '" + directory + "/run' && cd '" + directory +
                           "/run' && " + c.make),
                  0);
        Run run = sim("run", std::string("--dir . ") + c.option);
        ASSERT_NE(run.exitCode, TIMED_OUT) << "hung";
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_TRUE(run.output.find("not a file") != std::string::npos ||
                    run.output.find("does not exist") != std::string::npos)
            << run.output;
        EXPECT_FALSE(exists(directory + "/run/Orbels.cfg")) << "refused before start-up";
    }
}

// A script is bytes: a NUL or an overlong line is an error on its own line,
// and a message never carries a raw control byte to the terminal.
TEST_F(hostile, ScriptBytesAreCheckedLineByLine)
{
    struct Case {
        const char *what;
        std::string script;
        const char *expected;  // in the message
    };
    const Case cases[] = {
        {"NUL hiding a close", std::string("\0", 1) + std::string(1022, 'x') + "1000 close\n", "script.txt:1: "},
        {"NUL after a key name", std::string("100 key down enter\0garbage\n", 27), "script.txt:1: a NUL"},
        {"NUL on line 3", std::string("# fine\n100 key down a\n200 key up a\0\n", 35), "script.txt:3: a NUL"},
        {"overlong line 2", "100 key down a\n" + std::string(600, ' ') + "200 key up a\n",
         "script.txt:2: line too long"},
        {"overlong last line", "100 key down a\n" + std::string(2000, '#'), "script.txt:2: line too long"},
        {"escape sequence", "\x1b[31mboom close\n", "'\\x1b[31mboom' is not a time"},
        {"escape sequence as the event", "100 \x1b[31mboom\n", "unknown event '\\x1b[31mboom'"},
        {"bell in a key name", "100 key down \a\x7f\n", "unknown key '\\x07\\x7f'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        write("script.txt", c.script);
        Run run = sim("run", "--dir . --input ../script.txt --frames 50");
        ASSERT_NE(run.exitCode, TIMED_OUT) << "hung";
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        for (char byte : run.output)
            EXPECT_FALSE((unsigned char)byte < 0x20 && byte != '\n') << "raw byte " << (int)byte;
    }
    // A file of NUL bytes only (what /dev/zero would give) ends at once too.
    write("script.txt", std::string(100000, '\0'));
    Run run = sim("run", "--dir . --input ../script.txt");
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("script.txt:1: line too long"), std::string::npos) << run.output;
    write("script.txt", std::string(10, '\0') + "\n");
    run = sim("run", "--dir . --input ../script.txt");
    EXPECT_NE(run.output.find("script.txt:1: a NUL"), std::string::npos) << run.output;
}

// A replay without --dir plays in a folder of its own: the current folder's
// settings, and whatever a link there points to, stay as they are.
TEST_F(hostile, ReplayTouchesNoSettingsItWasNotPointedAt)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/rec' '" + directory + "/here' '" + directory + "/tmp'"), 0);
    write("rec/Orbels.cfg", settingsWith(5, 1));
    write("rec/script.txt", CTRL_S_SCRIPT);
    Run record = sim("rec", "--dir . --input script.txt --frames 20 --record ../game.orr");
    ASSERT_EQ(record.exitCode, 0) << record.output;

    const std::string mine = settingsWith(33, 1);
    write("here/Orbels.cfg", mine);
    Run replay = sim("here", "--replay ../game.orr --dump 10:state.json", "TMPDIR='" + directory + "/tmp'");
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(read("here/Orbels.cfg"), mine);
    EXPECT_NE(read("here/state.json").find("\"startLevel\": 5"), std::string::npos) << "the recorded settings";
    EXPECT_EQ(runShell("test -z \"$(ls -A '" + directory + "/tmp')\""), 0) << "its own folder is removed";
    // A folder that cannot be made there is no fault of the recording.
    replay = sim("here", "--replay ../game.orr", "TMPDIR='" + directory + "/none'");
    EXPECT_EQ(replay.exitCode, 2) << replay.output;
    EXPECT_NE(replay.output.find("cannot make a folder for the replay in " + directory + "/none"), std::string::npos)
        << replay.output;

    // With --dir, the recorded file replaces a link there, never its target.
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/linked'"), 0);
    write("victim", "someone else's file\n");
    ASSERT_EQ(symlink((directory + "/victim").c_str(), (directory + "/linked/Orbels.cfg").c_str()), 0);
    replay = sim("linked", "--dir . --replay ../game.orr");
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(read("victim"), "someone else's file\n");
    struct stat info;
    ASSERT_EQ(lstat((directory + "/linked/Orbels.cfg").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

// Where the settings are read from and saved to, on real trees, run as an
// unprivileged user so that write protection means what it means to a player.
TEST_F(hostile, SettingsLocationTable)
{
    // The runner is copied into the scratch tree so that nobody can run it
    // whatever the permissions of the build folder.
    ASSERT_EQ(runShell("cp '" ORBELS_SIM_PATH "' '" + directory + "/orbels-sim' && chmod 755 '" + directory + "' '" +
                       directory + "/orbels-sim'"),
              0);
    const std::string asUser = geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";

    struct Case {
        const char *what;
        const char *setUp;        // shell commands run in the case's folder before the runs
        const char *lockDown;     // chmods after the files are in place
        const char *environment;  // HOME and XDG_CONFIG_HOME, relative to the case's folder
        const char *cwd;
        const char *options;
        int runs;
        // Expected files afterwards ("-" for absent), relative to the case's folder.
        const char *files[3];
        std::string contents[3];
    };
    const std::string cwdOld = settingsWith(11, 1), cfgOld = settingsWith(22, 1);
    const Case cases[] = {
        {"a writable file in the current folder is read and updated in place",
         "mkdir -p cwd xdg/orbels && cp ../cwd.cfg cwd/Orbels.cfg && cp ../cfg.cfg xdg/orbels/Orbels.cfg",
         "",
         "HOME=$PWD/home XDG_CONFIG_HOME=$PWD/xdg",
         "cwd",
         "",
         1,
         {"cwd/Orbels.cfg", "xdg/orbels/Orbels.cfg", nullptr},
         {settingsWith(11, 0), cfgOld}},
        {"no file here: the configuration folder's is read and written",
         "mkdir -p cwd xdg/orbels && cp ../cfg.cfg xdg/orbels/Orbels.cfg",
         "",
         "HOME=$PWD/home XDG_CONFIG_HOME=$PWD/xdg",
         "cwd",
         "",
         1,
         {"cwd/Orbels.cfg", "xdg/orbels/Orbels.cfg", nullptr},
         {"-", settingsWith(22, 0)}},
        {"no file anywhere: the configuration folder is made",
         "mkdir -p cwd",
         "",
         "HOME=$PWD/home XDG_CONFIG_HOME=$PWD/xdg",
         "cwd",
         "",
         1,
         {"cwd/Orbels.cfg", "xdg/orbels/Orbels.cfg", nullptr},
         {"-", settingsWith(0, 0)}},
        {"started from the home folder with no XDG_CONFIG_HOME: ~/.config/orbels, never ~",
         "mkdir -p home",
         "",
         "HOME=$PWD/home",
         "home",
         "",
         1,
         {"home/Orbels.cfg", "home/.config/orbels/Orbels.cfg", nullptr},
         {"-", settingsWith(0, 0)}},
        {"a write-protected file is left as it is; the save and the next start use the folder",
         "mkdir -p cwd && cp ../cwd.cfg cwd/Orbels.cfg",
         "chmod 444 cwd/Orbels.cfg",
         "HOME=$PWD/home XDG_CONFIG_HOME=$PWD/xdg",
         "cwd",
         "",
         2,
         {"cwd/Orbels.cfg", "xdg/orbels/Orbels.cfg", nullptr},
         {cwdOld, settingsWith(11, 1)}},
        {"a read-only current folder: its file is read and left as it is",
         "mkdir -p cwd && cp ../cwd.cfg cwd/Orbels.cfg",
         "chmod 555 cwd",
         "HOME=$PWD/home XDG_CONFIG_HOME=$PWD/xdg",
         "cwd",
         "",
         1,
         {"cwd/Orbels.cfg", "xdg/orbels/Orbels.cfg", nullptr},
         {cwdOld, settingsWith(11, 0)}},
        {"a read-only current folder without a file",
         "mkdir -p cwd",
         "chmod 555 cwd",
         "HOME=$PWD/home XDG_CONFIG_HOME=$PWD/xdg",
         "cwd",
         "",
         1,
         {"cwd/Orbels.cfg", "xdg/orbels/Orbels.cfg", nullptr},
         {"-", settingsWith(0, 0)}},
        {"an unwritable configuration folder: nothing is written, not even here",
         "mkdir -p cwd locked",
         "chmod 555 locked",
         "HOME=$PWD/home XDG_CONFIG_HOME=$PWD/locked",
         "cwd",
         "",
         1,
         {"cwd/Orbels.cfg", "locked/orbels", nullptr},
         {"-", "-"}},
        {"a linked file is saved to its target, the link stays",
         "mkdir -p cwd shared && cp ../cwd.cfg shared/Orbels.cfg && ln -s ../shared/Orbels.cfg cwd/Orbels.cfg",
         "",
         "HOME=$PWD/home XDG_CONFIG_HOME=$PWD/xdg",
         "cwd",
         "",
         1,
         {"shared/Orbels.cfg", "xdg/orbels/Orbels.cfg", nullptr},
         {settingsWith(11, 0), "-"}},
        // A link here may have come with an archive or a repository and lead
        // to any of the player's files: only one to a file of settings counts.
        {"a link here to the player's notes: the notes stay, the settings go to the configuration folder",
         "mkdir -p cwd home && echo 'my precious notes' > home/notes.txt && ln -s ../home/notes.txt cwd/Orbels.cfg",
         "",
         "HOME=$PWD/home XDG_CONFIG_HOME=$PWD/xdg",
         "cwd",
         "",
         2,
         {"home/notes.txt", "xdg/orbels/Orbels.cfg", nullptr},
         {"my precious notes\n", settingsWith(0, 1)}},
        {"no configuration folder at all: a link here to the notes is neither read nor written",
         "mkdir -p cwd home && echo 'my precious notes' > home/notes.txt && ln -s ../home/notes.txt cwd/Orbels.cfg",
         "",
         "",
         "cwd",
         "",
         1,
         {"home/notes.txt", nullptr, nullptr},
         {"my precious notes\n"}},
        {"--dir is the only place",
         "mkdir -p cwd game xdg/orbels && cp ../cfg.cfg xdg/orbels/Orbels.cfg",
         "",
         "HOME=$PWD/home XDG_CONFIG_HOME=$PWD/xdg",
         "cwd",
         "--dir ../game",
         1,
         {"game/Orbels.cfg", "xdg/orbels/Orbels.cfg", "cwd/Orbels.cfg"},
         {settingsWith(0, 0), cfgOld, "-"}},
    };
    writeFile(directory + "/cwd.cfg", cwdOld);
    writeFile(directory + "/cfg.cfg", cfgOld);
    writeFile(directory + "/ctrl-s.txt", CTRL_S_SCRIPT);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string root = directory + "/case" + std::to_string(n++);
        ASSERT_EQ(runShell("mkdir -p '" + root + "' && cd '" + root + "' && " + c.setUp + " && chown -R " +
                           (asUser.empty() ? "$(id -u)" : "nobody:nogroup") + " . && " +
                           (c.lockDown[0] ? c.lockDown : "true")),
                  0);
        for (int i = 0; i < c.runs; i++) {
            std::string command = "cd '" + root + "' && env -i PATH=\"$PATH\" " + c.environment + " " + asUser +
                                  TIMEOUT + " sh -c 'cd " + c.cwd + " && ../../orbels-sim " + c.options +
                                  " --input ../../ctrl-s.txt --frames 20' > '" + root + ".out' 2>&1";
            int code = runShell(command);
            ASSERT_EQ(code, 0) << readFile(root + ".out");
        }
        for (int f = 0; f < 3 && c.files[f]; f++) {
            std::string file = root + "/" + c.files[f];
            if (c.contents[f] == "-")
                EXPECT_FALSE(exists(file)) << c.files[f];
            else
                EXPECT_EQ(readFile(file), c.contents[f]) << c.files[f];
        }
        runShell("chmod -R u+w '" + root + "'");
    }
}

}  // namespace
