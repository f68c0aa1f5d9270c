// scripts/install-deps decides from what is installed, who runs it and which
// tools are there whether to install, what with, or to stop and say what is
// missing; run as root or nobody with fakes: a dpkg-query answering from a
// list, a sudo clearing the environment as the real one does, an apt-get that logs.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/scratch.h"

namespace {

const char RUN_SET[] = "cmake make g++ pkg-config libsdl2-dev libpng-dev libdbus-1-dev";

struct DepsCase {
    const char *name;
    const char *set;  // the script's argument
    bool asRoot;      // else as nobody
    bool withDpkg, withSudo, withApt;
    const char *installed;    // what the fake dpkg-query knows: NAME (installed) or NAME=STATUS_WITH_UNDERSCORES
    const char *environment;  // extra VAR=value for the script
    int exitCode;
    const char *saysSome;  // in the output, or nullptr
    const char *saysNone;  // nowhere in the output, or nullptr
    const char *aptLog;    // the fakes' log, exactly ("" for no call)
};

const DepsCase depsCases[] = {
    {"everything there", "run", false, true, false, false, RUN_SET, "", 0, nullptr, "missing", ""},
    {"no sudo names what is missing", "run", false, true, false, true,
     "cmake make g++ pkg-config libpng-dev libdbus-1-dev", "", 1, "apt-get install libsdl2-dev\n", "libgtest-dev", ""},
    {"the test set wants the test tools", "test", false, true, false, true, RUN_SET, "", 1, "libgtest-dev", nullptr,
     ""},
    {"a package two sets need is named once", "test", false, true, false, true, "", "", 1,
     "imagemagick emscripten node-acorn", "imagemagick cmake", ""},
    {"sudo when not root", "run", false, true, true, true, "cmake make g++ pkg-config libpng-dev", "", 0,
     "Installing: libsdl2-dev libdbus-1-dev", nullptr,
     "sudo\nnoninteractive: update -qq\nsudo\nnoninteractive: install -y -qq -o DPkg::Lock::Timeout=300 "
     "--no-install-recommends libsdl2-dev libdbus-1-dev\n"},
    {"root needs no sudo", "run", true, true, false, true, "cmake make g++ pkg-config libpng-dev libdbus-1-dev", "", 0,
     nullptr, nullptr,
     "noninteractive: update -qq\nnoninteractive: install -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends "
     "libsdl2-dev\n"},
    {"held or marked for removal still counts as installed", "run", false, true, false, false,
     "cmake make g++ pkg-config libsdl2-dev=hold_ok_installed libpng-dev=deinstall_ok_installed libdbus-1-dev", "", 0,
     nullptr, "missing", ""},
    {"unpacked, not configured or half installed is missing", "run", false, true, false, false,
     "cmake make g++ pkg-config libsdl2-dev=install_ok_unpacked libpng-dev=hold_ok_half-configured "
     "libdbus-1-dev=install_ok_half-installed",
     "", 1, "apt-get install libsdl2-dev libpng-dev libdbus-1-dev\n", nullptr, ""},
    {"no apt-get", "run", true, true, false, false, "cmake", "", 1, "no apt-get", nullptr, ""},
    {"no dpkg", "run", true, false, true, true, "", "", 1, "dpkg-query not found", nullptr, ""},
    {"skipped on request", "test", false, true, false, false, "", "ORBELS_SKIP_DEPS=1", 0, nullptr, "missing", ""},
    {"an unknown set", "all", false, true, false, false, RUN_SET, "", 2, "usage", nullptr, ""},
};

class InstallDeps : public ScratchTest
{
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        // nobody must reach the copy of the script, the fakes and the log.
        ASSERT_EQ(chmod(directory.c_str(), 0755), 0);
        ASSERT_EQ(runShell("cp '" ORBELS_SOURCE_DIR "/scripts/install-deps' '" + directory + "/install-deps'"), 0);
    }

    // A bin folder with only what the script and the fakes need besides the tools under test.
    void makeBin(const DepsCase &c)
    {
        std::string bin = directory + "/bin";
        ASSERT_EQ(runShell("rm -rf '" + bin + "' && mkdir -p '" + bin + "' && ln -s \"$(command -v grep)\" '" + bin +
                           "/grep' && ln -s \"$(command -v id)\" '" + bin + "/id' && ln -s \"$(command -v env)\" '" +
                           bin + "/env' && ln -s \"$(command -v tr)\" '" + bin + "/tr'"),
                  0);
        if (c.withDpkg)
            fake("dpkg-query", "eval pkg=\\${$#}\n"
                               "for p in $FAKE_INSTALLED; do\n"
                               "  case \"$p\" in \"$pkg\") echo 'install ok installed'; exit 0 ;;\n"
                               "    \"$pkg=\"*) echo \"${p#*=}\" | tr _ ' '; exit 0 ;; esac\n"
                               "done\n"
                               "exit 1\n");
        if (c.withSudo)
            fake("sudo", "echo sudo >> \"$FAKE_LOG\"\nexec env -i PATH=\"$PATH\" FAKE_LOG=\"$FAKE_LOG\" \"$@\"\n");
        if (c.withApt)
            fake("apt-get", "echo \"${DEBIAN_FRONTEND:-}: $*\" >> \"$FAKE_LOG\"\n");
        writeFile(directory + "/log/apt.log", "");
        ASSERT_EQ(chmod((directory + "/log").c_str(), 0777), 0);
        ASSERT_EQ(chmod((directory + "/log/apt.log").c_str(), 0666), 0);
    }

    void fake(const std::string &name, const std::string &body)
    {
        std::string path = directory + "/bin/" + name;
        writeFile(path, "#!/bin/sh\n" + body);
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }
};

TEST_F(InstallDeps, DecidesFromPackagesUserAndTools)
{
    bool root = geteuid() == 0;
    bool canDropRoot = root && runShell("command -v setpriv > /dev/null") == 0;
    ASSERT_EQ(runShell("mkdir -p '" + directory + "/log'"), 0);
    for (const DepsCase &c : depsCases) {
        SCOPED_TRACE(c.name);
        if (c.asRoot && !root) {
            printf("%s: not run, it needs root\n", c.name);
            continue;
        }
        if (!c.asRoot && root && !canDropRoot) {
            ADD_FAILURE() << "setpriv is needed to run the script as nobody";
            continue;
        }
        makeBin(c);
        std::string user = !c.asRoot && root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
        std::string command = user + "env -i PATH='" + directory + "/bin' FAKE_LOG='" + directory +
                              "/log/apt.log' FAKE_INSTALLED='" + c.installed + "' " + c.environment + " /bin/sh '" +
                              directory + "/install-deps' " + c.set + " > '" + directory + "/output.txt' 2>&1";
        EXPECT_EQ(runShell(command), c.exitCode);
        std::string output = read("output.txt");
        if (c.saysSome) {
            EXPECT_NE(output.find(c.saysSome), std::string::npos) << output;
        }
        if (c.saysNone) {
            EXPECT_EQ(output.find(c.saysNone), std::string::npos) << output;
        }
        EXPECT_EQ(read("log/apt.log"), c.aptLog);
        // A refusal names the way round it.
        if (c.exitCode == 1) {
            EXPECT_NE(output.find("DEPS=skip"), std::string::npos) << output;
        }
    }
}

}  // namespace
