// The picture hash behind orbels-sim --hashes and the golden games: the
// vector path gives the hash's definition, and the changes a broken renderer
// makes (a pixel, a moved sprite, swapped rows) change it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tools/lib/picture_hash.h"

namespace {

const size_t PICTURE = 640 * 512;

std::vector<uint32_t> noise(size_t count, uint32_t seed)
{
    std::vector<uint32_t> p(count);
    for (uint32_t &v : p) {
        seed = seed * 1664525u + 1013904223u;
        v = seed;
    }
    return p;
}

TEST(pictureHash, VectorsGiveTheDefinitionForEverySize)
{
    const size_t sizes[] = {0, 1, 31, 32, 33, 1000, PICTURE - 1, PICTURE};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::vector<uint32_t> p = noise(size, uint32_t(size) + 7);
        EXPECT_EQ(pictureHash(p.data(), size), pictureHashByDefinition(p.data(), size));
    }
    // Values at the ends of the range, where the products and keys wrap.
    std::vector<uint32_t> white(PICTURE, 0xFFFFFFFFu);
    EXPECT_EQ(pictureHash(white.data(), PICTURE), pictureHashByDefinition(white.data(), PICTURE));
}

TEST(pictureHash, ChangesThatMatterChangeItAndTheSpareByteDoesNot)
{
    std::vector<uint32_t> base(PICTURE, 0x000066u);
    // A 16 by 16 sprite on a plain field.
    auto withSprite = [&](int x, int y) {
        std::vector<uint32_t> p = base;
        for (int r = 0; r < 16; r++)
            for (int c = 0; c < 16; c++)
                p[(y + r) * 640 + x + c] = 0xFF8800u + uint32_t(r * 16 + c);
        return pictureHash(p.data(), PICTURE);
    };
    const uint64_t plain = pictureHash(base.data(), PICTURE);
    const uint64_t sprite = withSprite(100, 100);
    EXPECT_NE(sprite, plain);
    for (int dx : {1, 16, 32, 64, 320}) {
        SCOPED_TRACE(dx);
        EXPECT_NE(withSprite(100 + dx, 100), sprite) << "a sprite moved right";
    }
    EXPECT_NE(withSprite(100, 101), sprite) << "a sprite moved down";
    for (size_t at : {size_t(0), size_t(31), size_t(32), PICTURE / 2 + 5, PICTURE - 1}) {
        for (uint32_t bit : {1u, 0x80u, 0x800000u}) {
            std::vector<uint32_t> p = base;
            p[at] ^= bit;
            EXPECT_NE(pictureHash(p.data(), PICTURE), plain) << "pixel " << at << " bit " << bit;
        }
    }
    std::vector<uint32_t> swapped = noise(PICTURE, 3), rows = swapped;
    std::memcpy(rows.data(), swapped.data() + 640, 640 * 4);
    std::memcpy(rows.data() + 640, swapped.data(), 640 * 4);
    EXPECT_NE(pictureHash(rows.data(), PICTURE), pictureHash(swapped.data(), PICTURE)) << "two rows swapped";
    std::vector<uint32_t> spare = base;
    for (uint32_t &v : spare)
        v |= 0xAB000000u;
    EXPECT_EQ(pictureHash(spare.data(), PICTURE), plain);
}

}  // namespace
