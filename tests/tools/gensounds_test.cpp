// Runs the built sound generator into fresh folders and checks what the game's
// loader and the players rely on: the canonical header, sane lengths, silent
// edges, no clipped samples, the same bytes every run, and failure reporting.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int RATE = 11025;

struct SoundCase {
    const char *file;
    double minSeconds;
    double maxSeconds;  // exclusive
};

// collide repeats every 160 ms and creator2 doubles as the menu click, so
// their upper bounds are hard limits; the others only need to be plausible.
const SoundCase soundCases[] = {
    {"start.wav", 0.8, 1.3},    {"end.wav", 0.8, 3.0},      {"collide.wav", 0.02, 0.1},   {"destroy1.wav", 0.05, 0.8},
    {"destroy2.wav", 0.5, 3.0}, {"creator1.wav", 1.0, 2.0}, {"creator2.wav", 0.02, 0.15},
};

std::vector<uint8_t> readFile(const std::string &path)
{
    std::vector<uint8_t> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    return bytes;
}

uint32_t le32(const std::vector<uint8_t> &b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

uint32_t le16(const std::vector<uint8_t> &b, size_t at)
{
    return b[at] | (b[at + 1] << 8);
}

// Exit code of the generator run with the given argument string (already quoted).
int runGenerator(const std::string &arguments)
{
    std::string command = std::string("'") + GENSOUNDS_PATH + "' " + arguments + " 2>/dev/null";
    int status = std::system(command.c_str());
    if (status == -1 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string shellQuoted(const std::string &path)
{
    return "'" + path + "'";
}

// Sign changes around 128 per second over [from, to) seconds, ignoring the
// few steps around silence so quantisation noise does not count.
double crossingsPerSecond(const std::vector<uint8_t> &wav, double from, double to)
{
    size_t first = 44 + (size_t)(from * RATE), last = 44 + (size_t)(to * RATE);
    if (last > wav.size())
        last = wav.size();
    int sign = 0, count = 0;
    for (size_t i = first; i < last; i++) {
        int v = wav[i] - 128;
        if (v > -3 && v < 3)
            continue;
        int s = v > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            count++;
        sign = s;
    }
    return count / (double)(last - first) * RATE;
}

class gensounds : public ::testing::Test
{
protected:
    std::string root;

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gensounds-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        root = buffer.data();
    }

    void TearDown() override
    {
        std::error_code ignored;
        if (!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
};

TEST_F(gensounds, EveryFileIsCanonicalAndClean)
{
    // The folder does not exist yet: the generator has to create it.
    std::string out = root + "/sounds";
    ASSERT_EQ(runGenerator(shellQuoted(out)), 0);
    for (const SoundCase &c : soundCases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> wav = readFile(out + "/" + c.file);
        ASSERT_GT(wav.size(), 44u + 2u);
        EXPECT_EQ(memcmp(wav.data(), "RIFF", 4), 0);
        EXPECT_EQ(le32(wav, 4), wav.size() - 8);
        EXPECT_EQ(memcmp(wav.data() + 8, "WAVEfmt ", 8), 0);
        EXPECT_EQ(le32(wav, 16), 16u);
        EXPECT_EQ(le16(wav, 20), 1u);  // PCM
        EXPECT_EQ(le16(wav, 22), 1u);  // mono
        EXPECT_EQ(le32(wav, 24), (uint32_t)RATE);
        EXPECT_EQ(le32(wav, 28), (uint32_t)RATE);
        EXPECT_EQ(le16(wav, 32), 1u);
        EXPECT_EQ(le16(wav, 34), 8u);
        EXPECT_EQ(memcmp(wav.data() + 36, "data", 4), 0);
        EXPECT_EQ(le32(wav, 40), wav.size() - 44);

        double seconds = (wav.size() - 44) / (double)RATE;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LT(seconds, c.maxSeconds);

        // Silent edges (no click when a voice starts or is cut), nothing at
        // the rails, and a real signal in between.
        EXPECT_EQ(wav[44], 128);
        EXPECT_EQ(wav.back(), 128);
        int lowest = 255, highest = 0;
        for (size_t i = 44; i < wav.size(); i++) {
            if (wav[i] < lowest)
                lowest = wav[i];
            if (wav[i] > highest)
                highest = wav[i];
        }
        EXPECT_GE(lowest, 2);
        EXPECT_LE(highest, 253);
        EXPECT_GE(highest - lowest, 100) << "too quiet to hear over the others";
    }
}

// Coarse pitch checks through the zero-crossing rate, enough to catch a file
// written under another sound's name or an oscillator that stopped moving.
struct DirectionCase {
    const char *file;
    double earlyFrom, earlyTo, lateFrom, lateTo;
    bool rising;
};

const DirectionCase directionCases[] = {
    {"start.wav", 0.0, 0.1, 0.5, 0.6, true},      // the fanfare steps up
    {"end.wav", 0.0, 0.25, 1.3, 1.55, false},     // the last level sinks
    {"destroy2.wav", 0.0, 0.2, 0.9, 1.2, false},  // the rumble falls
    {"creator1.wav", 0.1, 0.4, 1.0, 1.3, true},   // the shimmer climbs
};

TEST_F(gensounds, PitchMovesTheWayEachRoleNeeds)
{
    ASSERT_EQ(runGenerator(shellQuoted(root)), 0);
    for (const DirectionCase &c : directionCases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> wav = readFile(root + "/" + c.file);
        ASSERT_GT(wav.size(), 44 + (size_t)(c.lateTo * RATE));
        double early = crossingsPerSecond(wav, c.earlyFrom, c.earlyTo);
        double late = crossingsPerSecond(wav, c.lateFrom, c.lateTo);
        if (c.rising)
            EXPECT_GT(late, early * 1.5);
        else
            EXPECT_LT(late * 1.5, early);
    }
    // The knock is low: its dominant tone stays under about 300 Hz.
    std::vector<uint8_t> knock = readFile(root + "/collide.wav");
    ASSERT_GT(knock.size(), 44u);
    EXPECT_LT(crossingsPerSecond(knock, 0.0, 1.0), 600.0);
}

TEST_F(gensounds, TwoRunsGiveIdenticalBytes)
{
    ASSERT_EQ(runGenerator(shellQuoted(root + "/a")), 0);
    ASSERT_EQ(runGenerator(shellQuoted(root + "/b")), 0);
    for (const SoundCase &c : soundCases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> a = readFile(root + "/a/" + c.file);
        std::vector<uint8_t> b = readFile(root + "/b/" + c.file);
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(a == b);
    }
}

TEST_F(gensounds, OverwritesAnExistingFolder)
{
    ASSERT_EQ(runGenerator(shellQuoted(root)), 0);
    std::vector<uint8_t> first = readFile(root + "/start.wav");
    FILE *f = fopen((root + "/start.wav").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("stale", f);
    fclose(f);
    ASSERT_EQ(runGenerator(shellQuoted(root)), 0);
    EXPECT_TRUE(readFile(root + "/start.wav") == first);
}

TEST_F(gensounds, UnwritableFolderOrNoArgumentFails)
{
    std::string blocker = root + "/plain-file";
    FILE *f = fopen(blocker.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_EQ(runGenerator(shellQuoted(blocker + "/sounds")), 1);
    EXPECT_EQ(runGenerator(shellQuoted(blocker)), 1);  // the folder is a regular file
    EXPECT_EQ(runGenerator(""), 1);
}

}  // namespace
