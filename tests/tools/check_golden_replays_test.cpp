// scripts/check-golden-replays over the real build and a fake one whose
// orbels-sim refuses every recording before its first pass: each golden game
// of the fake build is reported as departing with the runner's own message,
// and the real build is still checked after it; and a check stopped half-way
// leaves no scratch folder.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "tests/support/scratch.h"

namespace {

const char *const GAMES[] = {"coop", "deathmatch", "menu", "pause", "ten-minutes"};

class CheckGoldenReplays : public ScratchTest
{
};

TEST_F(CheckGoldenReplays, ARefusedReplayDepartsAndTheOtherBuildsAreStillChecked)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/refusing'"), 0);
    const std::string fake = directory + "/refusing/orbels-sim";
    write("refusing/orbels-sim", "#!/bin/sh\necho 'orbels-sim: the recording is refused: of a later format' >&2\n"
                                 "exit 3\n");
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    const std::string sim = ORBELS_SIM_PATH;
    const std::string build = sim.substr(0, sim.rfind('/'));
    EXPECT_EQ(runShell("'" ORBELS_SOURCE_DIR "/scripts/check-golden-replays' '" + directory + "/refusing' '" + build +
                       "' > '" + directory + "/output.txt' 2>&1"),
              1);
    const std::string output = read("output.txt");
    for (const char *game : GAMES) {
        SCOPED_TRACE(game);
        EXPECT_NE(output.find(directory + "/refusing: " + game + " departs from tests/replays/" + game + ".hash"),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find(build + ": " + game + " replays to the same pictures"), std::string::npos) << output;
    }
    EXPECT_NE(output.find("orbels-sim: the recording is refused: of a later format"), std::string::npos) << output;
}

// A check stopped half-way (by kill, or Ctrl+C, which a shell started in the
// background ignores, so TERM stands in for it) leaves nothing in TMPDIR.
TEST_F(CheckGoldenReplays, AStopLeavesNoScratchFolder)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/stopping' '" + directory + "/tmp'"), 0);
    const std::string fake = directory + "/stopping/orbels-sim";
    write("stopping/orbels-sim", "#!/bin/sh\nkill -TERM $PPID\nexit 0\n");
    ASSERT_EQ(chmod(fake.c_str(), 0755), 0);
    EXPECT_EQ(runShell("TMPDIR='" + directory + "/tmp' '" ORBELS_SOURCE_DIR "/scripts/check-golden-replays' '" +
                       directory + "/stopping' > '" + directory + "/output.txt' 2>&1"),
              143)
        << read("output.txt");
    EXPECT_EQ(runShell("test -z \"$(ls -A '" + directory + "/tmp')\""), 0) << "a scratch folder is left in TMPDIR";
}

}  // namespace
