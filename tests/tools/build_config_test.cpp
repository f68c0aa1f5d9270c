// The configuration that make run sets up on a fresh clone: the game without
// tests or benchmarks, which must configure without GoogleTest's CMake
// helpers and offer the game and its data but no test program.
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
    ASSERT_EQ(runShell("cmake -S '" ORBELS_SOURCE_DIR "' -B '" + build + "' -DORBELS_TESTS=OFF -DORBELS_BENCH=OFF > '" +
                       directory + "/configure.log' 2>&1"),
              0)
        << read("configure.log");
    ASSERT_EQ(runShell("cmake --build '" + build + "' --target help > '" + directory + "/targets.txt'"), 0);
    std::string targets = read("targets.txt");
    for (const char *wanted : {"... orbels\n", "... sounds\n", "... icons\n"})
        EXPECT_NE(targets.find(wanted), std::string::npos) << wanted << targets;
    EXPECT_EQ(targets.find("_tests"), std::string::npos) << targets;
    EXPECT_EQ(targets.find("orbels_bench"), std::string::npos) << targets;
}

}  // namespace
