// The settings file: all-or-nothing loading, the range rule for hand-edited
// bytes, the byte layout written at exit, and the save that cannot tear the file.
#include "shell_fixture.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file the defaults produce.
const std::string DEFAULT_FILE("\x06\x05\x01\x06\x07\x03\x01\x01\x02\x01\x00\x01\x01\x02", 14);
// Every field away from its default, all inside their ranges.
const std::string CUSTOM_FILE("\x07\x0a\x00\x04\x09\x02\x05\x00\x04\x00\x2a\x00\xc8\x01", 14);

class settingsFile : public ShellTest
{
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

TEST_F(settingsFile, NoFileKeepsTheDefaultsAndCreatesOneAtExit)
{
    loadSettings();
    expectDefaults();
    EXPECT_EQ(maxLevel, 99);
    saveSettings();
    EXPECT_EQ(readFile("Orbels.cfg"), DEFAULT_FILE);
}

// Short and too old files are ignored entirely: not one field is taken.
TEST_F(settingsFile, ShortOrOldFilesAreIgnoredWhole)
{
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

TEST_F(settingsFile, VersionSixAndAboveAreRead)
{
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

TEST_F(settingsFile, EveryFieldComesFromItsByte)
{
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
TEST_F(settingsFile, RoundTripRewritesVersionAndLength)
{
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
TEST_F(settingsFile, StartLevelSurvivesARestart)
{
    startLevel = 42;
    saveSettings();
    setDefaultSettings();
    loadSettings();
    EXPECT_EQ(startLevel, 42);
    EXPECT_EQ(readFile("Orbels.cfg")[10], 42);
}

// A hand-edited byte outside its range gives that field its default and
// leaves every other field as read.
TEST_F(settingsFile, OutOfRangeFieldTakesItsDefault)
{
    struct Case {
        int offset;
        unsigned char value;
        const char *field;
        int *variable;
        int expected;
    };
    const Case cases[] = {
        {1, 11, "controls[0]", &controls[0], 5}, {2, 255, "controls[1]", &controls[1], 1},
        {3, 11, "controls[2]", &controls[2], 6}, {4, 200, "controls[3]", &controls[3], 7},
        {5, 11, "controls[4]", &controls[4], 3}, {6, 0, "playerCount", &playerCount, 1},
        {6, 6, "playerCount", &playerCount, 1},  {6, 9, "playerCount", &playerCount, 1},
        {7, 2, "gameMode", &gameMode, 1},        {8, 5, "difficulty", &difficulty, 2},
        {9, 2, "soundOn", &soundOn, 1},          {10, 100, "startLevel", &startLevel, 0},
        {10, 255, "startLevel", &startLevel, 0}, {11, 2, "cursorVisible", &cursorVisible, 1},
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
        // Saved, the field goes back to the file as the game took it, though
        // the player changed nothing (in a file of the game's own version,
        // which the save does not replace whole).
        file[0] = DEFAULT_FILE[0];
        writeFile("Orbels.cfg", file);
        setDefaultSettings();
        loadSettings();
        saveSettings();
        EXPECT_EQ((unsigned char)readFile("Orbels.cfg")[c.offset], c.expected);
    }
}

TEST_F(settingsFile, RangeEndsAreAccepted)
{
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

TEST_F(settingsFile, SpareByteIsCarriedThrough)
{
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

// The file with some of its bytes set otherwise.
std::string changedFile(std::string file, std::initializer_list<std::pair<int, int>> bytes)
{
    for (const std::pair<int, int> &byte : bytes)
        file[byte.first] = (char)byte.second;
    return file;
}

// Two copies of the game open at once, in the same folder or with the same
// configuration folder: the other one saves while this one runs. This one's
// save must not put back what the other changed, but what it changed itself
// goes in, also over a field both changed; a file it would not read is
// replaced whole.
TEST_F(settingsFile, ASaveKeepsWhatAnotherCopySavedMeanwhile)
{
    const int SOUND = 9, START_LEVEL = 10, CURSOR = 11;
    struct Case {
        const char *what;
        bool removed;  // the other copy's file is gone instead
        std::string other;
        int cursor, level;  // this copy's choices
        std::string expected;
    };
    const Case cases[] = {
        {"sound off there, the cursor hidden here", false, changedFile(DEFAULT_FILE, {{SOUND, 0}}), 0, 0,
         changedFile(DEFAULT_FILE, {{SOUND, 0}, {CURSOR, 0}})},
        {"nothing changed here", false, changedFile(DEFAULT_FILE, {{SOUND, 0}, {START_LEVEL, 42}}), 1, 0,
         changedFile(DEFAULT_FILE, {{SOUND, 0}, {START_LEVEL, 42}})},
        {"both chose a start level", false, changedFile(DEFAULT_FILE, {{START_LEVEL, 42}}), 1, 7,
         changedFile(DEFAULT_FILE, {{START_LEVEL, 7}})},
        {"the file removed", true, "", 0, 0, changedFile(DEFAULT_FILE, {{CURSOR, 0}})},
        {"a short file", false, CUSTOM_FILE.substr(0, 13), 0, 0, changedFile(DEFAULT_FILE, {{CURSOR, 0}})},
        {"a longer file", false, CUSTOM_FILE + "x", 0, 0, changedFile(DEFAULT_FILE, {{CURSOR, 0}})},
        {"an older version", false, "\x05" + CUSTOM_FILE.substr(1), 0, 0, changedFile(DEFAULT_FILE, {{CURSOR, 0}})},
        {"a later version", false, "\x07" + CUSTOM_FILE.substr(1), 0, 0, changedFile(DEFAULT_FILE, {{CURSOR, 0}})},
    };
    // Read from and saved to the current folder, then the configuration folder.
    const char *places[] = {"Orbels.cfg", "config/orbels/Orbels.cfg"};
    for (const char *place : places) {
        settingsInCurrentDirectoryOnly = place == places[0];
        ASSERT_EQ(system(("mkdir -p '" + path("config/orbels") + "'").c_str()), 0);
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << place << ": " << c.what);
            writeFile(place, DEFAULT_FILE);
            setDefaultSettings();
            loadSettings();
            if (c.removed)
                ASSERT_EQ(unlink(path(place).c_str()), 0);
            else
                writeFile(place, c.other);
            cursorVisible = c.cursor;
            startLevel = c.level;
            saveSettings();
            EXPECT_EQ(readFile(place), c.expected);
        }
        ASSERT_EQ(system(("rm -rf '" + directory + "'/*").c_str()), 0);
    }
}

// A started game that found no file saves only its changes over one that a
// copy started beside it made; a second save (the display lost, then the
// exit) only what changed since the first.
TEST_F(settingsFile, TheChangesSinceTheLastSaveGoOverTheFile)
{
    const int SOUND = 9, START_LEVEL = 10, CURSOR = 11;
    loadSettings();
    writeFile("Orbels.cfg", changedFile(DEFAULT_FILE, {{START_LEVEL, 42}}));
    cursorVisible = 0;
    saveSettings();
    EXPECT_EQ(readFile("Orbels.cfg"), changedFile(DEFAULT_FILE, {{START_LEVEL, 42}, {CURSOR, 0}}));
    writeFile("Orbels.cfg", changedFile(DEFAULT_FILE, {{START_LEVEL, 42}, {CURSOR, 1}}));
    soundOn = 0;
    saveSettings();
    EXPECT_EQ(readFile("Orbels.cfg"), changedFile(DEFAULT_FILE, {{START_LEVEL, 42}, {SOUND, 0}}))
        << "the cursor shown again by the other copy stays shown";
}

// A save that cannot complete leaves the previous file as it was and no
// temporary behind.
// The folder's entries, sorted, one a line: what a save left behind.
std::string listing(const std::string &folder)
{
    std::string names;
    FILE *pipe = popen(("ls -A '" + folder + "'").c_str(), "r");
    if (!pipe)
        return "<no listing>";
    char line[512];
    while (fgets(line, sizeof line, pipe))
        names += line;
    pclose(pipe);
    return names;
}

TEST_F(settingsFile, AFailedWriteLeavesTheOldFileIntact)
{
    // A file size limit of a few bytes fails the write the way a full disk does.
    writeFile("Orbels.cfg", CUSTOM_FILE);
    setDefaultSettings();
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    saveSettings();
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(readFile("Orbels.cfg"), CUSTOM_FILE);
    EXPECT_EQ(listing(directory), "Orbels.cfg\n") << "the temporary is removed";
}

// Whatever lies under the names an older version used for its temporary, or
// beside the file, is never written through and never stops the save.
TEST_F(settingsFile, PlantedTemporariesNeitherStopTheSaveNorAreWrittenThrough)
{
    struct Case {
        const char *what;
        void (*plant)(const std::string &name, const std::string &victim);
    };
    const Case cases[] = {
        {"a link to another file",
         [](const std::string &name, const std::string &victim) {
             ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
         }},
        {"a link to nowhere", [](const std::string &name,
                                 const std::string &) { ASSERT_EQ(symlink("/nonexistent/orbels", name.c_str()), 0); }},
        {"a folder", [](const std::string &name, const std::string &) { ASSERT_EQ(mkdir(name.c_str(), 0755), 0); }},
        {"a FIFO", [](const std::string &name, const std::string &) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); }},
    };
    const std::string victim = path("victim");
    const std::string VICTIM_TEXT = "not the game's\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system(("rm -rf '" + directory + "'/* '" + directory + "'/.[!.]*").c_str()), 0);
        writeFile("victim", VICTIM_TEXT);
        writeFile("Orbels.cfg", CUSTOM_FILE);
        c.plant(path("Orbels.cfg.tmp"), victim);
        setDefaultSettings();
        saveSettings();
        EXPECT_EQ(readFile("Orbels.cfg"), DEFAULT_FILE);
        EXPECT_EQ(readFile("victim"), VICTIM_TEXT);
        struct stat info;
        ASSERT_EQ(lstat(path("Orbels.cfg").c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << "the file is a plain file, not a link";
        EXPECT_EQ(listing(directory), "Orbels.cfg\nOrbels.cfg.tmp\nvictim\n");
    }
}

TEST_F(settingsFile, ALinkedFileIsSavedToItsTarget)
{
    ASSERT_EQ(mkdir(path("shared").c_str(), 0755), 0);
    writeFile("shared/Orbels.cfg", CUSTOM_FILE);
    ASSERT_EQ(symlink("shared/Orbels.cfg", path("Orbels.cfg").c_str()), 0);
    setDefaultSettings();
    loadSettings();
    EXPECT_EQ(startLevel, 42) << "read through the link";
    startLevel = 7;
    saveSettings();
    struct stat info;
    ASSERT_EQ(lstat(path("Orbels.cfg").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    std::string expected = CUSTOM_FILE;
    expected[0] = 6;
    expected[10] = 7;
    EXPECT_EQ(readFile("shared/Orbels.cfg"), expected);
    EXPECT_EQ(listing(path("shared")), "Orbels.cfg\n") << "the temporary was made beside the target";
    EXPECT_EQ(listing(directory), "Orbels.cfg\nshared\n");
}

TEST_F(settingsFile, SpecialFilesInItsPlaceCountAsNoFile)
{
    struct Case {
        const char *what;
        void (*make)(const std::string &name);
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string &name) { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); }},
        {"a folder", [](const std::string &name) { ASSERT_EQ(mkdir(name.c_str(), 0755), 0); }},
        {"a device", [](const std::string &name) { ASSERT_EQ(symlink("/dev/zero", name.c_str()), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(system(("rm -rf '" + directory + "'/*").c_str()), 0);
        c.make(path("Orbels.cfg"));
        setDefaultSettings();
        startLevel = 3;
        // A FIFO with no writer would block a plain open for ever.
        alarm(10);
        loadSettings();
        saveSettings();
        alarm(0);
        EXPECT_EQ(startLevel, 3) << "nothing read";
        struct stat info;
        ASSERT_EQ(lstat(path("Orbels.cfg").c_str(), &info), 0);
        EXPECT_FALSE(S_ISREG(info.st_mode)) << "left as it is";
        EXPECT_EQ(listing(directory), "Orbels.cfg\n") << "no temporary left, and no save in the configuration folder";
    }
}

TEST_F(settingsFile, ParserRejectsShortInput)
{
    unsigned char bytes[14];
    for (size_t length = 0; length < 14; length++) {
        setDefaultSettings();
        std::memcpy(bytes, CUSTOM_FILE.data(), 14);
        EXPECT_FALSE(parseSettings(bytes, length)) << length;
        EXPECT_EQ(playerCount, 1);
    }
    EXPECT_FALSE(parseSettings(nullptr, 14));
}

}  // namespace
