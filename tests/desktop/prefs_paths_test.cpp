// The window preferences file (platform/sdl/sdl_prefs) and the file locations of
// platform/paths: configuration folder, data file search order, settings file place.
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/sdl/sdl_prefs.h"
#include "services/settings.h"
#include "services/sound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A fresh temporary folder with HOME and XDG_CONFIG_HOME saved and restored.
class TempTree : public ::testing::Test
{
protected:
    std::string root;
    std::string savedHome, savedXdg;
    bool hadHome = false, hadXdg = false;

    void SetUp() override
    {
        char pattern[] = "/tmp/orbels-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char *home = getenv("HOME");
        const char *xdg = getenv("XDG_CONFIG_HOME");
        hadHome = home != nullptr;
        hadXdg = xdg != nullptr;
        if (home)
            savedHome = home;
        if (xdg)
            savedXdg = xdg;
    }
    void TearDown() override
    {
        if (hadHome)
            setenv("HOME", savedHome.c_str(), 1);
        else
            unsetenv("HOME");
        if (hadXdg)
            setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }
    std::string path(const char *relative) const
    {
        return root + "/" + relative;
    }
    void write(const std::string &file, const char *text, size_t length = (size_t)-1) const
    {
        FILE *out = fopen(file.c_str(), "wb");
        ASSERT_NE(out, nullptr) << file;
        if (length == (size_t)-1)
            length = strlen(text);
        fwrite(text, 1, length, out);
        fclose(out);
    }
    std::string read(const std::string &file) const
    {
        std::string text;
        FILE *in = fopen(file.c_str(), "rb");
        if (!in)
            return "<missing>";
        int c;
        while ((c = fgetc(in)) != EOF)
            text += (char)c;
        fclose(in);
        return text;
    }
};

// Runs `body` in a child process as an unprivileged user (nobody, when the
// tests run as root, who may write anywhere); its exit code, or -1.
int asUnprivilegedUser(int (*body)(const std::string &), const std::string &root)
{
    pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (geteuid() == 0) {
            const gid_t group = 65534;
            if (chown(root.c_str(), 65534, group) != 0 || setgroups(0, nullptr) != 0 ||
                setresgid(group, group, group) != 0 || setresuid(65534, 65534, 65534) != 0)
                _exit(100);
        }
        _exit(body(root));
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

typedef TempTree ConfigDirectory;
typedef TempTree WindowPrefsFile;
typedef TempTree DataFileSearch;
typedef TempTree SettingsPlace;

TEST_F(ConfigDirectory, XdgFirstThenHomeDotConfig)
{
    char out[PATH_CAPACITY];
    setenv("HOME", "/home/player", 1);
    setenv("XDG_CONFIG_HOME", "/elsewhere/config", 1);
    ASSERT_TRUE(configDirectory(out, sizeof out));
    EXPECT_STREQ(out, "/elsewhere/config/orbels");

    // Empty or relative counts as unset.
    static const char *const UNSET[] = {"", "relative/config"};
    for (const char *value : UNSET) {
        setenv("XDG_CONFIG_HOME", value, 1);
        ASSERT_TRUE(configDirectory(out, sizeof out)) << value;
        EXPECT_STREQ(out, "/home/player/.config/orbels") << value;
    }
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(configDirectory(out, sizeof out));
    EXPECT_STREQ(out, "/home/player/.config/orbels");

    unsetenv("HOME");
    EXPECT_FALSE(configDirectory(out, sizeof out));

    // A buffer too small is a failure, not a cut path, whichever variable
    // gives the folder; one byte more than the path holds it whole.
    const std::string longHome = "/" + std::string(PATH_CAPACITY, 'h');
    struct SmallBuffer {
        const char *name;
        const char *xdg;  // null: unset
        const char *home;
        const char *whole;
    };
    const SmallBuffer cases[] = {
        {"XDG_CONFIG_HOME", "/elsewhere/config", "/home/player", "/elsewhere/config/orbels"},
        {"HOME", nullptr, "/home/player", "/home/player/.config/orbels"},
        {"XDG_CONFIG_HOME with a trailing slash", "/x/", nullptr, "/x//orbels"},
        {"a HOME longer than any path", nullptr, longHome.c_str(), nullptr},
    };
    for (const SmallBuffer &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        if (c.home)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        if (!c.whole) {
            EXPECT_FALSE(configDirectory(out, sizeof out));
            continue;
        }
        const int length = (int)strlen(c.whole);
        EXPECT_FALSE(configDirectory(out, 8));
        EXPECT_FALSE(configDirectory(out, length));
        ASSERT_TRUE(configDirectory(out, length + 1));
        EXPECT_STREQ(out, c.whole);
    }
}

TEST_F(WindowPrefsFile, RoundTripThroughTheConfigFolder)
{
    setenv("XDG_CONFIG_HOME", path("config").c_str(), 1);
    WindowPrefs prefs = {0, 0};
    EXPECT_FALSE(loadWindowPrefs(&prefs)) << "no file yet";
    EXPECT_EQ(prefs.scale, 0);

    static const WindowPrefs CASES[] = {{2, 0}, {3, 1}, {0, 1}, {PREFS_MAX_SCALE, 0}};
    for (const WindowPrefs &written : CASES) {
        ASSERT_TRUE(saveWindowPrefs(&written)) << "creates the missing folders";
        WindowPrefs back = {-1, -1};
        ASSERT_TRUE(loadWindowPrefs(&back));
        EXPECT_EQ(back.scale, written.scale);
        EXPECT_EQ(back.fullscreen, written.fullscreen);
    }
    // Only our own file is there: no temporary left behind, and never Orbels.cfg.
    std::string listing = path("listing");
    std::string command = "ls -A '" + path("config/orbels") + "' > '" + listing + "'";
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_EQ(read(listing), "window.conf\n");
}

TEST_F(WindowPrefsFile, MalformedFilesAreIgnoredWhole)
{
    struct Case {
        const char *text;
        bool loads;
        int scale, fullscreen;
    };
    static const Case CASES[] = {
        {"scale=3\nfullscreen=1\n", true, 3, 1},
        {"# comment\n\nscale=2\r\nfullscreen=0\r\n", true, 2, 0},
        {"fullscreen=1", true, 5, 1},            // no newline at the end, scale kept
        {"scale=2\ncolour=blue\n", true, 2, 0},  // an unknown key is skipped
        {"", true, 5, 0},
        {"scale=2\nfullscreen=2\n", false, 5, 0},
        {"scale=-1\n", false, 5, 0},
        {"scale=17\n", false, 5, 0},
        {"scale=2x\n", false, 5, 0},
        {"scale=\n", false, 5, 0},
        {"scale 2\n", false, 5, 0},
        {"fullscreen=1\nscale=99999999999999999999\n", false, 5, 0},
    };
    std::string file = path("window.conf");
    for (const Case &c : CASES) {
        write(file, c.text);
        WindowPrefs prefs = {5, 0};
        EXPECT_EQ(loadWindowPrefsFrom(file.c_str(), &prefs), c.loads) << c.text;
        EXPECT_EQ(prefs.scale, c.scale) << c.text;
        EXPECT_EQ(prefs.fullscreen, c.fullscreen) << c.text;
    }
    // A NUL inside, and a file far too large to be ours.
    write(file, "scale=2\0\n", 9);
    WindowPrefs prefs = {5, 0};
    EXPECT_FALSE(loadWindowPrefsFrom(file.c_str(), &prefs));
    std::string large(10000, '#');
    write(file, large.c_str());
    EXPECT_FALSE(loadWindowPrefsFrom(file.c_str(), &prefs));
    // A folder in its place, and a file we may not read (root may read any,
    // so an unprivileged user tries).
    EXPECT_FALSE(loadWindowPrefsFrom(root.c_str(), &prefs));
    EXPECT_EQ(prefs.scale, 5);
    auto unreadable = [](const std::string &root) -> int {
        const std::string file = root + "/unreadable.conf";
        FILE *out = fopen(file.c_str(), "wb");
        if (!out || fputs("scale=2\n", out) < 0 || fclose(out) != 0)
            return 1;
        if (chmod(file.c_str(), 0) != 0)
            return 2;
        WindowPrefs prefs = {5, 0};
        if (loadWindowPrefsFrom(file.c_str(), &prefs))
            return 3;
        return prefs.scale == 5 ? 0 : 4;
    };
    EXPECT_EQ(asUnprivilegedUser(unreadable, root), 0);
}

TEST_F(WindowPrefsFile, AFailedWriteLeavesTheOldFile)
{
    std::string file = path("window.conf");
    write(file, "scale=3\n");
    WindowPrefs prefs = {2, 1};
    // The temporary cannot be made in a missing folder; the rename never happens.
    EXPECT_FALSE(saveWindowPrefsTo(path("missing/window.conf").c_str(), &prefs));
    EXPECT_EQ(read(file), "scale=3\n");
    ASSERT_TRUE(saveWindowPrefsTo(file.c_str(), &prefs));
    WindowPrefs back = {0, 0};
    ASSERT_TRUE(loadWindowPrefsFrom(file.c_str(), &back));
    EXPECT_EQ(back.scale, 2);
    EXPECT_EQ(back.fullscreen, 1);
}

TEST_F(DataFileSearch, SoundsFromCurrentThenProgramThenInstalledFolder)
{
    // Four places that may each hold sounds/start.wav: the current folder, the
    // program's, the data folder of the prefix the program sits in, the configured one.
    static const char *const FOLDERS[] = {"cwd",       "prefix", "prefix/bin", "prefix/share", "prefix/share/orbels",
                                          "configured"};
    for (const char *folder : FOLDERS)
        ASSERT_EQ(mkdir(path(folder).c_str(), 0755), 0) << folder;
    char saved[PATH_CAPACITY];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(path("cwd").c_str()), 0);
    std::string exe = path("prefix/bin"), relocated = path("prefix/share/orbels"), data = path("configured");
    char savedProgram[SOUND_PATH_CAPACITY], savedInstalled[SOUND_PATH_CAPACITY];
    strcpy(savedProgram, programFolder);
    strcpy(savedInstalled, installedFolder);
    snprintf(programFolder, sizeof programFolder, "%s/", exe.c_str());
    snprintf(installedFolder, sizeof installedFolder, "%s/", data.c_str());

    struct Case {
        bool inCwd, inExe, inRelocated, inData;
        std::string expected;
    };
    const Case CASES[] = {
        {true, true, true, true, "sounds/start.wav"},
        {false, true, true, true, exe + "/sounds/start.wav"},
        {false, false, true, true, exe + "/../share/orbels/sounds/start.wav"},
        {false, false, false, true, data + "/sounds/start.wav"},
        {true, false, false, true, "sounds/start.wav"},
        {false, false, false, false, ""},
    };
    const std::string places[4] = {path("cwd"), exe, relocated, data};
    for (const Case &c : CASES) {
        const bool present[4] = {c.inCwd, c.inExe, c.inRelocated, c.inData};
        for (int i = 0; i < 4; i++) {
            ASSERT_EQ(system(("rm -rf '" + places[i] + "/sounds'").c_str()), 0);
            if (!present[i])
                continue;
            ASSERT_EQ(mkdir((places[i] + "/sounds").c_str(), 0755), 0);
            write(places[i] + "/sounds/start.wav", "RIFF");
        }
        char out[SOUND_PATH_CAPACITY];
        EXPECT_EQ(findSoundFile("start.wav", out, sizeof out), !c.expected.empty());
        EXPECT_EQ(std::string(out), c.expected);
    }
    // An empty sound file does not count: the search goes on to the next folder.
    ASSERT_EQ(mkdir(path("cwd/sounds").c_str(), 0755), 0);
    write(path("cwd/sounds/start.wav"), "");
    char out[SOUND_PATH_CAPACITY];
    EXPECT_FALSE(findSoundFile("start.wav", out, sizeof out));
    ASSERT_EQ(mkdir((data + "/sounds").c_str(), 0755), 0);
    write(data + "/sounds/start.wav", "RIFF");
    EXPECT_TRUE(findSoundFile("start.wav", out, sizeof out));
    EXPECT_EQ(std::string(out), data + "/sounds/start.wav");

    strcpy(programFolder, savedProgram);
    strcpy(installedFolder, savedInstalled);
    ASSERT_EQ(chdir(saved), 0);
}

TEST(InstalledFolder, IsTheConfiguredDataFolder)
{
    EXPECT_EQ(std::string(installedFolder), std::string(ORBELS_INSTALLED_DATA_DIR) + "/");
}

TEST_F(SettingsPlace, ReadOnlyCurrentFolderSendsTheFileToXdg)
{
    // The child finds the place in a read-only current folder and saves there.
    auto body = [](const std::string &root) -> int {
        if (mkdir((root + "/readonly").c_str(), 0555) != 0)
            return 1;
        setenv("XDG_CONFIG_HOME", (root + "/xdg").c_str(), 1);
        if (chdir((root + "/readonly").c_str()) != 0)
            return 2;
        char out[PATH_CAPACITY];
        bool inCurrent = true;
        if (!settingsReadPath(out, sizeof out, &inCurrent))
            return 3;
        if (inCurrent || std::string(out) != root + "/xdg/orbels/Orbels.cfg")
            return 4;
        if (!settingsConfigPath(true, out, sizeof out))
            return 5;
        return replaceFileSafely(out, "0123456789abcd", 14) ? 0 : 6;
    };
    ASSERT_EQ(asUnprivilegedUser(body, root), 0);
    EXPECT_EQ(read(path("xdg/orbels/Orbels.cfg")), "0123456789abcd");
    struct stat info;
    EXPECT_NE(stat(path("readonly/Orbels.cfg").c_str(), &info), 0);
}

// Two copies of the game started in a read-only folder, the configuration
// folder still without settings: both read the file here, and both save to
// the configuration folder. The one that ends last must write only its own
// changes over what the other saved there, not the whole of what it read.
TEST_F(SettingsPlace, CopiesStartedInAReadOnlyFolderKeepEachOthersChanges)
{
    auto body = [](const std::string &root) -> int {
        const std::string here = root + "/readonly";
        const std::string settings("\x06\x05\x01\x06\x07\x03\x01\x01\x02\x01\x2a\x01\x01\x02", 14);
        if (mkdir(here.c_str(), 0755) != 0 || !replaceFileSafely((here + "/Orbels.cfg").c_str(), settings.data(), 14) ||
            chmod(here.c_str(), 0555) != 0)
            return 1;
        setenv("XDG_CONFIG_HOME", (root + "/xdg").c_str(), 1);
        if (chdir(here.c_str()) != 0)
            return 2;
        setDefaultSettings();
        loadSettings();
        if (startLevel != 42)
            return 3;
        // The other copy switched the sound off and ended first.
        std::string other = settings;
        other[9] = 0;
        char config[PATH_CAPACITY];
        if (!settingsConfigPath(true, config, sizeof config) || !replaceFileSafely(config, other.data(), 14))
            return 4;
        cursorVisible = 0;
        saveSettings();
        setDefaultSettings();
        return 0;
    };
    ASSERT_EQ(asUnprivilegedUser(body, root), 0);
    std::string expected("\x06\x05\x01\x06\x07\x03\x01\x01\x02\x00\x2a\x00\x01\x02", 14);
    EXPECT_EQ(read(path("xdg/orbels/Orbels.cfg")), expected) << "the other copy's sound switched back on";
}

// The place is chosen at start-up and the save comes at exit: a link put in the
// current file's place in between (a checkout while the game runs) is left as
// it is, and the save goes to the configuration folder instead.
TEST_F(SettingsPlace, ALinkPutHereWhileTheGameRunsIsNotWrittenThrough)
{
    ASSERT_EQ(mkdir(path("cwd").c_str(), 0755), 0);
    setenv("XDG_CONFIG_HOME", path("xdg").c_str(), 1);
    const std::string settings("\x06\x05\x01\x06\x07\x03\x01\x01\x02\x01\x2a\x01\x01\x02", 14);
    write(path("cwd/Orbels.cfg"), settings.data(), settings.size());
    write(path("notes.txt"), "my precious notes\n");
    char saved[PATH_CAPACITY];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    // An older file in the configuration folder, from before the game was
    // played here: the settings read here replace it whole, not merged into it.
    ASSERT_EQ(system(("mkdir -p '" + path("xdg/orbels") + "'").c_str()), 0);
    const std::string older("\x06\x01\x05\x01\x06\x07\x03\x00\x00\x00\x00\x00\x00\x00", 14);
    write(path("xdg/orbels/Orbels.cfg"), older.data(), older.size());
    ASSERT_EQ(chdir(path("cwd").c_str()), 0);
    setDefaultSettings();
    loadSettings();
    EXPECT_EQ(startLevel, 42) << "the file here is read";
    ASSERT_EQ(unlink("Orbels.cfg"), 0);
    ASSERT_EQ(symlink("../notes.txt", "Orbels.cfg"), 0);
    saveSettings();
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(read(path("notes.txt")), "my precious notes\n");
    EXPECT_EQ(read(path("xdg/orbels/Orbels.cfg")), settings);
    struct stat info;
    ASSERT_EQ(lstat(path("cwd/Orbels.cfg").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    setDefaultSettings();
}

TEST_F(WindowPrefsFile, TheWindowSizeRoundTripsAndAnOlderFileStillLoads)
{
    struct Case {
        const char *text;
        bool loads;
        int width, height, fullscreen;
    };
    static const Case CASES[] = {
        {"width=1700\nheight=1050\nfullscreen=0\n", true, 1700, 1050, 0},
        {"scale=2\nfullscreen=1\n", true, 7, 9, 1},  // an earlier version's file: the size is left alone
        {"width=0\nheight=0\n", true, 0, 0, 0},      // the size the desktop allows
        {"width=32767\nheight=1\n", true, 32767, 1, 0},
        {"width=-1\nheight=500\n", false, 7, 9, 0},
        {"width=32768\n", false, 7, 9, 0},
        {"height=12x\n", false, 7, 9, 0},
    };
    std::string file = path("window.conf");
    for (const Case &c : CASES) {
        write(file, c.text);
        WindowPrefs prefs = {0, 0, 7, 9};
        EXPECT_EQ(loadWindowPrefsFrom(file.c_str(), &prefs), c.loads) << c.text;
        EXPECT_EQ(prefs.width, c.width) << c.text;
        EXPECT_EQ(prefs.height, c.height) << c.text;
        EXPECT_EQ(prefs.fullscreen, c.fullscreen) << c.text;
    }
    WindowPrefs written = {0, 1, 1216, 973};
    ASSERT_TRUE(saveWindowPrefsTo(file.c_str(), &written));
    WindowPrefs back = {-1, -1, -1, -1};
    ASSERT_TRUE(loadWindowPrefsFrom(file.c_str(), &back));
    EXPECT_EQ(back.width, 1216);
    EXPECT_EQ(back.height, 973);
    EXPECT_EQ(back.fullscreen, 1);
}

// Two copies of the game open at once: the other one saved its window while
// this one ran. This one writes only what it changed itself, so neither the
// other's size nor its fullscreen comes undone; a file it cannot read is
// replaced whole.
TEST_F(WindowPrefsFile, ASaveKeepsWhatAnotherCopySavedMeanwhile)
{
    struct Case {
        const char *what;
        const char *other;  // the file as the other copy left it; null: none
        WindowPrefs now;    // this copy's, which started from all zeroes
        WindowPrefs expected;
    };
    static const Case CASES[] = {
        {"fullscreen here, a size there", "fullscreen=0\nwidth=800\nheight=600\n", {0, 1, 0, 0}, {0, 1, 800, 600}},
        {"a size here, fullscreen there", "fullscreen=1\nwidth=0\nheight=0\n", {0, 0, 1000, 700}, {0, 1, 1000, 700}},
        {"a size in both", "width=800\nheight=600\n", {0, 0, 1000, 700}, {0, 0, 1000, 700}},
        {"only the height here", "width=800\nheight=600\n", {0, 0, 0, 700}, {0, 0, 0, 700}},
        {"nothing changed here", "fullscreen=1\nwidth=800\nheight=600\n", {0, 0, 0, 0}, {0, 1, 800, 600}},
        {"an earlier version's scale", "scale=3\nfullscreen=0\n", {0, 1, 0, 0}, {3, 1, 0, 0}},
        {"no file", nullptr, {0, 1, 1000, 700}, {0, 1, 1000, 700}},
        {"a malformed file", "fullscreen=2\nwidth=800\nheight=600\n", {0, 0, 1000, 0}, {0, 0, 1000, 0}},
    };
    const std::string file = path("window.conf");
    const WindowPrefs started = {0, 0, 0, 0};
    for (const Case &c : CASES) {
        SCOPED_TRACE(c.what);
        unlink(file.c_str());
        if (c.other)
            write(file, c.other);
        ASSERT_TRUE(saveChangedWindowPrefsTo(file.c_str(), &started, &c.now));
        WindowPrefs back = {-1, -1, -1, -1};
        ASSERT_TRUE(loadWindowPrefsFrom(file.c_str(), &back));
        EXPECT_EQ(back.scale, c.expected.scale);
        EXPECT_EQ(back.fullscreen, c.expected.fullscreen);
        EXPECT_EQ(back.width, c.expected.width);
        EXPECT_EQ(back.height, c.expected.height);
    }
}

}  // namespace
