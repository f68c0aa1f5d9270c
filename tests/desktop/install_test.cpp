// The installed tree: cmake --install of this build into a temporary prefix,
// then the files a desktop expects, the desktop entry under desktop-file-validate
// and the icons' sizes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

TEST(Install, TreeHoldsGameSoundsIconsEntryAndManual)
{
    if (!ORBELS_GAME_BUILT)
        GTEST_SKIP() << "built without the SDL game";
    char pattern[] = "/tmp/orbels-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string prefix = pattern;
    std::string command = "cmake --install '" ORBELS_BINARY_DIR "' --prefix '" + prefix + "' > '" +
                          prefix + "/install.log' 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << "see " << prefix << "/install.log";

    EXPECT_TRUE(isFile(prefix + "/bin/orbels", true));
    static const char *const SOUNDS[] = {"start", "end", "collide", "destroy1", "destroy2", "creator1", "creator2"};
    for (const char *name : SOUNDS)
        EXPECT_TRUE(isFile(prefix + "/share/orbels/sounds/" + name + ".wav")) << name;
    EXPECT_TRUE(isFile(prefix + "/share/man/man6/orbels.6"));
    std::string entry = prefix + "/share/applications/orbels.desktop";
    ASSERT_TRUE(isFile(entry));

    static const int SIZES[] = {16, 32, 48};
    for (int size : SIZES) {
        std::string icon = prefix + "/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                           "/apps/orbels.png";
        int width = 0, height = 0;
        bool alpha = false;
        ASSERT_TRUE(readPngSize(icon, &width, &height, &alpha)) << icon;
        EXPECT_EQ(width, size);
        EXPECT_EQ(height, size);
        EXPECT_TRUE(alpha) << "the icon is round, its corners transparent";
    }

    // The entry names what we install: the program, the icon, the game menus.
    FILE *file = fopen(entry.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char text[4096] = "";
    size_t length = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[length] = '\0';
    EXPECT_NE(strstr(text, "\nExec=orbels\n"), nullptr);
    EXPECT_NE(strstr(text, "\nIcon=orbels\n"), nullptr);
    EXPECT_NE(strstr(text, "\nCategories=Game;ArcadeGame;\n"), nullptr);

    if (system("command -v desktop-file-validate > /dev/null 2>&1") == 0) {
        std::string validate = "desktop-file-validate '" + entry + "'";
        EXPECT_EQ(system(validate.c_str()), 0);
    } else {
        printf("desktop-file-validate missing: entry not validated\n");
    }
    if (system("command -v man > /dev/null 2>&1") == 0) {
        std::string render = "MANWIDTH=80 man -l '" + prefix + "/share/man/man6/orbels.6' 2>&1 | grep -q 'ORBELS(6)'";
        EXPECT_EQ(system(render.c_str()), 0) << "the manual page renders";
    }
    ASSERT_EQ(system(("rm -rf '" + prefix + "'").c_str()), 0);
}

}  // namespace
