// The settings file: all-or-nothing loading, the range rule for hand-edited
// bytes, the byte layout written at exit, and the save that cannot tear the file.
#include "shell_fixture.h"

#include <cstring>
#include <sys/stat.h>

namespace {

// The file the defaults produce.
const std::string DEFAULT_FILE("\x06\x05\x01\x06\x07\x03\x01\x01\x02\x01\x00\x01\x01\x02", 14);
// Every field away from its default, all inside their ranges.
const std::string CUSTOM_FILE("\x07\x0a\x00\x04\x09\x02\x05\x00\x04\x00\x2a\x00\xc8\x01", 14);

class settingsFile : public ShellTest {
protected:
    void expectDefaults()
    {
        EXPECT_EQ(playerCount, 1);
        const int defaultControls[5] = {5, 1, 6, 7, 3};
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(controls[i], defaultControls[i]) << "player " << i + 1;
        EXPECT_EQ(gameMode, 1);
        EXPECT_EQ(difficulty, 2);
        EXPECT_EQ(soundOn, 1);
        EXPECT_EQ(startLevel, 0);
        EXPECT_EQ(cursorVisible, 1);
        EXPECT_EQ(spareByte, 1);
        EXPECT_EQ(background, 2);
    }
};

TEST_F(settingsFile, NoFileKeepsTheDefaultsAndCreatesOneAtExit) {
    loadSettings();
    expectDefaults();
    EXPECT_EQ(maxLevel, 99);
    saveSettings();
    EXPECT_EQ(readFile("Orbels.cfg"), DEFAULT_FILE);
}

// Short and too old files are ignored entirely: not one field is taken.
TEST_F(settingsFile, ShortOrOldFilesAreIgnoredWhole) {
    const std::string rejected[] = {
        CUSTOM_FILE.substr(0, 13),
        std::string(""),
        std::string("\x05") + CUSTOM_FILE.substr(1),
        std::string("\x00") + CUSTOM_FILE.substr(1),
    };
    for (const std::string &file : rejected) {
        SCOPED_TRACE(testing::Message() << "length " << file.size());
        setDefaultSettings();
        writeFile("Orbels.cfg", file);
        loadSettings();
        expectDefaults();
        saveSettings();
        EXPECT_EQ(readFile("Orbels.cfg"), DEFAULT_FILE) << "overwritten with a full file";
    }
}

TEST_F(settingsFile, VersionSixAndAboveAreRead) {
    const unsigned char versions[] = {6, 7, 200, 255};
    for (unsigned char version : versions) {
        SCOPED_TRACE(int(version));
        setDefaultSettings();
        writeFile("Orbels.cfg", std::string(1, (char)version) + CUSTOM_FILE.substr(1));
        loadSettings();
        EXPECT_EQ(playerCount, 5);
        EXPECT_EQ(startLevel, 42);
    }
}

TEST_F(settingsFile, EveryFieldComesFromItsByte) {
    writeFile("Orbels.cfg", CUSTOM_FILE);
    loadSettings();
    const int expectedControls[5] = {10, 0, 4, 9, 2};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(controls[i], expectedControls[i]);
    EXPECT_EQ(playerCount, 5);
    EXPECT_EQ(gameMode, 0);
    EXPECT_EQ(difficulty, 4);
    EXPECT_EQ(soundOn, 0);
    EXPECT_EQ(startLevel, 42);
    EXPECT_EQ(cursorVisible, 0);
    EXPECT_EQ(spareByte, 200);
    EXPECT_EQ(background, 1);
}

// Reading and exiting gives the same 14 bytes back, byte 0 becoming 6; a
// longer file is cut to 14.
TEST_F(settingsFile, RoundTripRewritesVersionAndLength) {
    const std::string inputs[] = {CUSTOM_FILE, CUSTOM_FILE + "trailing bytes"};
    for (const std::string &input : inputs) {
        SCOPED_TRACE(testing::Message() << "length " << input.size());
        setDefaultSettings();
        writeFile("Orbels.cfg", input);
        loadSettings();
        saveSettings();
        std::string written = readFile("Orbels.cfg");
        ASSERT_EQ(written.size(), 14u);
        EXPECT_EQ(written[0], 6);
        EXPECT_EQ(written.substr(1), CUSTOM_FILE.substr(1));
    }
}

// The level chosen in the menu is offered again after a restart.
TEST_F(settingsFile, StartLevelSurvivesARestart) {
    startLevel = 42;
    saveSettings();
    setDefaultSettings();
    loadSettings();
    EXPECT_EQ(startLevel, 42);
    EXPECT_EQ(readFile("Orbels.cfg")[10], 42);
}

// A hand-edited byte outside its range gives that field its default and
// leaves every other field as read.
TEST_F(settingsFile, OutOfRangeFieldTakesItsDefault) {
    struct Case {
        int offset;
        unsigned char value;
        const char *field;
        int *variable;
        int expected;
    };
    const Case cases[] = {
        {1, 11, "controls[0]", &controls[0], 5},
        {2, 255, "controls[1]", &controls[1], 1},
        {3, 11, "controls[2]", &controls[2], 6},
        {4, 200, "controls[3]", &controls[3], 7},
        {5, 11, "controls[4]", &controls[4], 3},
        {6, 0, "playerCount", &playerCount, 1},
        {6, 6, "playerCount", &playerCount, 1},
        {6, 9, "playerCount", &playerCount, 1},
        {7, 2, "gameMode", &gameMode, 1},
        {8, 5, "difficulty", &difficulty, 2},
        {9, 2, "soundOn", &soundOn, 1},
        {10, 100, "startLevel", &startLevel, 0},
        {10, 255, "startLevel", &startLevel, 0},
        {11, 2, "cursorVisible", &cursorVisible, 1},
        {13, 3, "background", &background, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " = " << int(c.value));
        std::string file = CUSTOM_FILE;
        file[c.offset] = (char)c.value;
        setDefaultSettings();
        ASSERT_TRUE(parseSettings((const unsigned char *)file.data(), file.size()));
        EXPECT_EQ(*c.variable, c.expected);
        // The neighbours are still the file's.
        EXPECT_EQ(spareByte, 200);
        if (c.variable != &startLevel) {
            EXPECT_EQ(startLevel, 42);
        }
        if (c.variable != &playerCount) {
            EXPECT_EQ(playerCount, 5);
        }
    }
}

TEST_F(settingsFile, RangeEndsAreAccepted) {
    std::string file = CUSTOM_FILE;
    file[1] = 10;
    file[6] = 1;
    file[10] = 99;
    file[12] = 0;
    file[13] = 0;
    ASSERT_TRUE(parseSettings((const unsigned char *)file.data(), file.size()));
    EXPECT_EQ(controls[0], 10);
    EXPECT_EQ(playerCount, 1);
    EXPECT_EQ(startLevel, 99);
    EXPECT_EQ(spareByte, 0);
    EXPECT_EQ(background, 0);
}

TEST_F(settingsFile, SpareByteIsCarriedThrough) {
    const unsigned char values[] = {0, 1, 77, 255};
    for (unsigned char value : values) {
        SCOPED_TRACE(int(value));
        std::string file = CUSTOM_FILE;
        file[12] = (char)value;
        writeFile("Orbels.cfg", file);
        loadSettings();
        saveSettings();
        EXPECT_EQ((unsigned char)readFile("Orbels.cfg")[12], value);
    }
}

// A save that cannot complete leaves the previous file as it was and no
// temporary behind.
TEST_F(settingsFile, FailedSaveLeavesTheOldFileIntact) {
    struct Case {
        const char *what;
        void (*prepare)(const std::string &temporary);
    };
    const Case cases[] = {
        {"disk full while writing",
         [](const std::string &temporary) { ASSERT_EQ(symlink("/dev/full", temporary.c_str()), 0); }},
        {"temporary cannot be created",
         [](const std::string &temporary) { ASSERT_EQ(mkdir(temporary.c_str(), 0755), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("Orbels.cfg", CUSTOM_FILE);
        std::string temporary = path("Orbels.cfg.tmp");
        c.prepare(temporary);
        setDefaultSettings();
        saveSettings();
        EXPECT_EQ(readFile("Orbels.cfg"), CUSTOM_FILE);
        struct stat info;
        if (lstat(temporary.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            rmdir(temporary.c_str());
        else
            EXPECT_NE(lstat(temporary.c_str(), &info), 0) << "the temporary is removed";
    }
}

TEST_F(settingsFile, SaveReplacesTheFileWithoutLeavingATemporary) {
    writeFile("Orbels.cfg", CUSTOM_FILE);
    saveSettings();
    EXPECT_EQ(readFile("Orbels.cfg"), DEFAULT_FILE);
    struct stat info;
    EXPECT_NE(stat(path("Orbels.cfg.tmp").c_str(), &info), 0);
}

TEST_F(settingsFile, ParserRejectsShortInput) {
    unsigned char bytes[14];
    for (size_t length = 0; length < 14; length++) {
        setDefaultSettings();
        std::memcpy(bytes, CUSTOM_FILE.data(), 14);
        EXPECT_FALSE(parseSettings(bytes, length)) << length;
        EXPECT_EQ(playerCount, 1);
    }
    EXPECT_FALSE(parseSettings(nullptr, 14));
}

} // namespace
