// The Makefile's game and web targets configure their build folder only when
// it is not set up yet, V=1 leaves the configuration alone, package leaves
// no older package beside its own, goals given together run in turn, and
// check's format step fails where the sources cannot be listed; run with fakes
// of cmake (and emcmake, cpack, ctest, clang-format) that log what they are
// asked, so no real configure or build happens.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "tests/support/scratch.h"

namespace {

struct FolderCase {
    const char *name;
    const char *target;     // the make target
    const char *variable;   // the Makefile variable naming the folder
    const char *cmakeDir;   // where, under that folder, CMake's files go
    const char *leftovers;  // what the folder already holds ("" for nothing)
    bool configures;
};

// A configure that failed or was interrupted leaves the cache and CMakeFiles/,
// but generates nothing; only a generated folder may be built as it is.
const char FAILED[] = "CMakeCache.txt CMakeFiles/cmake.check_cache";
const char GENERATED[] = "CMakeCache.txt CMakeFiles/cmake.check_cache cmake_install.cmake Makefile";

const FolderCase folderCases[] = {
    {"a new game folder is configured", "game", "BUILD", "", "", true},
    {"a failed game configure is done again", "game", "BUILD", "", FAILED, true},
    {"a generated game folder is only built", "game", "BUILD", "", GENERATED, false},
    {"a new web folder is configured", "web", "WEB", "/cmake", "", true},
    {"a failed web configure is done again", "web", "WEB", "/cmake", FAILED, true},
    {"a generated web folder is only built", "web", "WEB", "/cmake", GENERATED, false},
};

class Makefile : public ScratchTest
{
protected:
    void fake(const std::string &name, const std::string &body)
    {
        std::string path = directory + "/bin/" + name;
        writeFile(path, "#!/bin/sh\n" + body);
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
};

TEST_F(Makefile, ConfiguresOnlyFoldersNotGeneratedYet)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/bin'"), 0);
    fake("cmake", "echo \"cmake $*\" >> \"$FAKE_LOG\"\n");
    fake("emcmake", "exec \"$@\"\n");
    for (const FolderCase &c : folderCases) {
        SCOPED_TRACE(c.name);
        std::string folder = directory + "/out";
        std::string cmakeDir = folder + c.cmakeDir;
        ASSERT_EQ(runShell("rm -rf '" + folder + "' && rm -f '" + directory + "/cmake.log'"), 0);
        if (c.leftovers[0]) {
            ASSERT_EQ(
                runShell("mkdir -p '" + cmakeDir + "/CMakeFiles' && cd '" + cmakeDir + "' && touch " + c.leftovers), 0);
        }
        // Whatever make is running these tests passes nothing down to this one.
        std::string command = "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH='" + directory +
                              "/bin':\"$PATH\" FAKE_LOG='" + directory +
                              "/cmake.log' make -C '" ORBELS_SOURCE_DIR "' " + c.target + " DEPS=skip " + c.variable +
                              "='" + folder + "' > '" + directory + "/make.txt' 2>&1";
        EXPECT_EQ(runShell(command), 0) << read("make.txt");
        std::string log = read("cmake.log");
        EXPECT_EQ(log.find("-B " + cmakeDir + " ") != std::string::npos, c.configures) << log;
        EXPECT_NE(log.find("cmake --build " + cmakeDir), std::string::npos) << log;
    }
}

// V=1 shows the commands of the build, in a folder configured before as well;
// the configuration stays as it is without V, since CMake writes its settings
// into every target's rules and a change there links and generates again
// everything already built.
TEST_F(Makefile, VerboseBuildsKeepTheConfiguration)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/bin'"), 0);
    fake("cmake", "echo \"cmake $*\" >> \"$FAKE_LOG\"\n");
    fake("emcmake", "exec \"$@\"\n");
    std::string folder = directory + "/out";
    auto runMake = [&](const char *target, bool verbose) {
        EXPECT_EQ(runShell("rm -f '" + directory + "/cmake.log'"), 0);
        std::string command =
            "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH='" + directory + "/bin':\"$PATH\" FAKE_LOG='" + directory +
            "/cmake.log' make -C '" ORBELS_SOURCE_DIR "' " + target + " DEPS=skip BUILD='" + folder + "' WEB='" +
            folder + "' V=" + (verbose ? "1" : "") + " > '" + directory + "/make.txt' 2>&1";
        EXPECT_EQ(runShell(command), 0) << read("make.txt");
        return read("cmake.log");
    };
    // The log's first line that holds what, or "" for none.
    auto lineWith = [](const std::string &log, const char *what) {
        size_t at = log.find(what);
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    };
    for (const char *target : {"game", "build", "web"}) {
        SCOPED_TRACE(target);
        std::string configured[2];
        for (bool verbose : {false, true}) {
            ASSERT_EQ(runShell("rm -rf '" + folder + "'"), 0);
            std::string log = runMake(target, verbose);
            configured[verbose] = lineWith(log, " -B ");
            EXPECT_NE(configured[verbose], "") << log;
            EXPECT_EQ(lineWith(log, "cmake --build ").find("--verbose") != std::string::npos, verbose) << log;
        }
        EXPECT_EQ(configured[0], configured[1]);
    }
    ASSERT_EQ(
        runShell("rm -rf '" + folder + "' && mkdir '" + folder + "' && touch '" + folder + "/cmake_install.cmake'"), 0);
    std::string log = runMake("game", true);
    EXPECT_EQ(lineWith(log, " -B "), "") << log;
    EXPECT_NE(lineWith(log, "cmake --build ").find("--verbose"), std::string::npos) << log;
}

// make package leaves the package it made alone in the folder: one of a
// newer version left there from a later commit would be the one apt installs
// of ./build/orbels_*.deb.
TEST_F(Makefile, PackageLeavesOnlyTheNewPackage)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/bin'"), 0);
    fake("cmake", "echo \"cmake $*\" >> \"$FAKE_LOG\"\n");
    fake("cpack", "echo package > orbels_1.4.0_amd64.deb\n");
    std::string folder = directory + "/out";
    ASSERT_EQ(runShell("mkdir '" + folder + "' && cd '" + folder +
                       "' && touch cmake_install.cmake orbels_9.0.0_amd64.deb orbels_1.4.0_amd64.deb"),
              0);
    std::string command = "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH='" + directory + "/bin':\"$PATH\" FAKE_LOG='" +
                          directory + "/cmake.log' make -C '" ORBELS_SOURCE_DIR "' package DEPS=skip BUILD='" + folder +
                          "' > '" + directory + "/make.txt' 2>&1";
    EXPECT_EQ(runShell(command), 0) << read("make.txt");
    EXPECT_EQ(runShell("cd '" + folder + "' && [ \"$(echo orbels_*.deb)\" = orbels_1.4.0_amd64.deb ]"), 0)
        << read("make.txt");
    EXPECT_EQ(read("out/orbels_1.4.0_amd64.deb"), "package\n");
    EXPECT_EQ(read("make.txt").find("9.0.0"), std::string::npos) << read("make.txt");
}

// make -j with two goals runs them one after the other: clean first, then the
// game's configure. A fake rm takes a second, as a large build folder does, so
// a clean running beside the configure would take its folder away after it.
// On a copy of the Makefile, so that clean's fixed folders are the scratch
// folder's, not the tree's.
TEST_F(Makefile, GoalsRunInTurnUnderMakeJ)
{
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/bin' '" + directory +
                       "/tree/scripts' && cp '" ORBELS_SOURCE_DIR "/Makefile' '" + directory +
                       "/tree/' && cp '" ORBELS_SOURCE_DIR "/scripts/install-deps' '" + directory + "/tree/scripts/'"),
              0);
    fake("cmake", "echo \"cmake $*\" >> \"$FAKE_LOG\"\n");
    fake("rm", "sleep 1\nexec /bin/rm \"$@\"\n");
    std::string folder = directory + "/tree/build";
    ASSERT_EQ(runShell("mkdir -p '" + folder + "' && touch '" + folder + "/stale'"), 0);
    std::string command = "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH='" + directory + "/bin':\"$PATH\" FAKE_LOG='" +
                          directory + "/cmake.log' make -j2 -C '" + directory + "/tree' clean game DEPS=skip > '" +
                          directory + "/make.txt' 2>&1";
    EXPECT_EQ(runShell(command), 0) << read("make.txt");
    EXPECT_NE(runShell("[ -e '" + folder + "/stale' ]"), 0) << "clean did not run";
    EXPECT_EQ(runShell("[ -f '" + folder + "/configure.log' ]"), 0) << "clean took the configured folder away\n"
                                                                    << read("make.txt");
}

struct FormatCase {
    const char *name;
    bool gitCheckout;  // else a tree without .git, as an unpacked archive is
    bool tracked;      // the checkout tracks the tree's sources
    int exitCode;
    const char *formatted;  // what clang-format was handed ("" for no call)
    bool goesOn;            // the sanitizer build was configured
};

const FormatCase formatCases[] = {
    {"a checkout has its tracked sources checked", true, true, 0, "--dry-run --Werror kept.cpp kept.h\n", true},
    {"no checkout stops before the build", false, false, 2, "", false},
    // As an archive unpacked in the folder of another checkout: git lists nothing, and says nothing wrong.
    {"a checkout tracking none of the sources stops too", true, false, 2, "", false},
};

// On a copy of the Makefile in a tree of one source file and one header
// beside one untracked file, with the layer check and the fuzzers faked.
TEST_F(Makefile, CheckFormatsTheTrackedSourcesOrStops)
{
    std::string tree = directory + "/tree";
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/bin' '" + tree +
                       "/scripts' && cp '" ORBELS_SOURCE_DIR "/Makefile' '" + tree +
                       "/' && cp '" ORBELS_SOURCE_DIR "/scripts/install-deps' '" + tree + "/scripts/'"),
              0);
    for (const char *name : {"cmake", "ctest", "clang-format"})
        fake(name, std::string("echo \"$*\" >> \"$FAKE_LOG.") + name + "\"\n");
    for (const char *name : {"check-layers", "run-fuzzers"}) {
        writeFile(tree + "/scripts/" + name, "#!/bin/sh\n");
        ASSERT_EQ(chmod((tree + "/scripts/" + name).c_str(), 0755), 0);
    }
    for (const FormatCase &c : formatCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(runShell("cd '" + tree + "' && rm -rf .git log.* && touch kept.cpp kept.h stray.cpp"), 0);
        // Only the scratch tree's own git counts: none above it, nor one a
        // git hook running these tests names in its environment.
        std::string git =
            "env -u GIT_DIR -u GIT_WORK_TREE -u GIT_INDEX_FILE GIT_CEILING_DIRECTORIES='" + directory + "' ";
        if (c.gitCheckout) {
            ASSERT_EQ(runShell("cd '" + tree + "' && " + git + "git init -q"), 0);
            if (c.tracked) {
                ASSERT_EQ(runShell("cd '" + tree + "' && " + git + "git add kept.cpp kept.h"), 0);
            }
        }
        // stdin is empty, so a clang-format left reading it cannot wait on a terminal.
        std::string command = git + "env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL PATH='" + directory +
                              "/bin':\"$PATH\" FAKE_LOG='" + tree + "/log' make -C '" + tree +
                              "' check DEPS=skip < /dev/null > '" + directory + "/make.txt' 2>&1";
        EXPECT_EQ(runShell(command), c.exitCode) << read("make.txt");
        EXPECT_EQ(read("tree/log.clang-format"), c.formatted) << read("make.txt");
        EXPECT_EQ(read("tree/log.cmake").find("-B build-sanitize") != std::string::npos, c.goesOn) << read("make.txt");
    }
}

}  // namespace
