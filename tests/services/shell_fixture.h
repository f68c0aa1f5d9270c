// Shared set-up of the shell tests (pacing, flush, settings, shutdown, start-up):
// a fresh headless backend, default settings, a private temporary current directory
// and an exit hook that jumps back into the test instead of ending it.
#pragma once

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/headless/headless.h"
#include "services/settings.h"

extern std::jmp_buf shellExitJump;
extern int shellExitCode;
void shellExitHook(int code);

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const char *name) const
    {
        return directory + "/" + name;
    }
    // The file's bytes, or an empty string when it does not exist.
    std::string readFile(const char *name) const;
    void writeFile(const char *name, const std::string &bytes) const;

    std::string directory;
    char previous[4096] = {};
    std::string savedConfigHome;
    bool hadConfigHome = false;
};

// Runs the statement, which must end the process; shellExitCode then holds the code.
#define EXPECT_ENDS_PROCESS(statement)                                                                                 \
    do {                                                                                                               \
        if (setjmp(shellExitJump) == 0) {                                                                              \
            statement;                                                                                                 \
            ADD_FAILURE() << #statement " returned instead of ending";                                                 \
        }                                                                                                              \
    } while (0)
