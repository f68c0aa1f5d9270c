// scripts/run-fuzzers over a fake fuzz build: every target is run, a target
// that fails fails the whole run (and says which), and a build without a
// target is refused rather than passed over.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "tests/support/scratch.h"

namespace {

struct FuzzCase {
    const char *name;
    const char *targets;  // NAME=EXIT pairs, each a fake fuzz_NAME that exits so
    int exitCode;
    const char *says;  // in the output
};

const FuzzCase fuzzCases[] = {
    {"every target passes", "prefs=0 script=0", 0, "fuzzing script for 3s"},
    {"one target fails among passing ones", "prefs=0 script=1 settings=0", 1, "fuzz target script failed"},
    {"the last target fails", "prefs=0 script=77", 1, "fuzz target script failed"},
    {"no target at all", "", 1, "no fuzz targets"},
};

class RunFuzzers : public ScratchTest
{
};

TEST_F(RunFuzzers, AFailingTargetFailsTheRunAndNoTargetIsRefused)
{
    int n = 0;
    for (const FuzzCase &c : fuzzCases) {
        SCOPED_TRACE(c.name);
        const std::string tree = directory + "/tree" + std::to_string(n);
        const std::string build = directory + "/build" + std::to_string(n++);
        ASSERT_EQ(runShell("mkdir -p '" + tree + "/scripts' '" + build +
                           "' && cp '" ORBELS_SOURCE_DIR "/scripts/run-fuzzers' '" + tree + "/scripts/'"),
                  0);
        // Each fake takes libFuzzer's options and its corpus folder and only exits.
        const std::string targets = c.targets;
        for (size_t at = 0; at < targets.size();) {
            size_t end = targets.find(' ', at);
            if (end == std::string::npos)
                end = targets.size();
            const std::string pair = targets.substr(at, end - at);
            const std::string path = build + "/fuzz_" + pair.substr(0, pair.find('='));
            writeFile(path, "#!/bin/sh\necho \"ran with $*\"\nexit " + pair.substr(pair.find('=') + 1) + "\n");
            ASSERT_EQ(chmod(path.c_str(), 0755), 0);
            at = end + 1;
        }
        EXPECT_EQ(
            runShell("sh '" + tree + "/scripts/run-fuzzers' '" + build + "' 3 > '" + directory + "/output.txt' 2>&1"),
            c.exitCode)
            << read("output.txt");
        EXPECT_NE(read("output.txt").find(c.says), std::string::npos) << read("output.txt");
    }
}

}  // namespace
