// End-to-end runs of the built orbels-sim in fresh directories: exit code,
// the settings file it leaves, identical dumps and pictures for identical
// runs, script errors, the run limits and outputs that cannot be written.
#include <gtest/gtest.h>

#include "tests/support/scratch.h"
#include "services/game_state.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

struct SimRun {
    int exitCode;
    std::string output;  // stdout and stderr together
};

class sim : public ScratchTest
{
protected:
    // Runs orbels-sim with the arguments inside `where` (a folder of the scratch directory).
    SimRun runSim(const std::string &arguments, const std::string &where = "")
    {
        std::string folder = directory + (where.empty() ? "" : "/" + where);
        SimRun run;
        run.exitCode = runShell("mkdir -p '" + folder + "' && cd '" + folder + "' && '" + ORBELS_SIM_PATH +
                                "' --dir . " + arguments + " > '" + directory + "/output.txt' 2>&1");
        run.output = read("output.txt");
        return run;
    }

    // As runSim, on a disk that takes no byte more: a file size limit of 0.
    // The program itself must turn the signal that limit sends into a failed
    // write, as a full disk's; left to its default, the signal ends the run
    // (-1 here). The output comes through a pipe, which the limit leaves alone.
    SimRun runSimOnFullDisk(const std::string &arguments, const std::string &where)
    {
        std::string folder = directory + "/" + where;
        std::string command = "mkdir -p '" + folder + "' && cd '" + folder + "' && ulimit -f 0 && exec '" +
                              ORBELS_SIM_PATH + "' --dir . " + arguments + " 2>&1";
        SimRun run = {-1, ""};
        FILE *pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return run;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.output.append(buffer, n);
        int status = pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
};

size_t countOf(const std::string &text, const std::string &part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

TEST_F(sim, HundredFramesInAnEmptyDirectory)
{
    SimRun run = runSim("--frames 100 --dump 100:state.json", "empty");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string settings = read("empty/Orbels.cfg");
    ASSERT_EQ(settings.size(), 14u);
    EXPECT_EQ(settings[0], 6);
    std::string dump = read("empty/state.json");
    EXPECT_NE(dump.find("\"frame\": 100,"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"appMode\": 1,"), std::string::npos);
    const char *const keys[] = {
        "virtualTime",    "level",          "maxLevel",       "paused",           "helpMode",
        "iconified",      "settings",       "playerCount",    "spareByte",        "objectCount",
        "objects",        "counters",       "lunaticCount",   "difficultyParams", "shipMass",
        "spawnHoldOff",   "endCountdown",   "endAction",      "spitEnabled",      "spitOdds",
        "specialsActive", "particlesAlive", "playerControls", "menuSelected",     "menuItemCount",
        "entries",        "lastVoice",      "busy",
    };
    for (const char *key : keys)
        EXPECT_NE(dump.find(std::string("\"") + key + "\":"), std::string::npos) << key;
}

// The settings are found and written in --dir, and the dump path keeps
// meaning the directory it was given in.
TEST_F(sim, DirOptionMovesTheSettingsNotTheOutputs)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/game'"), 0);
    write("game/Orbels.cfg", std::string("\x06\x05\x01\x06\x07\x03\x03\x01\x02\x01\x2a\x01\x63\x02", 14));
    SimRun run = runSim("--frames 5 --dir ../game --dump 5:here.json", "caller");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string dump = read("caller/here.json");
    EXPECT_NE(dump.find("\"playerCount\": 3"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"startLevel\": 42"), std::string::npos) << dump;
    EXPECT_EQ((unsigned char)read("game/Orbels.cfg")[12], 0x63);
}

TEST_F(sim, SameRunTwiceGivesIdenticalDumpsAndPictures)
{
    write("input.txt", "# a little input\n500 key down space\n540 key up space\n800 mouse 100 200\n");
    const char *args = "--seed 7 --input ../input.txt --frames 60 --dump 30:a.json --dump 60:b.json "
                       "--shot 60:c.png --shot-at 1000:d.png";
    SimRun first = runSim(args, "one");
    SimRun second = runSim(args, "two");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const char *const files[] = {"a.json", "b.json", "c.png", "d.png", "Orbels.cfg"};
    for (const char *file : files) {
        SCOPED_TRACE(file);
        std::string a = read(std::string("one/") + file);
        ASSERT_FALSE(a.empty());
        EXPECT_EQ(a, read(std::string("two/") + file));
    }
    std::string png = read("one/c.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // IHDR: width and height, big-endian, at bytes 16 and 20.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x02\0", 8)) << "640 by 512";
}

TEST_F(sim, BadScriptLineStopsBeforeStartUp)
{
    write("bad.txt", "100 key down space\n200 key down spacebar\n");
    SimRun run = runSim("--input ../bad.txt", "run");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("bad.txt:2:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("spacebar"), std::string::npos) << run.output;
    EXPECT_TRUE(read("run/Orbels.cfg").empty()) << "the program never started";
}

TEST_F(sim, BadOptionsExitWithTwo)
{
    const char *const bad[] = {"--frames",        "--frames ten",  "--shot 5",         "--shot 0:a.png",
                               "--dump x:a.json", "--seed 1.5",    "--nonsense",       "--dir /nonexistent/dir",
                               "--key-name 17",   "--key-name =z", "--key-name 512=z", "--key-name 17=",
                               "--key-name x=z"};
    for (const char *args : bad) {
        SCOPED_TRACE(args);
        SimRun run = runSim(args, "run");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("orbels-sim:"), std::string::npos) << run.output;
    }
    // A capture without its file shows the form of that same option.
    const struct {
        const char *args, *example;
    } captures[] = {
        {"--shot 5", "e.g. --shot 100:"},
        {"--shot-at 5", "e.g. --shot-at 5000:"},
        {"--dump 5", "e.g. --dump 100:"},
    };
    for (const auto &c : captures) {
        SCOPED_TRACE(c.args);
        SimRun run = runSim(c.args, "run");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.example), std::string::npos) << run.output;
    }
    SimRun help = runSim("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--shot-at"), std::string::npos);
    EXPECT_NE(help.output.find("--version"), std::string::npos);
    SimRun version = runSim("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "orbels-sim " ORBELS_VERSION "\n");
}

// A replay's input, seed, key labels and end are the recording's: asked for
// beside it, each is refused rather than left unused without a word.
TEST_F(sim, AReplayRefusesWhatItTakesFromTheRecording)
{
    ASSERT_EQ(runSim("--frames 20 --record ../game.orr", "record").exitCode, 0);
    write("script.txt", "100 key down enter\n");
    const char *const refused[] = {"--input ../script.txt", "--seed 1",   "--seed 7",
                                   "--frames 10",           "--until 10", "--key-name 17=z",
                                   "--record ../other.orr"};
    for (const char *option : refused) {
        SCOPED_TRACE(option);
        SimRun run = runSim(std::string("--replay ../game.orr ") + option, "replay");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("do not go with it"), std::string::npos) << run.output;
    }
    EXPECT_EQ(runSim("--replay ../game.orr", "replay").exitCode, 0);
}

// --until closes the window at that virtual time, before --frames would.
TEST_F(sim, UntilStopsTheRun)
{
    SimRun run = runSim("--until 2000 --frames 1000 --dump 40:early.json --dump 900:late.json", "run");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(read("run/early.json").empty());
    EXPECT_TRUE(read("run/late.json").empty());
    EXPECT_NE(run.output.find("late.json was not written"), std::string::npos) << run.output;
    EXPECT_EQ(read("run/Orbels.cfg").size(), 14u);
}

// How each way of ending reaches the exit: a scripted close, Esc in the
// menu, and a pause with nothing more in the script (the blocked wait gets
// its close at once instead of waiting for the ten-minute limit).
TEST_F(sim, EveryRunEnds)
{
    struct Case {
        const char *script;
        int fewestPasses;
        int mostPasses;
        unsigned latestEnd;  // virtual ms
    };
    const Case cases[] = {
        {"", 30, 30, 1300},
        {"500 close\n", 10, 14, 600},
        {"400 key down esc\n", 8, 12, 500},
        {"1000 key down p\n1040 key up p\n", 23, 27, 1100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        write("case.txt", c.script);
        SimRun run = runSim("--input ../case.txt --frames 30 --bench", "run");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        int passes = -1;
        unsigned end = 0;
        const char *report = std::strstr(run.output.c_str(), "orbels-sim: ");
        ASSERT_NE(report, nullptr) << run.output;
        ASSERT_EQ(std::sscanf(report, "orbels-sim: %d frames", &passes), 1) << run.output;
        const char *virtualPart = std::strstr(report, "s of real time");
        ASSERT_NE(virtualPart, nullptr);
        ASSERT_EQ(std::sscanf(std::strchr(virtualPart, '(') + 1, "%u ms", &end), 1) << run.output;
        EXPECT_GE(passes, c.fewestPasses);
        EXPECT_LE(passes, c.mostPasses);
        EXPECT_LE(end, c.latestEnd);
        EXPECT_EQ(read("run/Orbels.cfg").size(), 14u);
    }
}

TEST_F(sim, BenchReportsTheFrameRate)
{
    SimRun run = runSim("--frames 50 --bench", "run");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("frames per second"), std::string::npos) << run.output;
}

// Two passes are a sliver of a run that also makes the sprites, backgrounds
// and sounds: the time of a pass leaves that start-up out, and a run of one
// pass has no pass to time without it.
TEST_F(sim, BenchTimesAPassWithoutTheStartUp)
{
    SimRun two = runSim("--frames 2 --bench", "run");
    ASSERT_EQ(two.exitCode, 0) << two.output;
    int passes = 0;
    double seconds = 0, passMicroseconds = 0;
    const char *report = std::strstr(two.output.c_str(), "orbels-sim: ");
    ASSERT_NE(report, nullptr) << two.output;
    ASSERT_EQ(std::sscanf(report, "orbels-sim: %d frames in %lf s", &passes, &seconds), 2) << two.output;
    const char *perPass = std::strstr(two.output.c_str(), " us a pass");
    ASSERT_NE(perPass, nullptr) << two.output;
    while (perPass > two.output.c_str() && perPass[-1] != ' ')
        perPass--;
    ASSERT_EQ(std::sscanf(perPass, "%lf", &passMicroseconds), 1) << two.output;
    EXPECT_EQ(passes, 2);
    EXPECT_LT(passMicroseconds * 1e-6 * passes, seconds / 2) << two.output;

    SimRun one = runSim("--frames 1 --bench", "run");
    ASSERT_EQ(one.exitCode, 0) << one.output;
    EXPECT_NE(one.output.find("frames per second"), std::string::npos) << one.output;
    EXPECT_EQ(one.output.find("us a pass"), std::string::npos) << one.output;
}

// A run stopped before it starts (a script, a folder or a recording that
// fails) writes no hashes, and leaves those of an earlier run as they were.
TEST_F(sim, ARunThatCannotStartKeepsTheEarlierHashes)
{
    struct Case {
        const char *arguments;
        int exitCode;
    };
    const Case cases[] = {
        {"--input ../missing.txt", 2},  {"--input ../bad.txt", 2},      {"--dir ../missing", 2},
        {"--replay ../missing.orr", 2}, {"--replay ../damaged.orr", 3}, {"--record ../folder", 2},
    };
    write("bad.txt", "100 key sideways 30\n");
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/folder'"), 0);
    write("damaged.orr", "ORBELSRP but no more");
    const std::string EARLIER = "1 0123456789abcdef\nend 0123456789abcdef\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        write("kept.txt", EARLIER);
        SimRun run = runSim(std::string(c.arguments) + " --hashes ../kept.txt", "run");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_EQ(read("kept.txt"), EARLIER);
    }
    // Nor is a hashes file made for a run that cannot start.
    EXPECT_EQ(runSim("--record ../folder --hashes ../new.txt", "run").exitCode, 2);
    EXPECT_NE(runShell("test -e '" + directory + "/new.txt'"), 0) << "a hashes file was left behind";
}

// The other way round: hashes that cannot be written stop a run that
// records before its recording is made, and an earlier one at that path is
// left whole; with hashes that can be, both are written afresh.
TEST_F(sim, HashesThatCannotBeWrittenKeepTheEarlierRecording)
{
    ASSERT_EQ(runSim("--frames 20 --record ../game.orr", "run").exitCode, 0);
    const std::string earlier = read("game.orr");
    ASSERT_FALSE(earlier.empty());
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/folder'"), 0);
    for (const char *hashes : {"../missing/hashes.txt", "../folder"}) {
        SCOPED_TRACE(hashes);
        SimRun run = runSim(std::string("--frames 30 --record ../game.orr --hashes ") + hashes, "run");
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("cannot write"), std::string::npos) << run.output;
        EXPECT_EQ(read("game.orr"), earlier);
    }
    write("hashes.txt", std::string(4096, 'x') + "\n");
    ASSERT_EQ(runSim("--frames 30 --record ../game.orr --hashes ../hashes.txt", "run").exitCode, 0);
    EXPECT_NE(read("game.orr"), earlier);
    EXPECT_EQ(read("hashes.txt").find('x'), std::string::npos) << "the earlier hashes were not emptied";
    EXPECT_EQ(countOf(read("hashes.txt"), "\n"), 31u);
}

// Two options naming one file, however the path is written, stop the run
// before anything is written: the file keeps what it held, and one made for
// the run alone is not left behind. A script is the file it was when read,
// whatever folder --dir enters afterwards.
TEST_F(sim, OptionsNamingTheSameFileAreRefused)
{
    struct Case {
        const char *arguments;
        const char *file;  // what must come out untouched, or not be there
        int exitCode;
    };
    const Case cases[] = {
        {"--replay ../game.orr --hashes ../game.orr", "game.orr", 2},
        {"--replay ../game.orr --hashes ../link.orr", "game.orr", 2},
        {"--frames 30 --record ../game.orr --hashes ../run/../game.orr", "game.orr", 2},
        {"--frames 30 --record ../new.orr --hashes ../new.orr", "new.orr", 2},
        {"--frames 30 --input ../script.txt --hashes ../script.txt", "script.txt", 2},
        {"--frames 30 --input ../script.txt --record ../link.txt", "script.txt", 2},
        {"--frames 30 --input script.txt --dir ../elsewhere --hashes ../elsewhere/script.txt", "run/script.txt", 0},
        // The outputs written later are files of the run as well.
        {"--replay ../game.orr --dump 10:../game.orr", "game.orr", 2},
        {"--replay ../game.orr --shot 10:../link.orr", "game.orr", 2},
        {"--replay ../game.orr --check-changes ../game.orr", "game.orr", 2},
        {"--frames 30 --input ../script.txt --shot-at 100:../script.txt", "script.txt", 2},
        {"--frames 30 --record ../game.orr --dump 5:../game.orr", "game.orr", 2},
        {"--frames 30 --record ../fresh.orr --shot 5:../run/../fresh.orr", "fresh.orr", 2},
        {"--frames 30 --hashes ../hashes.txt --check-changes ../hashes.txt", "hashes.txt", 2},
        // A replay makes its hashes only once the recording is read.
        {"--replay ../game.orr --hashes ../fresh.txt --dump 10:../fresh.txt", "fresh.txt", 2},
        {"--replay ../game.orr --hashes ../fresh.txt --check-changes ../run/../fresh.txt", "fresh.txt", 2},
        // Two shots on one path, there from an earlier run: the later shot is kept.
        {"--frames 30 --input ../script.txt --shot 5:../shot.png --shot 10:../shot.png", "script.txt", 0},
    };
    ASSERT_EQ(runSim("--frames 20 --record ../game.orr", "run").exitCode, 0);
    ASSERT_EQ(
        runShell("cd '" + directory + "' && ln -s game.orr link.orr && ln -s script.txt link.txt && mkdir elsewhere"),
        0);
    write("script.txt", "100 key down space\n");
    write("run/script.txt", "100 key down space\n");
    write("hashes.txt", "1 0000000000000000\n");
    write("shot.png", "an earlier shot");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string before = read(c.file);
        SimRun run = runSim(c.arguments, "run");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_EQ(run.output.find("name the same file") != std::string::npos, c.exitCode == 2) << run.output;
        EXPECT_EQ(read(c.file), before);
        if (before.empty()) {
            EXPECT_NE(runShell("test -e '" + directory + "/" + c.file + "'"), 0) << "left behind";
        }
    }
}

// What a run prints is an output too: into a full device, or into a
// standard output the run was started without, the help, the version and the
// --bench figures end the run with 2 and a line saying so. A run that prints
// nothing loses nothing to a closed output.
TEST_F(sim, AStandardOutputThatCannotBeWrittenEndsTheRunWithTwo)
{
    for (const char *output : {"> /dev/full", ">&-"}) {
        for (const char *arguments : {"--help", "--version", "--frames 5 --bench"}) {
            SCOPED_TRACE(std::string(arguments) + " " + output);
            int code = runShell("cd '" + directory + "' && '" + ORBELS_SIM_PATH + "' --dir . " + arguments + " " +
                                output + " 2> errors.txt");
            EXPECT_EQ(code, 2) << read("errors.txt");
            EXPECT_EQ(countOf(read("errors.txt"), "cannot write the standard output"), 1u) << read("errors.txt");
        }
    }
    int code = runShell("cd '" + directory + "' && '" + ORBELS_SIM_PATH + "' --dir . --frames 5 >&- 2> errors.txt");
    EXPECT_EQ(code, 0) << read("errors.txt");
    EXPECT_EQ(read("errors.txt"), "");
}

// Every output asked for that cannot be written (a full device, a full disk)
// is named once and ends a run that went well with 2; the outputs that could
// be written are whole, and the game's own settings save is no output asked for.
TEST_F(sim, AnOutputThatCannotBeWrittenEndsTheRunWithTwo)
{
    struct Case {
        const char *arguments;
        bool fullDisk;
        const char *named;  // in the one line about it; nullptr: the run exits 0
    };
    const Case cases[] = {
        {"--hashes /dev/full", false, "cannot write /dev/full"},
        {"--check-changes /dev/full", false, "cannot write /dev/full"},
        {"--shot 5:/dev/full", false, "cannot write /dev/full"},
        {"--shot-at 100:/dev/full", false, "cannot write /dev/full"},
        {"--dump 5:/dev/full", false, "cannot write /dev/full"},
        {"--hashes ../good.txt --dump 5:/dev/full", false, "cannot write /dev/full"},
        {"--hashes hashes.txt", true, "hashes.txt: File too large"},
        {"--check-changes changes.txt", true, "changes.txt: File too large"},
        {"--record run.orr", true, "run.orr could not be written"},
        {"", true, nullptr},
        {"--hashes ../good.txt --check-changes ../changes.txt --shot 5:../a.png --shot-at 100:../b.png "
         "--dump 5:../c.json --record ../d.orr",
         false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments);
        ASSERT_EQ(runShell("rm -rf '" + directory + "/run' '" + directory + "/good.txt'"), 0);
        std::string arguments = std::string("--frames 30 ") + c.arguments;
        SimRun run = c.fullDisk ? runSimOnFullDisk(arguments, "run") : runSim(arguments, "run");
        if (c.named == nullptr) {
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_EQ(run.output.find("cannot write"), std::string::npos) << run.output;
            continue;
        }
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_EQ(countOf(run.output, c.named), 1u) << run.output;
        if (std::strstr(c.arguments, "good.txt") != nullptr) {
            std::string hashes = read("good.txt");
            EXPECT_EQ(countOf(hashes, "\n"), 31u) << hashes;
            EXPECT_EQ(hashes.size() > 21 ? hashes.compare(hashes.size() - 21, 4, "end ") : -1, 0) << hashes;
        }
    }
    for (const char *written : {"good.txt", "changes.txt", "a.png", "b.png", "c.json", "d.orr"})
        EXPECT_FALSE(read(written).empty()) << written;
}

// An output named by a FIFO that nobody reads: the run is not held up waiting
// for a reader (each run is bounded, so a hang fails), the output is named
// once and the run ends with 2. With a reader on the FIFO the output goes
// through it whole.
TEST_F(sim, AFifoNobodyReadsHoldsNoOutputUp)
{
    const std::string run = directory + "/run";
    auto runOn = [&](const std::string &option) {
        SimRun result;
        result.exitCode = runShell("cd '" + run + "' && timeout -k 5 20 '" + ORBELS_SIM_PATH +
                                   "' --dir . --frames 30 " + option + " > '" + directory + "/output.txt' 2>&1");
        result.output = read("output.txt");
        return result;
    };
    const std::string fresh = "rm -rf '" + run + "' && mkdir '" + run + "' && mkfifo '" + run + "/fifo'";
    const char *const options[] = {"--hashes fifo", "--check-changes fifo", "--shot 5:fifo", "--shot-at 100:fifo",
                                   "--dump 5:fifo"};
    for (const char *option : options) {
        SCOPED_TRACE(option);
        ASSERT_EQ(runShell(fresh), 0);
        SimRun result = runOn(option);
        EXPECT_EQ(result.exitCode, 2) << result.output;
        EXPECT_EQ(countOf(result.output, "cannot write " + run + "/fifo"), 1u) << result.output;
    }
    // The reader is there before the run starts: its open does not wait for
    // a writer, and it reads until the writer that came has gone.
    ASSERT_EQ(runShell(fresh), 0);
    ASSERT_EQ(runShell("timeout 60 python3 -c '\n"
                       "import os, select, sys, time\n"
                       "fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NONBLOCK)\n"
                       "open(sys.argv[2] + \".ready\", \"w\").close()\n"
                       "got = b\"\"\n"
                       "while True:\n"
                       "    select.select([fd], [], [], 1)\n"
                       "    part = os.read(fd, 65536)\n"
                       "    if not part and got: break\n"
                       "    if not part: time.sleep(0.01)\n"
                       "    got += part\n"
                       "open(sys.argv[2], \"wb\").write(got)\n"
                       "' '" +
                       run + "/fifo' '" + directory + "/read.txt' > /dev/null 2>&1 &"),
              0);
    for (int i = 0; i < 250 && access((directory + "/read.txt.ready").c_str(), F_OK) != 0; i++)
        usleep(20000);
    SimRun result = runOn("--hashes fifo");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    for (int i = 0; i < 100 && countOf(read("read.txt"), "\n") < 31u; i++)
        usleep(20000);
    EXPECT_EQ(countOf(read("read.txt"), "\n"), 31u) << read("read.txt");
}

// Started with standard streams closed, the run's own messages (a shot that
// cannot be written) must not land in the recording, which would take the
// number of the closed stream: the recording still replays.
TEST_F(sim, ClosedStandardStreamsLeaveTheRecordingWhole)
{
    const struct {
        const char *closed;
        const char *more;
    } cases[] = {
        {"2>&-", ""},
        // The list of hashes takes the input's number, the recording the error's.
        {"0<&- 2>&-", " --hashes hashes.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.closed);
        const std::string run = directory + "/run";
        ASSERT_EQ(runShell("rm -rf '" + run + "' && mkdir '" + run + "'"), 0);
        int code =
            runShell("cd '" + run + "' && '" + ORBELS_SIM_PATH +
                     "' --dir . --frames 30 --shot 5:missing/shot.png --record game.orr" + c.more + " " + c.closed);
        EXPECT_EQ(code, 2) << "the shot could not be written";
        SimRun replay = runSim("--replay " + run + "/game.orr", "replayed");
        EXPECT_EQ(replay.exitCode, 0) << replay.output;
    }
}

// A pad plugged in while the controls page shows, steering player 3 in a game
// and pulled out in the middle of a push: the recording replays to the same
// picture at every pass, and the page said the pad was missing, then named it.
TEST_F(sim, APadPluggedInAndPulledOutReplaysExactly)
{
    write("hot.txt", "# 3 PLAYERS, the controls page, a pad plugged in while it shows\n"
                     "1000 key down down\n"
                     "1050 key up down\n"
                     "1400 key down right\n"
                     "1450 key up right\n"
                     "1550 key down right\n"
                     "1600 key up right\n"
                     "1950 key down down\n"
                     "2000 key up down\n"
                     "2100 key down down\n"
                     "2150 key up down\n"
                     "2500 key down enter\n"
                     "2550 key up enter\n"
                     "3000 joy 0 connect Test Pad 2000\n"
                     "# back to the main page and into a game (death match, no story)\n"
                     "3500 key down up\n"
                     "3550 key up up\n"
                     "3650 key down up\n"
                     "3700 key up up\n"
                     "3800 key down up\n"
                     "3850 key up up\n"
                     "4200 key down enter\n"
                     "4250 key up enter\n"
                     "4600 key down enter\n"
                     "4650 key up enter\n"
                     "# player 3 pushes right with the pad, then the pad is pulled out mid-push\n"
                     "7000 joy 0 65535 32768 1\n"
                     "8000 joy 0 0 0 0\n"
                     "9000 joy 0 disconnect\n"
                     "12000 close\n");
    SimRun recorded = runSim("--seed 3 --input ../hot.txt --frames 400 --record ../hot.orr --hashes ../a.txt "
                             "--dump 70:menu.json --dump 82:plugged.json",
                             "record");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    SimRun replayed = runSim("--replay ../hot.orr --hashes ../b.txt", "replay");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
    std::string first = read("a.txt");
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 200);
    EXPECT_EQ(first, read("b.txt"));
    EXPECT_NE(read("record/menu.json").find("PLAYER 3: JOYSTICK 1 (NOT CONNECTED)"), std::string::npos)
        << read("record/menu.json");
    EXPECT_NE(read("record/plugged.json").find("PLAYER 3: JOYSTICK 1 (TEST PAD 2000)"), std::string::npos)
        << read("record/plugged.json");
}

}  // namespace
