// scripts/update-replays on a scratch tree of its own: a run that fails, a
// replay that departs or ends with another exit code, a stop half-way and a
// copy into place cut short (a fake orbels-sim that acts them out) leave the
// golden files as they were; with the real orbels-sim it writes a game that
// replays to the hashes it wrote.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "tests/support/scratch.h"

namespace {

struct FailureCase {
    const char *name;
    // The fake's part when it records (RECORD: the --record file, HASHES: the
    // --hashes file) and when it replays (DUMP too: the --dump file).
    const char *whenRecording;
    const char *whenReplaying;
    int exitCode;
};

// A replay that departs at once, before its first pass.
const char DEPARTS[] = "exit 3";

const FailureCase failureCases[] = {
    {"the run dies before its first pass", "printf 'ORBELSRP half' > \"$RECORD\"; exit 134", DEPARTS, 1},
    {"the run dies after some passes", "printf 'ORBELSRP half' > \"$RECORD\"; printf '1 00\\n' > \"$HASHES\"; exit 134",
     DEPARTS, 1},
    {"the replay departs from the run",
     "printf 'ORBELSRP whole' > \"$RECORD\"; printf '1 00\\nend 00\\n' > \"$HASHES\"; exit 0", DEPARTS, 1},
    // The same pictures to the last, but the replay ends the game another way.
    {"the replay ends with another exit code",
     "printf 'ORBELSRP whole' > \"$RECORD\"; printf '1 00\\nend 00\\n' > \"$HASHES\"; exit 0",
     "printf '1 00\\nend 00\\n' > \"$HASHES\"; printf '{}\\n' > \"$DUMP\"; exit 1", 1},
    // What Ctrl+C does, sent as TERM: a shell started in the background ignores
    // INT, and a signal ignored on entry cannot be caught.
    {"the update is stopped half-way", "printf 'ORBELSRP half' > \"$RECORD\"; kill -TERM $PPID; exit 0", DEPARTS, 143},
};

const char GOLDEN_ORR[] = "the recording as it was";
const char GOLDEN_DUMP[] = "{\"frame\": 1}\n";
const char GOLDEN_HASH[] = "passes 1\nexit 0\nend 00\n";

class UpdateReplays : public ScratchTest
{
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        ASSERT_EQ(runShell("mkdir -p '" + directory + "/tree/scripts' '" + directory + "/tree/tests/replays' '" +
                           directory + "/tmp' '" + directory +
                           "/fake' && cp '" ORBELS_SOURCE_DIR "/scripts/update-replays' '" + directory +
                           "/tree/scripts/'"),
                  0);
        // The title screen, left alone: it draws every pass until the window closes.
        write("tree/tests/replays/tiny.script", "# no input\n");
        write("tree/tests/replays/tiny.args", "# options of the recording run\n--seed 3 --frames 60\n");
    }

    // Runs the copy of the script against the build folder `build`, with the
    // scratch folders in TMPDIR so that what it leaves there shows.
    int update(const std::string &options, const std::string &before = "")
    {
        return runShell("cd '" + directory + "' && " + before + "TMPDIR='" + directory +
                        "/tmp' sh tree/scripts/update-replays " + options + " > output.txt 2>&1");
    }

    // What the run left in TMPDIR and beside the game's own files.
    std::string leftovers()
    {
        runShell("cd '" + directory +
                 "' && { ls -A tmp; ls -A tree/tests/replays | "
                 "grep -vxE 'tiny\\.(orr|script|args|dump\\.json|hash)'; } > left.txt 2>&1");
        return read("left.txt");
    }
};

TEST_F(UpdateReplays, AFailureLeavesTheGoldenFilesAsTheyWere)
{
    for (const FailureCase &c : failureCases) {
        SCOPED_TRACE(c.name);
        write("tree/tests/replays/tiny.orr", GOLDEN_ORR);
        write("tree/tests/replays/tiny.dump.json", GOLDEN_DUMP);
        write("tree/tests/replays/tiny.hash", GOLDEN_HASH);
        std::string sim = directory + "/fake/orbels-sim";
        write("fake/orbels-sim", std::string("#!/bin/sh\n"
                                             "RECORD= HASHES= REPLAY= DUMP=\n"
                                             "while [ $# -gt 0 ]; do\n"
                                             "  case $1 in\n"
                                             "    --record) RECORD=$2; shift ;;\n"
                                             "    --hashes) HASHES=$2; shift ;;\n"
                                             "    --replay) REPLAY=$2; shift ;;\n"
                                             "    --dump) DUMP=${2#*:}; shift ;;\n"
                                             "  esac\n"
                                             "  shift\n"
                                             "done\n"
                                             "if [ -n \"$REPLAY\" ]; then\n") +
                                     c.whenReplaying + "\nfi\n" + c.whenRecording + "\n");
        ASSERT_EQ(chmod(sim.c_str(), 0755), 0);
        EXPECT_EQ(update("fake"), c.exitCode) << read("output.txt");
        EXPECT_EQ(read("tree/tests/replays/tiny.orr"), GOLDEN_ORR);
        EXPECT_EQ(read("tree/tests/replays/tiny.dump.json"), GOLDEN_DUMP);
        EXPECT_EQ(read("tree/tests/replays/tiny.hash"), GOLDEN_HASH);
        EXPECT_EQ(leftovers(), "") << "nothing of the run is left behind";
    }
}

// The game's files replay to the recorded run, but the copy that puts the
// recording beside the golden one is cut short (a full disk, here a size
// limit the fake itself runs without): the golden files stay, and no part of
// the copy is left among them.
TEST_F(UpdateReplays, ACopyIntoPlaceCutShortLeavesNoPartOfIt)
{
    write("tree/tests/replays/tiny.orr", GOLDEN_ORR);
    write("tree/tests/replays/tiny.dump.json", GOLDEN_DUMP);
    write("tree/tests/replays/tiny.hash", GOLDEN_HASH);
    const std::string sim = directory + "/fake/orbels-sim";
    write("fake/orbels-sim", "#!/bin/sh\n"
                             "ulimit -S -f unlimited\n"
                             "RECORD= HASHES= REPLAY= DUMP=\n"
                             "while [ $# -gt 0 ]; do\n"
                             "  case $1 in\n"
                             "    --record) RECORD=$2; shift ;;\n"
                             "    --hashes) HASHES=$2; shift ;;\n"
                             "    --replay) REPLAY=$2; shift ;;\n"
                             "    --dump) DUMP=${2#*:}; shift ;;\n"
                             "  esac\n"
                             "  shift\n"
                             "done\n"
                             "printf '1 00\\nend 00\\n' > \"$HASHES\"\n"
                             "if [ -n \"$REPLAY\" ]; then echo '{\"frame\": 1}' > \"$DUMP\"; exit 0; fi\n"
                             "head -c 200000 /dev/zero > \"$RECORD\"\n");
    ASSERT_EQ(chmod(sim.c_str(), 0755), 0);
    // 100 blocks of 512 bytes: the recording's copy stops half-way.
    EXPECT_NE(update("fake", "ulimit -S -f 100; "), 0) << read("output.txt");
    EXPECT_EQ(read("tree/tests/replays/tiny.orr"), GOLDEN_ORR);
    EXPECT_EQ(read("tree/tests/replays/tiny.dump.json"), GOLDEN_DUMP);
    EXPECT_EQ(read("tree/tests/replays/tiny.hash"), GOLDEN_HASH);
    EXPECT_EQ(leftovers(), "") << "nothing of the copy is left behind";
}

TEST_F(UpdateReplays, WritesAGameThatReplaysToItsHashes)
{
    write("tree/tests/replays/tiny.orr", GOLDEN_ORR);
    const std::string sim = ORBELS_SIM_PATH;
    const std::string build = sim.substr(0, sim.rfind('/'));
    ASSERT_EQ(update("'" + build + "'"), 0) << read("output.txt");
    EXPECT_EQ(leftovers(), "");
    const std::string hash = read("tree/tests/replays/tiny.hash");
    EXPECT_EQ(hash.rfind("passes 60\nexit 0\nend ", 0), 0u) << hash;
    EXPECT_NE(read("tree/tests/replays/tiny.dump.json").find("\"frame\": 60"), std::string::npos);

    // The recording it wrote ends in the picture its .hash names.
    ASSERT_EQ(runShell("cd '" + directory + "' && mkdir -p replay && '" + sim +
                       "' --dir replay --replay tree/tests/replays/tiny.orr --hashes replayed.txt 2> errors.txt"),
              0)
        << read("errors.txt");
    const std::string replayed = read("replayed.txt");
    const size_t at = hash.find("end ");
    const std::string end = hash.substr(at, hash.find('\n', at) + 1 - at);
    EXPECT_NE(replayed.find(end), std::string::npos) << end << " in\n" << replayed;

    // --hashes writes the .hash again from the recording as it is.
    write("tree/tests/replays/tiny.hash", "passes 60\nexit 0\nend 0000000000000000\n");
    ASSERT_EQ(update("--hashes '" + build + "'"), 0) << read("output.txt");
    EXPECT_EQ(read("tree/tests/replays/tiny.hash"), hash);
    EXPECT_EQ(leftovers(), "");
}

}  // namespace
