// The installed tree and the Debian package: scripts/install-tree of this
// build into a temporary prefix (what make install and make uninstall run),
// the files a desktop and a software centre expect, their validators, the
// uninstall, and the .deb that cpack makes from the same install rules.
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/scratch.h"

namespace {

const char APP_ID[] = "io.github.orbels.Orbels";
const int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
const char *const SOUNDS[] = {"start", "end", "collide", "destroy1", "destroy2", "creator1", "creator2"};

bool readPngSize(const std::string &path, int *width, int *height, bool *hasAlpha)
{
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    *width = (int)image.width;
    *height = (int)image.height;
    *hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png_image_free(&image);
    return true;
}

bool isFile(const std::string &path, bool executable = false)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
           (!executable || access(path.c_str(), X_OK) == 0);
}

bool haveTool(const char *name)
{
    return runShell(std::string("command -v ") + name + " > /dev/null 2>&1") == 0;
}

// What `find DIR -mindepth 1` lists, sorted: empty for an empty folder.
std::string listTree(const std::string &directory)
{
    std::string out = directory + ".list";
    runShell("find '" + directory + "' -mindepth 1 | sort > '" + out + "'");
    std::string text = readFile(out);
    unlink(out.c_str());
    return text;
}

const std::string INSTALL_TREE = ORBELS_SOURCE_DIR "/scripts/install-tree";

class Install : public ScratchTest
{
protected:
    void SetUp() override
    {
        if (!ORBELS_GAME_BUILT)
            GTEST_SKIP() << "built without the SDL game";
        ScratchTest::SetUp();
    }

    // before: shell words put ahead of the script, a variable or a umask.
    int install(const std::string &prefix, const std::string &before = "")
    {
        return runShell(before + " '" + INSTALL_TREE + "' '" ORBELS_BINARY_DIR "' '" + prefix + "' > '" + directory +
                        "/install.log' 2>&1");
    }
    int uninstall(const std::string &prefix, const std::string &before = "")
    {
        return runShell(before + " '" + INSTALL_TREE + "' --uninstall '" + prefix + "' > '" + directory +
                        "/uninstall.log' 2>&1");
    }
};

TEST_F(Install, TreeHoldsTheGameAndPassesTheDesktopValidators)
{
    std::string prefix = directory + "/prefix";
    ASSERT_EQ(install(prefix), 0) << read("install.log");

    EXPECT_TRUE(isFile(prefix + "/bin/orbels", true));
    for (const char *name : SOUNDS)
        EXPECT_TRUE(isFile(prefix + "/share/orbels/sounds/" + name + ".wav")) << name;
    EXPECT_TRUE(isFile(prefix + "/share/man/man6/orbels.6"));
    EXPECT_NE(readFile(prefix + "/share/doc/orbels/copyright").find("SPDX-License-Identifier: MIT"), std::string::npos);
    for (const char *shot : {"sector", "title", "briefing"}) {
        int width = 0, height = 0;
        bool alpha = false;
        EXPECT_TRUE(readPngSize(prefix + "/share/orbels/screenshots/" + shot + ".png", &width, &height, &alpha))
            << shot;
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 512);
    }
    for (int size : ICON_SIZES) {
        std::string side = std::to_string(size);
        std::string icon = prefix + "/share/icons/hicolor/" + side + "x" + side + "/apps/" + APP_ID + ".png";
        int width = 0, height = 0;
        bool alpha = false;
        ASSERT_TRUE(readPngSize(icon, &width, &height, &alpha)) << icon;
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
        EXPECT_TRUE(alpha) << "the icon is round, its corners transparent";
    }

    // The entry, named after the metainfo's id, starts what we install and
    // shows the icon we install; the metainfo names the entry and the program.
    std::string entry = prefix + "/share/applications/" + APP_ID + ".desktop";
    std::string metainfo = prefix + "/share/metainfo/" + APP_ID + ".metainfo.xml";
    std::string entryText = readFile(entry), metainfoText = readFile(metainfo);
    EXPECT_NE(entryText.find("\nExec=orbels\n"), std::string::npos) << entryText;
    EXPECT_NE(entryText.find(std::string("\nIcon=") + APP_ID + "\n"), std::string::npos) << entryText;
    EXPECT_NE(entryText.find("\nCategories=Game;ArcadeGame;\n"), std::string::npos);
    EXPECT_NE(metainfoText.find(std::string("<id>") + APP_ID + "</id>"), std::string::npos);
    EXPECT_NE(metainfoText.find(std::string(">") + APP_ID + ".desktop</launchable>"), std::string::npos);
    EXPECT_NE(metainfoText.find("<binary>orbels</binary>"), std::string::npos);
    EXPECT_NE(metainfoText.find("<project_license>MIT</project_license>"), std::string::npos);
    EXPECT_NE(metainfoText.find("<release version=\"" ORBELS_VERSION "\""), std::string::npos);

    ASSERT_TRUE(haveTool("desktop-file-validate") && haveTool("appstreamcli"))
        << "the validators come with scripts/install-deps test";
    EXPECT_EQ(runShell("desktop-file-validate '" + entry + "' > '" + directory + "/entry.log' 2>&1"), 0)
        << read("entry.log");
    EXPECT_EQ(runShell("appstreamcli validate --no-net '" + metainfo + "' > '" + directory + "/meta.log' 2>&1"), 0)
        << read("meta.log");

    // The installed program answers for itself, and its manual lists every
    // option its --help names.
    EXPECT_EQ(runShell("'" + prefix + "/bin/orbels' --version > '" + directory + "/version.txt'"), 0);
    EXPECT_EQ(read("version.txt"), "orbels " ORBELS_VERSION "\n");
    // Printed into a full device, or into a standard output it was started
    // without, neither is a success.
    for (const char *output : {"> /dev/full", ">&-"}) {
        for (const char *option : {"--version", "--help"}) {
            EXPECT_EQ(
                runShell("'" + prefix + "/bin/orbels' " + option + " " + output + " 2> '" + directory + "/full.txt'"),
                2)
                << option << " " << output;
            EXPECT_NE(read("full.txt").find("cannot write the standard output"), std::string::npos) << read("full.txt");
        }
    }
    ASSERT_EQ(runShell("'" + prefix + "/bin/orbels' --help > '" + directory + "/help.txt'"), 0);
    std::string help = read("help.txt"), manual = readFile(prefix + "/share/man/man6/orbels.6");
    int options = 0;
    for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        size_t end = at + 2;
        while (end < help.size() && (islower((unsigned char)help[end]) || help[end] == '-'))
            end++;
        std::string name = help.substr(at + 2, end - at - 2);
        EXPECT_NE(manual.find("\\-\\-" + name), std::string::npos) << "--" << name << " is not in the manual";
        options++;
    }
    EXPECT_GE(options, 4) << help;
    // Asked for, not looked for: a check left out where man is missing would pass unseen.
    ASSERT_TRUE(haveTool("man")) << "man comes with scripts/install-deps test";
    EXPECT_EQ(runShell("MANWIDTH=80 man -l '" + prefix + "/share/man/man6/orbels.6' 2>&1 | grep -q 'ORBELS(6)'"), 0)
        << "the manual page renders";
}

// The uninstall removes what the install wrote and the folders it made,
// also after a second install over the first, and leaves alone what was
// there before: here a folder of the player's with a file in it. The first
// prefix holds a space, '&' and '|', which a shell or sed would take apart.
TEST_F(Install, UninstallLeavesThePrefixAsItWas)
{
    std::string fresh = directory + "/fresh prefix & a|b";
    ASSERT_EQ(mkdir(fresh.c_str(), 0755), 0);
    ASSERT_EQ(install(fresh), 0) << read("install.log");
    ASSERT_EQ(install(fresh), 0) << read("install.log");
    ASSERT_TRUE(isFile(fresh + "/share/orbels/install-manifest"));
    std::string manifest = readFile(fresh + "/share/orbels/install-manifest");
    EXPECT_NE(manifest.find("\n" + fresh + "/bin/orbels\n"), std::string::npos) << manifest;
    ASSERT_EQ(uninstall(fresh), 0) << read("uninstall.log");
    EXPECT_EQ(listTree(fresh), "");
    // A prefix whose parents are not there either: the install makes them,
    // so the uninstall takes them away.
    std::string nested = directory + "/made & a|b/by/the install";
    ASSERT_EQ(install(nested), 0) << read("install.log");
    ASSERT_EQ(uninstall(nested), 0) << read("uninstall.log");
    EXPECT_NE(runShell("[ -e '" + directory + "/made & a|b' ]"), 0) << listTree(directory + "/made & a|b");

    std::string used = directory + "/used";
    ASSERT_EQ(runShell("mkdir -p '" + used + "/share/applications' '" + used + "/share/man/man6'"), 0);
    writeFile(used + "/share/applications/other.desktop", "[Desktop Entry]\n");
    std::string before = listTree(used);
    ASSERT_EQ(install(used), 0) << read("install.log");
    ASSERT_EQ(uninstall(used), 0) << read("uninstall.log");
    EXPECT_EQ(listTree(used), before);

    // Nothing installed there: a clear refusal, not a silent success.
    EXPECT_NE(uninstall(used), 0);
    EXPECT_NE(read("uninstall.log").find("nothing to uninstall"), std::string::npos) << read("uninstall.log");
}

// An install over an earlier one takes away the files of the earlier
// manifest that it no longer writes (here one an older version installed,
// faked into its manifest), so neither the disk nor the uninstall is left
// with it; a file of the player's in our folders stays. The second install
// may reach the prefix by another path than the first, through a symlink,
// and must then remove nothing it writes itself.
TEST_F(Install, ReinstallRemovesWhatTheEarlierInstallWroteAndThisOneDoesNot)
{
    struct PathCase {
        const char *name;
        const char *first, *second;  // under the scratch folder; "real" is the prefix folder
    };
    const PathCase cases[] = {
        {"same path", "real", "real"},
        {"through a symlink, then the folder itself", "link", "real"},
        {"the folder itself, then through a symlink", "real", "link"},
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string top = directory + "/" + c.name + " & a|b";
        std::string real = top + "/real", first = top + "/" + c.first, second = top + "/" + c.second;
        ASSERT_EQ(runShell("mkdir -p '" + real + "' && ln -s real '" + top + "/link'"), 0);
        ASSERT_EQ(install(first), 0) << read("install.log");
        std::string retired = "/share/orbels/retired/old.dat", mine = "/share/orbels/sounds/mine.wav";
        ASSERT_EQ(mkdir((real + "/share/orbels/retired").c_str(), 0755), 0);
        writeFile(real + retired, "an older version's data\n");
        writeFile(real + mine, "the player's own\n");
        std::string manifest = real + "/share/orbels/install-manifest";
        writeFile(manifest, readFile(manifest) + first + "/share/orbels/retired/\n" + first + retired + "\n");

        ASSERT_EQ(install(second), 0) << read("install.log");
        EXPECT_TRUE(isFile(real + "/bin/orbels", true)) << "removed a file the install has just written";
        EXPECT_TRUE(isFile(real + "/share/orbels/sounds/start.wav"));
        EXPECT_FALSE(isFile(real + retired)) << "left behind by the new install";
        EXPECT_TRUE(isFile(real + mine));
        EXPECT_EQ(readFile(manifest).find("old.dat"), std::string::npos) << readFile(manifest);

        ASSERT_EQ(uninstall(second), 0) << read("uninstall.log");
        EXPECT_EQ(listTree(real),
                  real + "/share\n" + real + "/share/orbels\n" + real + "/share/orbels/sounds\n" + real + mine + "\n");
    }
}

// An install or an uninstall that fails half-way, the way a full disk or a
// busy file makes it, or that is stopped, reports the failure and leaves a
// manifest that names everything still on disk, the earlier one whole where
// the new one cannot be written: the uninstall run afterwards clears the
// prefix. A stopped install leaves nothing in TMPDIR either
// (kill stands in for Ctrl+C, which a shell started in the background
// ignores). The failing tool is a wrapper ahead of the real one on PATH.
TEST_F(Install, StepCutShortLeavesTheRestKnownToTheUninstall)
{
    struct FailCase {
        const char *name;
        const char *tool, *script;  // the wrapper, after it has run the real tool or not
        bool failingInstall;
        bool overEarlier;  // the failing install goes over one that went well
    };
    const FailCase cases[] = {
        {"install stops after copying the tree", "cp",
         "/bin/cp \"$@\"\ncase \"$2\" in */.) echo 'cp: No space left on device' >&2; exit 1 ;; esac\n", true, false},
        {"install over an earlier one cannot write its manifest", "cp",
         "case \"$2\" in */install-manifest*) : > \"$2\"; echo 'cp: No space left on device' >&2; exit 1 ;; esac\n"
         "exec /bin/cp \"$@\"\n",
         true, true},
        {"install over an earlier one is stopped", "cmake", "kill -TERM $PPID\nexit 0\n", true, true},
        {"uninstall fails on one sound", "rm",
         "case \"$*\" in *start.wav) echo 'rm: Device or resource busy' >&2; exit 1 ;; esac\nexec /bin/rm \"$@\"\n",
         false, true},
    };
    const std::string tmp = directory + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
    for (const FailCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string top = directory + "/" + c.tool, fake = top + "/fake", prefix = top + "/prefix & a|b";
        ASSERT_EQ(runShell("mkdir -p '" + fake + "'"), 0);
        writeFile(fake + "/" + c.tool, std::string("#!/bin/sh\n") + c.script);
        ASSERT_EQ(chmod((fake + "/" + c.tool).c_str(), 0755), 0);
        std::string failing = "TMPDIR='" + tmp + "' PATH='" + fake + "':\"$PATH\"";
        if (c.overEarlier) {
            ASSERT_EQ(install(prefix), 0) << read("install.log");
        }
        if (c.failingInstall) {
            EXPECT_NE(install(prefix, failing), 0) << read("install.log");
            EXPECT_TRUE(isFile(prefix + "/bin/orbels")) << "the wrapper did not copy the tree";
        } else {
            EXPECT_NE(uninstall(prefix, failing), 0) << read("uninstall.log");
            EXPECT_TRUE(isFile(prefix + "/share/orbels/sounds/start.wav"));
        }
        EXPECT_EQ(listTree(tmp), "") << "left in TMPDIR";
        ASSERT_EQ(uninstall(prefix), 0) << read("uninstall.log");
        EXPECT_EQ(listTree(top), fake + "\n" + fake + "/" + c.tool + "\n");
    }
}

// An install over the one whose game is running replaces it: the running
// program cannot be written into, only replaced by a new file.
TEST_F(Install, ReinstallWhileTheGameRuns)
{
    std::string prefix = directory + "/prefix", game = prefix + "/bin/orbels";
    ASSERT_EQ(install(prefix), 0) << read("install.log");
    ASSERT_EQ(mkdir((directory + "/home").c_str(), 0755), 0);
    // The game on SDL's dummy drivers, waited for until it is the program
    // running (exit code 99 if it never is), then the install; the game is
    // stopped whatever the result.
    int status =
        runShell("cd '" + directory + "/home' && HOME=\"$PWD\" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" + game +
                 "' > /dev/null 2>&1 & pid=$!; i=0; while [ \"$(readlink /proc/$pid/exe)\" != '" + game +
                 "' ]; do i=$((i + 1)); [ $i -lt 100 ] || { kill $pid; exit 99; }; sleep 0.05; done; '" + INSTALL_TREE +
                 "' '" ORBELS_BINARY_DIR "' '" + prefix + "' > '" + directory +
                 "/install.log' 2>&1; rc=$?; kill $pid; wait $pid; exit $rc");
    ASSERT_NE(status, 99) << "the installed game did not start";
    EXPECT_EQ(status, 0) << read("install.log");
    EXPECT_TRUE(isFile(game, true));
}

// With DESTDIR the tree goes under it, as a packager stages it, and nothing
// into the prefix itself; the manifest names the final paths, and the
// uninstall with the same DESTDIR takes the staged prefix away again, with
// the folders above it that the install made there.
TEST_F(Install, DestdirStagesTheTreeAndTheUninstallTakesItFromThere)
{
    std::string prefix = directory + "/prefix", stage = directory + "/stage";
    ASSERT_EQ(install(prefix, "DESTDIR='" + stage + "'"), 0) << read("install.log");
    EXPECT_FALSE(isFile(prefix + "/bin/orbels")) << "installed into the prefix, not under DESTDIR";
    EXPECT_TRUE(isFile(stage + prefix + "/bin/orbels", true));
    std::string manifest = readFile(stage + prefix + "/share/orbels/install-manifest");
    EXPECT_NE(manifest.find("\n" + prefix + "/bin/orbels\n"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find(stage), std::string::npos) << manifest;
    ASSERT_EQ(uninstall(prefix, "DESTDIR='" + stage + "'"), 0) << read("uninstall.log");
    EXPECT_EQ(listTree(stage), "") << "the folders made above the prefix stay";
}

// The installed tree is for every user of the machine, whatever the umask of
// whoever installs it: the program 755, the data 644, new folders 755.
TEST_F(Install, ModesDoNotFollowTheInstallersUmask)
{
    std::string prefix = directory + "/prefix";
    ASSERT_EQ(install(prefix, "umask 077;"), 0) << read("install.log");
    struct ModeCase {
        std::string path;
        mode_t mode;
    };
    const ModeCase modes[] = {
        {prefix + "/bin/orbels", 0755},
        {prefix + "/share/orbels/sounds/start.wav", 0644},
        {prefix + "/share/applications/" + std::string(APP_ID) + ".desktop", 0644},
        {prefix + "/share/icons/hicolor/48x48/apps/" + std::string(APP_ID) + ".png", 0644},
        {prefix + "/share/orbels/sounds", 0755},
        {prefix + "/share/icons/hicolor/48x48/apps", 0755},
        {prefix, 0755},
    };
    for (const ModeCase &c : modes) {
        struct stat info;
        ASSERT_EQ(stat(c.path.c_str(), &info), 0) << c.path;
        EXPECT_EQ(info.st_mode & 07777, c.mode) << c.path << " has mode " << std::oct << (info.st_mode & 07777);
    }
}

// cpack builds the .deb from the same install rules; it names the real
// libraries the binary needs, carries the licence, manual and metainfo,
// passes lintian, and the game unpacked from it starts and reads its sounds
// from its own tree.
// It is packed under a umask of 077, which must not reach the modes inside.
TEST_F(Install, DebianPackageIsSaneAndItsGameRuns)
{
    ASSERT_TRUE(haveTool("dpkg-deb") && haveTool("dpkg-shlibdeps"))
        << "the packaging tools come with scripts/install-deps test";
    ASSERT_EQ(runShell("umask 077; cpack --config '" ORBELS_BINARY_DIR "/CPackConfig.cmake' -B '" + directory +
                       "/out' > '" + directory + "/cpack.log' 2>&1"),
              0)
        << read("cpack.log");
    std::string deb = directory + "/out/orbels_" ORBELS_VERSION "_" + "*.deb";
    ASSERT_EQ(runShell("dpkg-deb --info " + deb + " > '" + directory + "/info.txt'"), 0);
    ASSERT_EQ(runShell("dpkg-deb --contents " + deb + " > '" + directory + "/contents.txt'"), 0);
    std::string info = read("info.txt"), contents = read("contents.txt");
    EXPECT_NE(info.find(" Package: orbels\n"), std::string::npos) << info;
    EXPECT_NE(info.find(" Version: " ORBELS_VERSION "\n"), std::string::npos) << info;
    EXPECT_NE(info.find(" Section: games\n"), std::string::npos) << info;
    size_t depends = info.find(" Depends: ");
    ASSERT_NE(depends, std::string::npos) << info;
    std::string dependsLine = info.substr(depends, info.find('\n', depends) - depends);
    EXPECT_NE(dependsLine.find("libsdl2-2.0-0"), std::string::npos) << dependsLine;
    EXPECT_NE(dependsLine.find("libc6"), std::string::npos) << dependsLine;
    for (const std::string &file :
         {std::string("./usr/games/orbels"), std::string("./usr/share/doc/orbels/copyright"),
          std::string("./usr/share/man/man6/orbels.6.gz"), std::string("./usr/share/orbels/sounds/start.wav"),
          "./usr/share/metainfo/" + std::string(APP_ID) + ".metainfo.xml",
          "./usr/share/applications/" + std::string(APP_ID) + ".desktop",
          "./usr/share/icons/hicolor/256x256/apps/" + std::string(APP_ID) + ".png"})
        EXPECT_NE(contents.find(" " + file + "\n"), std::string::npos) << file << " not in\n" << contents;
    // Each line: mode, owner, size, date, time, path.
    int entries = 0;
    for (size_t at = 0, end; (end = contents.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = contents.substr(at, end - at);
        std::string mode = line.substr(0, line.find(' ')), path = line.substr(line.rfind(' ') + 1);
        const char *wanted = mode[0] == 'd' ? "drwxr-xr-x" : path == "./usr/games/orbels" ? "-rwxr-xr-x" : "-rw-r--r--";
        EXPECT_EQ(mode, wanted) << line;
        EXPECT_NE(line.find(" root/root "), std::string::npos) << line;
        entries++;
    }
    EXPECT_GE(entries, 30) << contents;
    EXPECT_EQ(contents.find("install-manifest"), std::string::npos) << "the package manager keeps its own list";
    EXPECT_EQ(contents.find("./usr/local"), std::string::npos);
    EXPECT_EQ(contents.find("./usr/bin"), std::string::npos) << "a game's program is in /usr/games";

    // Debian's own checker finds nothing a user of the package would meet.
    // Left to whoever maintains it in Debian: the address of the Maintainer
    // field and a changelog in Debian's form.
    ASSERT_TRUE(haveTool("lintian")) << "lintian comes with scripts/install-deps test";
    EXPECT_EQ(runShell("lintian --fail-on error,warning --suppress-tags "
                       "malformed-contact,no-changelog " +
                       deb + " > '" + directory + "/lintian.txt' 2>&1"),
              0)
        << read("lintian.txt");

    std::string tree = directory + "/unpacked";
    ASSERT_EQ(runShell("dpkg-deb -x " + deb + " '" + tree + "'"), 0);
    // The manual page is gzipped as Debian wants it, with neither a file
    // name nor a time in the header, and still renders.
    std::string page = readFile(tree + "/usr/share/man/man6/orbels.6.gz");
    ASSERT_GE(page.size(), 10u);
    EXPECT_EQ(page.substr(0, 2), "\x1f\x8b");
    EXPECT_EQ(page[3] & 0x08, 0) << "a file name in the gzip header";
    EXPECT_EQ(page.substr(4, 4), std::string(4, '\0')) << "a time in the gzip header";
    EXPECT_EQ(runShell("MANWIDTH=80 man -l '" + tree + "/usr/share/man/man6/orbels.6.gz' 2>&1 | grep -q 'ORBELS(6)'"),
              0)
        << "the packaged manual page renders";
    std::string game = tree + "/usr/games/orbels";
    EXPECT_EQ(runShell("'" + game + "' --version > '" + directory + "/version.txt'"), 0);
    EXPECT_EQ(read("version.txt"), "orbels " ORBELS_VERSION "\n");

    // Started from an empty folder with SDL's dummy drivers, for two seconds.
    ASSERT_TRUE(haveTool("strace")) << "strace comes with scripts/install-deps test";
    ASSERT_EQ(mkdir((directory + "/home").c_str(), 0755), 0);
    runShell("cd '" + directory +
             "/home' && HOME=\"$PWD\" XDG_CONFIG_HOME=\"$PWD\" SDL_VIDEODRIVER=dummy "
             "SDL_AUDIODRIVER=dummy timeout 2 strace -f -e trace=open,openat -o '" +
             directory + "/trace.txt' '" + game + "' > /dev/null 2>&1");
    std::string trace = read("trace.txt");
    for (const char *name : SOUNDS) {
        std::string opened = tree + "/usr/games/../share/orbels/sounds/" + name + ".wav\"";
        size_t at = trace.find(opened);
        ASSERT_NE(at, std::string::npos) << name << " was not looked for in the unpacked tree:\n" << trace;
        std::string rest = trace.substr(at, trace.find('\n', at) - at);
        EXPECT_EQ(rest.find("= -1"), std::string::npos) << rest;
    }
}

}  // namespace
