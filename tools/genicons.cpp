// genicons: writes the game's icon as orbels-SIZE.png (RGBA) into the folder
// given, one file for each size named after it; the build runs it for the
// hicolor sizes that the install and the package put in place. With --array
// it writes one size as the body of a C array instead, for the SDL game's
// window icon.
#include "platform/sdl/sdl_icon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <png.h>

static bool writeRgbaPng(const char *path, const uint32_t *argb, int size)
{
    FILE *file = fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte row[ICON_MAX_SIZE * 4];
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            uint32_t pixel = argb[y * size + x];
            row[x * 4 + 0] = (png_byte)(pixel >> 16);
            row[x * 4 + 1] = (png_byte)(pixel >> 8);
            row[x * 4 + 2] = (png_byte)pixel;
            row[x * 4 + 3] = (png_byte)(pixel >> 24);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return fclose(file) == 0;
}

// The 0xAARRGGBB pixels, rows top first, eight to a line.
static bool writeArray(const char *path, const uint32_t *argb, int size)
{
    FILE *file = fopen(path, "w");
    if (!file)
        return false;
    fprintf(file, "// The game's icon at %d x %d pixels, written by genicons.\n", size, size);
    for (int i = 0; i < size * size; i++)
        fprintf(file, "0x%08X,%s", (unsigned)argb[i], i % 8 == 7 ? "\n" : " ");
    return fclose(file) == 0;
}

static long parseSize(const char *text)
{
    char *end = nullptr;
    long size = strtol(text, &end, 10);
    if (end == text || *end != '\0' || size < 16 || size > ICON_MAX_SIZE) {
        fprintf(stderr, "genicons: a size is 16 to %d pixels, not '%s'\n", ICON_MAX_SIZE, text);
        return 0;
    }
    return size;
}

int main(int argc, char **argv)
{
    static uint32_t pixels[ICON_MAX_SIZE * ICON_MAX_SIZE];
    if (argc == 4 && strcmp(argv[1], "--array") == 0) {
        long size = parseSize(argv[3]);
        if (size == 0)
            return 2;
        drawIcon((int)size, pixels);
        if (!writeArray(argv[2], pixels, (int)size)) {
            fprintf(stderr, "genicons: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    // An empty FOLDER (an unset variable) would put the icons in / as "/orbels-16.png".
    if (argc < 3 || argv[1][0] == '\0') {
        fprintf(stderr, "usage: genicons FOLDER SIZE...\n       genicons --array FILE SIZE\n");
        return 2;
    }
    for (int i = 2; i < argc; i++) {
        long size = parseSize(argv[i]);
        if (size == 0)
            return 2;
        char path[4096];
        snprintf(path, sizeof path, "%s/orbels-%ld.png", argv[1], size);
        drawIcon((int)size, pixels);
        if (!writeRgbaPng(path, pixels, (int)size)) {
            fprintf(stderr, "genicons: cannot write %s\n", path);
            return 1;
        }
    }
    return 0;
}
