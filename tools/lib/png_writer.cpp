// PNG output through libpng for screenshots of the headless runner and tests.
// Rows are converted one at a time so no picture-sized allocation is needed.
#include "tools/lib/png_writer.h"

#include "platform/files.h"

#include <png.h>
#include <cstdio>

// The widest row the converted row holds; libpng reads a whole row of the width it is told.
const int MAX_PNG_WIDTH = 4096;

bool writePng(const char *path, const uint32_t *pixels, int width, int height)
{
    if (width <= 0 || height <= 0 || width > MAX_PNG_WIDTH)
        return false;
    FILE *file = openOutputFile(path);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    static png_byte row[MAX_PNG_WIDTH * 3];
    for (int y = 0; y < height; y++) {
        const uint32_t *src = pixels + (size_t)y * width;
        for (int x = 0; x < width; x++) {
            row[x * 3 + 0] = (png_byte)(src[x] >> 16);
            row[x * 3 + 1] = (png_byte)(src[x] >> 8);
            row[x * 3 + 2] = (png_byte)src[x];
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}
