// A scratch folder for the tests that run the built programs, and the small
// shell and file helpers they share. Header only: tests/support is no suite.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

// Runs a shell command; its exit code, or -1 when it did not exit normally.
inline int runShell(const std::string &command)
{
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void writeFile(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh folder under /tmp for each test, removed afterwards unless the test
// failed, so a failure leaves its outputs to look at.
class ScratchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/orbels-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        // Every program a test runs inherits a configuration folder of the
        // test's own, so no run ever reads or writes the real one.
        setenv("XDG_CONFIG_HOME", (directory + "/config").c_str(), 1);
    }
    void TearDown() override
    {
        if (HasFailure())
            std::printf("outputs kept in %s\n", directory.c_str());
        else
            EXPECT_EQ(runShell("rm -rf '" + directory + "'"), 0);
    }

    std::string read(const std::string &name) const
    {
        return readFile(directory + "/" + name);
    }
    void write(const std::string &name, const std::string &text) const
    {
        writeFile(directory + "/" + name, text);
    }

    std::string directory;
};
