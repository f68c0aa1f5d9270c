// scripts/check-golden-replays over the real build and a fake one whose
// orbels-sim refuses every recording before its first pass: each golden game
// of the fake build is reported as departing with the runner's own message,
// and the real build is still checked after it.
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

}  // namespace
