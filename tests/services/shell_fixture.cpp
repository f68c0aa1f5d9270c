// The fixture behind the shell tests of this folder (frame loop, flush, settings):
// fresh backend, defaults, scratch directory.
#include "shell_fixture.h"
#include "platform/paths.h"

#include "services/window.h"
#include "services/game_state.h"
#include "services/pacing.h"
#include "services/shutdown.h"

#include <cstring>
#include <fstream>
#include <sstream>

std::jmp_buf shellExitJump;
int shellExitCode = -1000;

void shellExitHook(int code)
{
    shellExitCode = code;
    std::longjmp(shellExitJump, 1);
}

void ShellTest::SetUp()
{
    platform = &headlessPlatform;
    headlessReset();
    headlessSetExitHook(shellExitHook);
    shellExitCode = -1000;
    setDefaultSettings();
    frameDeadline = 0;
    windowCreated = false;
    appMode = MODE_MENU;
    std::memset(keyState, 0, sizeof keyState);
    shiftHeld = ctrlHeld = false;
    paused = iconified = false;
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    char pattern[] = "/tmp/orbels-shell-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory = pattern;
    ASSERT_EQ(chdir(pattern), 0);
    // The file's own rules are tested here in the scratch folder; the real
    // configuration folder of whoever runs the tests is never touched. It is
    // moved into the scratch folder too, so that a save which strays there
    // shows in the folder's listing instead of in the player's settings.
    settingsInCurrentDirectoryOnly = true;
    const char *configHome = getenv("XDG_CONFIG_HOME");
    hadConfigHome = configHome != nullptr;
    savedConfigHome = configHome ? configHome : "";
    setenv("XDG_CONFIG_HOME", (directory + "/config").c_str(), 1);
}

void ShellTest::TearDown()
{
    if (hadConfigHome)
        setenv("XDG_CONFIG_HOME", savedConfigHome.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    settingsInCurrentDirectoryOnly = false;
    ASSERT_EQ(chdir(previous), 0);
    std::string command = "rm -rf '" + directory + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

std::string ShellTest::readFile(const char *name) const
{
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void ShellTest::writeFile(const char *name, const std::string &bytes) const
{
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
}
