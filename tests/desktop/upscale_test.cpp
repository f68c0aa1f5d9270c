// The SDL present path's scaler (platform/sdl/sdl_upscale): whole scales
// against plain repetition, smoothed pictures against a textbook linear filter
// of the whole-scale picture, SIMD against the portable code, and the changed
// tiles and bands, over the spans a present names, that let it draw only part
// of the picture.
#include "platform/sdl/sdl_upscale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"

namespace {

const int W = PLATFORM_WIDTH;
const int H = PLATFORM_HEIGHT;

struct Picture {
    std::vector<uint32_t> pixels;
    int width, height;
};

// Noise with the game's pixel format (top byte zero), from a fixed seed.
std::vector<uint32_t> noise(uint32_t seed)
{
    std::vector<uint32_t> frame(W * H);
    for (uint32_t &pixel : frame) {
        seed = seed * 1664525u + 1013904223u;
        pixel = seed >> 8;
    }
    return frame;
}

ScalerLayout layout;

Picture draw(const Letterbox &box, const std::vector<uint32_t> &frame)
{
    prepareScaler(&layout, &box);
    Picture out;
    out.width = layout.width;
    out.height = layout.height;
    out.pixels.assign((size_t)out.width * out.height, 0xDEADBEEF);
    scaleRows(&layout, frame.data(), 0, out.height, 0, out.width, out.pixels.data(), out.width * 4);
    return out;
}

Letterbox sharp(int scale)
{
    Letterbox box = {scale, 0, 0, W * scale, H * scale, false};
    return box;
}

int channel(uint32_t pixel, int shift)
{
    return (int)((pixel >> shift) & 0xFF);
}

// SDL's linear filter over the picture at the whole scale, in doubles: texel
// centres at half pixels, edges clamped.
uint32_t reference(const std::vector<uint32_t> &frame, int scale, int width, int height, int x, int y)
{
    double big[2] = {(double)W * scale, (double)H * scale};
    double u = (x + 0.5) * big[0] / width - 0.5;
    double v = (y + 0.5) * big[1] / height - 0.5;
    int u0 = (int)std::floor(u), v0 = (int)std::floor(v);
    double fu = u - u0, fv = v - v0;
    auto texel = [&](int tu, int tv) {
        tu = tu < 0 ? 0 : tu >= (int)big[0] ? (int)big[0] - 1 : tu;
        tv = tv < 0 ? 0 : tv >= (int)big[1] ? (int)big[1] - 1 : tv;
        return frame[(tv / scale) * W + tu / scale];
    };
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double top = channel(texel(u0, v0), shift) * (1 - fu) + channel(texel(u0 + 1, v0), shift) * fu;
        double bottom = channel(texel(u0, v0 + 1), shift) * (1 - fu) + channel(texel(u0 + 1, v0 + 1), shift) * fu;
        out |= (uint32_t)std::lround(top * (1 - fv) + bottom * fv) << shift;
    }
    return out;
}

class Scaler : public ::testing::Test
{
protected:
    void TearDown() override
    {
        scalerUseSimd(true);
    }
};

}  // namespace

TEST_F(Scaler, WholeScalesRepeatEachPixelBothPaths)
{
    std::vector<uint32_t> frame = noise(7);
    for (int scale = 1; scale <= 6; scale++) {
        for (bool simd : {true, false}) {
            scalerUseSimd(simd);
            Picture out = draw(sharp(scale), frame);
            ASSERT_EQ(out.width, W * scale);
            ASSERT_EQ(out.height, H * scale);
            for (int y = 0; y < out.height; y++)
                for (int x = 0; x < out.width; x++)
                    ASSERT_EQ(out.pixels[(size_t)y * out.width + x], frame[(y / scale) * W + x / scale])
                        << "scale " << scale << (simd ? " simd" : " portable") << " at " << x << "," << y;
        }
    }
}

TEST_F(Scaler, ARectangleIsDrawnInPlaceAndTouchesNothingElse)
{
    // Into a texture whose rows are longer than the picture, as SDL's may be;
    // whole rows, and columns starting on a game pixel or inside one.
    std::vector<uint32_t> frame = noise(11);
    Letterbox boxes[] = {sharp(2), sharp(3), {2, 0, 0, 1216, 973, true}};
    static const int COLUMNS[][2] = {{0, -1}, {40, 400}, {41, 399}, {8, 24}};
    for (const Letterbox &box : boxes) {
        for (const int *columns : COLUMNS) {
            Picture whole = draw(box, frame);
            int pitch = layout.width + 13;
            std::vector<uint32_t> target((size_t)pitch * 40, 0x01020304);
            int top = 101, bottom = 137;
            int left = columns[0], right = columns[1] < 0 ? layout.width : columns[1];
            scaleRows(&layout, frame.data(), top, bottom, left, right, target.data() + left, pitch * 4);
            for (int y = 0; y < 40; y++) {
                for (int x = 0; x < pitch; x++) {
                    uint32_t got = target[(size_t)y * pitch + x];
                    if (y < bottom - top && x >= left && x < right)
                        ASSERT_EQ(got, whole.pixels[(size_t)(top + y) * whole.width + x]) << x << "," << y;
                    else
                        ASSERT_EQ(got, 0x01020304u) << "outside the rectangle at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(Scaler, SmoothedPicturesAreTheWholeScaleFilteredDown)
{
    struct Case {
        int scale, width, height;
    };
    static const Case CASES[] = {
        {2, 1216, 973}, {2, 960, 768}, {2, 712, 570}, {3, 1713, 1370}, {1, 500, 400}, {4, 2525, 2020},
    };
    std::vector<uint32_t> frame = noise(3);
    for (const Case &c : CASES) {
        Letterbox box = {c.scale, 0, 0, c.width, c.height, true};
        for (bool simd : {true, false}) {
            scalerUseSimd(simd);
            Picture out = draw(box, frame);
            ASSERT_EQ(out.width, c.width);
            ASSERT_EQ(out.height, c.height);
            int worst = 0;
            for (int y = 0; y < c.height; y += 3) {
                for (int x = 0; x < c.width; x += 5) {
                    uint32_t got = out.pixels[(size_t)y * c.width + x];
                    uint32_t want = reference(frame, c.scale, c.width, c.height, x, y);
                    ASSERT_EQ(got >> 24, 0u) << "the top byte stays zero";
                    for (int shift = 0; shift <= 16; shift += 8) {
                        int off = std::abs(channel(got, shift) - channel(want, shift));
                        worst = off > worst ? off : worst;
                    }
                }
            }
            // Weights in 256ths, rounded twice.
            EXPECT_LE(worst, 3) << c.width << "x" << c.height << (simd ? " simd" : " portable");
        }
    }
}

TEST_F(Scaler, SimdAndPortablePathsGiveTheSameBits)
{
    std::vector<uint32_t> frame = noise(5);
    Letterbox boxes[] = {sharp(2), sharp(3), sharp(4), {2, 0, 0, 1216, 973, true}, {3, 0, 0, 1713, 1370, true}};
    for (const Letterbox &box : boxes) {
        scalerUseSimd(true);
        Picture fast = draw(box, frame);
        scalerUseSimd(false);
        Picture plain = draw(box, frame);
        EXPECT_TRUE(fast.pixels == plain.pixels) << box.width << "x" << box.height;
    }
}

TEST_F(Scaler, SmoothedPixelsInsideOneGamePixelKeepItsColourExactly)
{
    // A checkerboard of two colours: wherever the filter stays inside one game
    // pixel, the colour is exact, so the picture stays sharp away from edges.
    std::vector<uint32_t> frame(W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            frame[y * W + x] = (x + y) % 2 ? 0x00FF8000u : 0x000040C0u;
    Letterbox box = {2, 0, 0, 1216, 973, true};
    Picture out = draw(box, frame);
    int exact = 0;
    for (int y = 0; y < out.height; y++) {
        for (int x = 0; x < out.width; x++) {
            if (layout.columnWeight[x] == 0 && layout.rowWeight[y] == 0) {
                ASSERT_EQ(out.pixels[(size_t)y * out.width + x], frame[layout.row[y] * W + layout.column[x]]);
                exact++;
            }
        }
    }
    // Nearly half the columns and rows at a 95% reduction of a doubled picture.
    EXPECT_GT(exact, out.width * out.height / 5);
}

TEST(ChangedTiles, OnlyTheTilesThatDifferAreMarkedAndCopied)
{
    std::vector<uint32_t> frame = noise(9), last = frame;
    bool tiles[TILE_ROWS * TILE_COLUMNS];
    EXPECT_EQ(markChangedTiles(frame.data(), last.data(), nullptr, tiles), 0) << "an unchanged frame";
    frame[0] ^= 1;                    // the first pixel: tile 0, 0
    frame[200 * W + 639] ^= 0x10000;  // the last pixel of row 200: tile 12, 19
    frame[207 * W + 620] ^= 0x100;    // the same tile again
    frame[300 * W + 31] ^= 0x100;     // either side of a tile edge: 18, 0 and 18, 1
    frame[300 * W + 32] ^= 0x100;
    frame[511 * W + 320] = ~frame[511 * W + 320] & 0xFFFFFF;  // the last row: 31, 10
    EXPECT_EQ(markChangedTiles(frame.data(), last.data(), nullptr, tiles), 5);
    static const int WANT[][2] = {{0, 0}, {12, 19}, {18, 0}, {18, 1}, {31, 10}};
    for (int row = 0; row < TILE_ROWS; row++) {
        for (int column = 0; column < TILE_COLUMNS; column++) {
            bool want = false;
            for (const int *w : WANT)
                want = want || (w[0] == row && w[1] == column);
            EXPECT_EQ(tiles[row * TILE_COLUMNS + column], want) << row << "," << column;
        }
    }
    EXPECT_TRUE(frame == last) << "the changed tiles are now the last frame";
    EXPECT_EQ(markChangedTiles(frame.data(), last.data(), nullptr, tiles), 0);
}

// The present names the 8-pixel spans that may have changed; the comparison
// looks at those alone and takes the rest to be as it was. Six pixels
// change: the first, either side of a tile edge, either side of the edge
// between the two words of a row's spans, and the last. Each case names some
// spans and wants the tiles of the named changed pixels, for the copy into
// the last frame and for the pixel-by-pixel draw alike.
TEST(ChangedTiles, OnlyTheNamedSpansAreCompared)
{
    struct Spot {
        int x, y;
    };
    const Spot CHANGED[] = {{0, 0}, {31, 100}, {32, 100}, {511, 200}, {512, 201}, {639, 511}};
    struct Case {
        const char *what;
        bool everything;
        std::vector<Spot> named;  // (span, row)
        std::vector<int> found;   // indexes into CHANGED
    };
    const Case cases[] = {
        {"none named: everything", true, {}, {0, 1, 2, 3, 4, 5}},
        {"an empty set: nothing", false, {}, {}},
        {"the changed spans", false, {{0, 0}, {3, 100}, {4, 100}, {63, 200}, {64, 201}, {79, 511}}, {0, 1, 2, 3, 4, 5}},
        {"either side of the word edge", false, {{63, 200}, {64, 201}}, {3, 4}},
        {"the right rows, the wrong spans", false, {{64, 200}, {63, 201}, {1, 0}, {78, 511}}, {}},
        {"the neighbours", false, {{2, 100}, {5, 100}, {0, 1}, {63, 199}, {64, 202}, {79, 510}}, {}},
        {"one side of a tile edge", false, {{4, 100}}, {2}},
    };
    for (const Case &c : cases) {
        for (int way : {0, 1, 2}) {
            const bool byPixel = way > 0;
            const std::vector<uint32_t> before = noise(5);
            std::vector<uint32_t> frame = before, last = before;
            for (const Spot &spot : CHANGED)
                frame[spot.y * W + spot.x] ^= 0x00404040;
            PlatformChanges changes = {};
            for (const Spot &span : c.named)
                changes.spans[span.y][span.x / 64] |= 1ull << (span.x % 64);
            const PlatformChanges *named = c.everything ? nullptr : &changes;
            Picture kept = draw(sharp(2), before);
            bool tiles[TILE_ROWS * TILE_COLUMNS];
            int count = byPixel ? drawChangedPixels(&layout, frame.data(), last.data(), named, tiles,
                                                    kept.pixels.data(), kept.width * 4)
                                : markChangedTiles(frame.data(), last.data(), named, tiles);
            EXPECT_EQ(count, (int)c.found.size()) << c.what;
            std::vector<uint32_t> want = before;
            bool wantTiles[TILE_ROWS * TILE_COLUMNS] = {};
            for (int k : c.found) {
                const Spot &spot = CHANGED[k];
                want[spot.y * W + spot.x] = frame[spot.y * W + spot.x];
                wantTiles[spot.y / TILE_HEIGHT * TILE_COLUMNS + spot.x / TILE_WIDTH] = true;
            }
            for (int t = 0; t < TILE_ROWS * TILE_COLUMNS; t++)
                EXPECT_EQ(tiles[t], wantTiles[t]) << c.what << ": tile " << t / TILE_COLUMNS << "," << t % TILE_COLUMNS;
            // What was looked at is brought up to date, and the rest left alone.
            EXPECT_TRUE(last == want) << c.what;
            if (byPixel) {
                EXPECT_TRUE(kept.pixels == draw(sharp(2), want).pixels) << c.what << ": the picture drawn";
            }
        }
    }
}

namespace {

// Scattered changes, some at the picture's edges and on tile edges, a few
// per frame and once a whole block; the spans changed go into changes, as
// the game would name them.
void changeSomePixels(std::vector<uint32_t> &frame, int step, uint32_t &seed, PlatformChanges *changes)
{
    int spots = 1 + step % 7;
    for (int k = 0; k < spots; k++) {
        seed = seed * 1664525u + 1013904223u;
        int row = (int)(seed >> 8) % H;
        int column = (int)(seed >> 3) % W;
        if (k == 1)
            row = step % 2 ? 0 : H - 1;
        if (k == 2)
            column = step % 2 ? 0 : W - 1;
        if (k == 3)
            column = 32 * (step % 20) + (step % 2 ? -1 : 0) + (step % 20 == 0);
        frame[row * W + column] ^= 0x00808080;
        changes->spans[row][column / 8 / 64] |= 1ull << (column / 8 % 64);
    }
    if (step == 5) {
        for (int y = 100; y < 180; y++) {
            for (int x = 50; x < 300; x++) {
                frame[y * W + x] ^= 0x00010203;
                changes->spans[y][x / 8 / 64] |= 1ull << (x / 8 % 64);
            }
        }
    }
}

}  // namespace

TEST(ChangedTiles, DrawingOnlyTheChangedPartsGivesTheWholePicture)
{
    // Frame after frame of scattered changes: a picture kept up to date through
    // the bands alone (or the changed pixels alone) must equal
    // the picture drawn whole, and the bands must hold every pixel that changed.
    // The changed pixels are drawn into an image that starts on a whole
    // sixteen bytes and into one that does not, as a letterbox's does.
    Letterbox boxes[] = {sharp(1),
                         sharp(2),
                         sharp(3),
                         {2, 0, 0, 1216, 973, true},
                         {3, 0, 0, 1713, 1370, true},
                         {1, 0, 0, 500, 400, true}};
    for (const Letterbox &box : boxes) {
        for (int way : {0, 1, 2}) {
            const bool byPixel = way > 0;
            std::vector<uint32_t> frame = noise(1), last = frame;
            Picture kept = draw(box, frame);
            uint32_t seed = 99;
            for (int step = 0; step < 14; step++) {
                // Every other frame comes with the spans that changed, and a few that did not.
                PlatformChanges changes = {};
                changes.spans[130][0] = 0x00FF00FF00FF00FFull;
                changes.spans[131][1] = 0xFFFF;
                changeSomePixels(frame, step, seed, &changes);
                const PlatformChanges *named = step % 2 ? &changes : nullptr;
                ScalerLayout saved = layout;
                Picture whole = draw(box, frame);
                layout = saved;
                std::vector<uint32_t> before = kept.pixels;
                bool tiles[TILE_ROWS * TILE_COLUMNS];
                // Sixteen-byte aligned as a vector's storage is; one pixel on, not.
                std::vector<uint32_t> image(kept.pixels.size() + 4);
                uint32_t *target = image.data() + (way == 2 ? 1 : 0);
                std::copy(kept.pixels.begin(), kept.pixels.end(), target);
                int changed = byPixel ? drawChangedPixels(&layout, frame.data(), last.data(), named, tiles, target,
                                                          kept.width * 4)
                                      : markChangedTiles(frame.data(), last.data(), named, tiles);
                std::copy(target, target + kept.pixels.size(), kept.pixels.begin());
                ASSERT_GT(changed, 0);
                RowBand bands[64];
                int count = changedBands(&layout, tiles, bands, 64);
                ASSERT_GE(count, 1);
                std::vector<bool> sent(kept.pixels.size());
                for (int b = 0; b < count; b++) {
                    const RowBand &band = bands[b];
                    ASSERT_LT(band.top, band.bottom);
                    ASSERT_LT(band.left, band.right);
                    ASSERT_LE(band.right, kept.width);
                    ASSERT_LE(band.bottom, kept.height);
                    for (int y = band.top; y < band.bottom; y++)
                        for (int x = band.left; x < band.right; x++)
                            sent[(size_t)y * kept.width + x] = true;
                    if (!byPixel)
                        scaleRows(&layout, frame.data(), band.top, band.bottom, band.left, band.right,
                                  kept.pixels.data() + (size_t)band.top * kept.width + band.left, kept.width * 4);
                }
                ASSERT_TRUE(kept.pixels == whole.pixels)
                    << box.width << "x" << box.height << (byPixel ? " by pixel" : " by band")
                    << (way == 2 ? ", unaligned" : "") << " step " << step;
                // What differs from the picture before must lie in what is sent.
                for (size_t i = 0; i < kept.pixels.size(); i++) {
                    if (!sent[i]) {
                        ASSERT_EQ(before[i], kept.pixels[i]) << "a changed pixel outside the bands, step " << step;
                    }
                }
            }
        }
    }
}

namespace {

// Every marked tile lies inside one of the bands (at scale 2).
void expectCovered(const bool *tiles, const RowBand *bands, int count, const char *what)
{
    for (int row = 0; row < TILE_ROWS; row++) {
        for (int column = 0; column < TILE_COLUMNS; column++) {
            if (!tiles[row * TILE_COLUMNS + column])
                continue;
            int left = column * TILE_WIDTH * 2, top = row * TILE_HEIGHT * 2;
            bool covered = false;
            for (int b = 0; b < count; b++)
                covered = covered || (bands[b].top <= top && top + TILE_HEIGHT * 2 <= bands[b].bottom &&
                                      bands[b].left <= left && left + TILE_WIDTH * 2 <= bands[b].right);
            EXPECT_TRUE(covered) << what << " " << row << "," << column;
        }
    }
}

}  // namespace

TEST(ChangedTiles, BandsAreFewAndCoverEveryChangedTile)
{
    Letterbox box = sharp(2);
    prepareScaler(&layout, &box);
    bool tiles[TILE_ROWS * TILE_COLUMNS] = {};
    // A checkerboard: 320 runs of one tile, far more than asked for.
    for (int row = 0; row < TILE_ROWS; row++)
        for (int column = 0; column < TILE_COLUMNS; column++)
            tiles[row * TILE_COLUMNS + column] = (row + column) % 2 == 0;
    RowBand bands[4];
    int count = changedBands(&layout, tiles, bands, 4);
    EXPECT_EQ(count, 4) << "never more than asked for";
    expectCovered(tiles, bands, count, "checkerboard");
    // Runs under runs that start or end in the same column but are not the same.
    bool stairs[TILE_ROWS * TILE_COLUMNS] = {};
    for (int column = 2; column < 5; column++)
        stairs[5 * TILE_COLUMNS + column] = true;
    for (int column = 2; column < 8; column++)
        stairs[6 * TILE_COLUMNS + column] = true;
    for (int column = 4; column < 8; column++)
        stairs[7 * TILE_COLUMNS + column] = true;
    count = changedBands(&layout, stairs, bands, 4);
    EXPECT_EQ(count, 3);
    expectCovered(stairs, bands, count, "stairs");
    // A block of tiles three across and four down is one rectangle of its own pixels.
    bool block[TILE_ROWS * TILE_COLUMNS] = {};
    for (int row = 5; row < 9; row++)
        for (int column = 2; column < 5; column++)
            block[row * TILE_COLUMNS + column] = true;
    ASSERT_EQ(changedBands(&layout, block, bands, 4), 1);
    EXPECT_EQ(bands[0].top, 5 * TILE_HEIGHT * 2);
    EXPECT_EQ(bands[0].bottom, 9 * TILE_HEIGHT * 2);
    EXPECT_EQ(bands[0].left, 2 * TILE_WIDTH * 2);
    EXPECT_EQ(bands[0].right, 5 * TILE_WIDTH * 2);
    // Two towers side by side, the left one broken by an empty row: each
    // unbroken stretch is one rectangle, and nothing joins across the gap.
    bool towers[TILE_ROWS * TILE_COLUMNS] = {};
    for (int row = 3; row < 12; row++) {
        for (int column = 1; column < 4; column++)
            towers[row * TILE_COLUMNS + column] = row != 7;
        for (int column = 9; column < 11; column++)
            towers[row * TILE_COLUMNS + column] = true;
    }
    RowBand towerBands[8];
    ASSERT_EQ(changedBands(&layout, towers, towerBands, 8), 3);
    expectCovered(towers, towerBands, 3, "towers");
    for (int b = 0; b < 3; b++)
        EXPECT_EQ(towerBands[b].top == 8 * TILE_HEIGHT * 2 || towerBands[b].top == 3 * TILE_HEIGHT * 2, true)
            << "band " << b << " starts at " << towerBands[b].top;
    bool none[TILE_ROWS * TILE_COLUMNS] = {};
    EXPECT_EQ(changedBands(&layout, none, bands, 4), 0);
}
