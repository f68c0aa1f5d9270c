// The configuration that make run sets up on a fresh clone: the game without
// tests or benchmarks, which must configure without GoogleTest's CMake
// helpers and offer the game and its data but no test program. Configured
// with the address of published screenshots, as a distributor would.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scratch.h"

namespace {

class BuildConfig : public ScratchTest
{
};

TEST_F(BuildConfig, GameOnlyConfigures)
{
    std::string build = directory + "/build";
    ASSERT_EQ(runShell("cmake -S '" ORBELS_SOURCE_DIR "' -B '" + build +
                       "' -DORBELS_TESTS=OFF -DORBELS_BENCH=OFF -DORBELS_SCREENSHOT_URL=https://localhost/shots > '" +
                       directory + "/configure.log' 2>&1"),
              0)
        << read("configure.log");
    ASSERT_EQ(runShell("cmake --build '" + build + "' --target help > '" + directory + "/targets.txt'"), 0);
    std::string targets = read("targets.txt");
    for (const char *wanted : {"... orbels\n", "... sounds\n", "... icons\n"})
        EXPECT_NE(targets.find(wanted), std::string::npos) << wanted << targets;
    EXPECT_EQ(targets.find("_tests"), std::string::npos) << targets;
    EXPECT_EQ(targets.find("orbels_bench"), std::string::npos) << targets;

    // With an address the metainfo lists the three screenshots there, and
    // still validates.
    std::string metainfo = build + "/io.github.orbels.Orbels.metainfo.xml";
    std::string text = readFile(metainfo);
    for (const char *shot : {"sector", "title", "briefing"})
        EXPECT_NE(text.find(std::string(">https://localhost/shots/") + shot + ".png</image>"), std::string::npos)
            << shot << text;
    EXPECT_EQ(runShell("appstreamcli validate --no-net '" + metainfo + "' > '" + directory + "/validate.log' 2>&1"), 0)
        << read("validate.log");
}

}  // namespace
