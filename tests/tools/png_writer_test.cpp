// The PNG writer behind orbels-sim's shots and the golden sheets: every size it
// takes comes out as a PNG of that size with the pixels in order, and a size its
// row cannot hold is refused before any file is made.
#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/lib/png_writer.h"

namespace {

// The picture libpng reads back, as 0x00RRGGBB; empty when it is no PNG.
std::vector<uint32_t> readPng(const std::string &path, int *width, int *height)
{
    std::vector<uint32_t> pixels;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return pixels;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return pixels;
    *width = (int)image.width;
    *height = (int)image.height;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        pixels.push_back((uint32_t)rgb[i] << 16 | (uint32_t)rgb[i + 1] << 8 | rgb[i + 2]);
    return pixels;
}

TEST(PngWriter, WritesEverySizeItsRowHoldsAndRefusesTheRest)
{
    struct Case {
        int width, height;
        bool written;
    } cases[] = {
        {1, 1, true},     {640, 512, true}, {4096, 3, true},  // the widest the row holds
        {4097, 1, false},                                     // libpng would read past the row
        {0, 10, false},   {10, 0, false},   {-5, 10, false}, {10, -5, false},
    };
    char folder[] = "/tmp/orbels-png-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/shot.png";
    std::vector<uint32_t> picture(4096 * 512);
    for (size_t i = 0; i < picture.size(); i++)
        picture[i] = (uint32_t)(i * 2654435761u) & 0xFFFFFFu;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        unlink(path.c_str());
        EXPECT_EQ(writePng(path.c_str(), picture.data(), c.width, c.height), c.written);
        struct stat st;
        if (!c.written) {
            EXPECT_NE(stat(path.c_str(), &st), 0) << "a refused picture left a file";
            continue;
        }
        int width = 0, height = 0;
        const std::vector<uint32_t> back = readPng(path, &width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        ASSERT_EQ(back.size(), (size_t)c.width * c.height);
        EXPECT_TRUE(std::equal(back.begin(), back.end(), picture.begin()));
    }
    unlink(path.c_str());
    rmdir(folder);
}

}  // namespace
