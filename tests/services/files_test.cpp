// The whole-file read that the sounds, scripts and recordings come through:
// a file that fits is read whole, one that does not is refused, also when it
// has grown past the caller's buffer since its size was looked at.
#include <gtest/gtest.h>

#include "tests/support/scratch.h"

#include <cstring>
#include <string>

#include "platform/files.h"

namespace {

class readWholeFile : public ScratchTest
{
};

TEST_F(readWholeFile, AFileThatFitsIsReadAndOneByteMoreIsRefused)
{
    const std::string bytes = "sixteen bytes..!";
    write("file", bytes);
    const std::string path = directory + "/file";
    const struct {
        size_t capacity;
        bool read;
        FileProblem problem;
    } cases[] = {
        {bytes.size() + 1, true, FILE_OK}, {bytes.size(), true, FILE_OK}, {bytes.size() - 1, false, FILE_TOO_LARGE}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.capacity);
        char buffer[64];
        memset(buffer, 0, sizeof buffer);
        size_t length = 99;
        FileProblem problem = FILE_UNREADABLE;
        EXPECT_EQ(readRegularFile(path.c_str(), buffer, c.capacity, &length, &problem), c.read);
        EXPECT_EQ(problem, c.problem);
        EXPECT_EQ(length, c.read ? bytes.size() : 0u);
        if (c.read) {
            EXPECT_EQ(std::string(buffer, length), bytes);
        }
    }
}

// A file whose size says nothing of what a read gives stands for one that
// grew in between: the kernel's files give their size as 0. Its contents one
// byte past the buffer are refused, never reported as read beyond its end.
TEST_F(readWholeFile, AFileGrownPastTheBufferIsRefused)
{
    const char path[] = "/proc/self/cmdline";
    const std::string whole = readFile(path);
    ASSERT_GT(whole.size(), 1u);
    const struct {
        size_t capacity;
        bool read;
    } cases[] = {{whole.size(), true}, {whole.size() - 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.capacity);
        char buffer[4096];
        ASSERT_LE(whole.size(), sizeof buffer);
        size_t length = 99;
        FileProblem problem = FILE_UNREADABLE;
        EXPECT_EQ(readRegularFile(path, buffer, c.capacity, &length, &problem), c.read);
        EXPECT_EQ(problem, c.read ? FILE_OK : FILE_TOO_LARGE);
        EXPECT_LE(length, c.capacity);
        if (c.read) {
            EXPECT_EQ(std::string(buffer, length), whole);
        }
    }
}

}  // namespace
