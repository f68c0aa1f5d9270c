// The frame composition that puts the background back only where the last
// frames drew, against the one that paints the whole field every frame:
// long random scenes (creatures coming, moving and going, spit lines,
// particles, help labels, the menu, the pause, the backgrounds and plain
// colours changing, story screens and banners between frames, now and then
// a full table) must give the same picture in every frame, and each present
// must name every part that changed; and the same scenes drawn with and
// without the 256-bit ways of the sprites and the text.
#include "render_fixture.h"
#include "app/frame_loop.h"
#include "flow/menu.h"
#include "services/random.h"
#include "services/text.h"

#include <algorithm>

namespace {

class restore : public RenderTest
{
protected:
    // Each random scene starts from an empty table and ring, the frames not
    // copied by the headless window.
    void startScene()
    {
        SetUp();
        headlessKeepFrames(false);
        clearParticles();
    }
};

struct SceneRandom {
    uint32_t state;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int below(int n)
    {
        return (int)(next() % (uint32_t)n);
    }
    bool chance(int n)
    {
        return below(n) == 0;
    }
};

const int TYPES[] = {OBJ_SHIP,  OBJ_BALL,          OBJ_LETTER,    OBJ_CREATOR,    OBJ_BLACKHOLE,
                     OBJ_BBALL, OBJ_APPLEPOLISHER, OBJ_INSPECTOR, OBJ_MAGNETHOLE, OBJ_LUNATIC};
const char LETTERS[] = {'A', 'M', 'T', 'G', 'S', 'Q'};

void placeRandom(SceneRandom &rng, int slot)
{
    GameObject &o = objects[slot];
    o = GameObject{};
    // Ships live in the players' slots only, the others anywhere after them.
    o.type = slot < 5 ? OBJ_SHIP : TYPES[1 + rng.below(9)];
    o.radius = objectRadius(o.type);
    o.live = 1 + rng.below(3);
    o.target = -1;
    // Now and then over an edge of the field or the buffer.
    o.x = (float)rng.below(700) - 30.0f + (float)rng.below(100) / 100.0f;
    o.y = (float)rng.below(520) - 30.0f + (float)rng.below(100) / 100.0f;
    o.angle = (float)rng.below(628) / 100.0f;
    o.letter = LETTERS[rng.below(6)];
    o.thiefToolkit = rng.chance(4);
    o.lives = rng.below(10);
    o.score = rng.below(100000);
    o.accel = (float)rng.below(50) / 10.0f;
    o.mass = (float)rng.below(50) / 10.0f;
    if (slot >= objectCount)
        objectCount = slot + 1;
}

// One frame's changes to the world and the flags the picture follows.
void changeScene(SceneRandom &rng)
{
    const int changes = rng.below(12);
    for (int k = 0; k < changes; k++)
        placeRandom(rng, rng.below(rng.chance(8) ? MAX_OBJECTS : 60));
    if (objectCount < 5)
        for (int slot = objectCount; slot < 5; slot++)
            placeRandom(rng, slot);
    // Now and then the table fills to its last slot, and the field is drawn
    // over more than once in a frame.
    if (rng.chance(150))
        for (int slot = 5; slot < MAX_OBJECTS; slot++)
            placeRandom(rng, slot);
    for (int i = 0; i < objectCount; i++) {
        GameObject &o = objects[i];
        o.x += (float)(rng.below(9) - 4) * 0.75f;
        o.y += (float)(rng.below(9) - 4) * 0.75f;
        o.angle += 0.1f;
        if (rng.chance(200))
            o.live = 0;
        if (rng.chance(150))
            o.target = rng.below(objectCount);
    }
    if (rng.chance(20))
        spawnExplosion(rng.below(640), rng.below(460), TYPES[rng.below(10)], 'A', rng.below(5));
    if (rng.chance(40))
        spawnImplosion(objectRadius(TYPES[rng.below(10)]), rng.below(640), rng.below(460), 64);
    if (rng.chance(60))
        clearParticles();
    if (rng.chance(30))
        helpMode = !helpMode;
    if (rng.chance(50))
        paused = !paused;
    if (rng.chance(70))
        appMode = appMode == MODE_MENU ? MODE_GAME : MODE_MENU;
    if (rng.chance(60))
        level = rng.below(100);
    if (rng.chance(80))
        gameMode = !gameMode;
    if (rng.chance(90))
        playerCount = 1 + rng.below(5);
    if (rng.chance(70)) {
        const int choices[] = {0, 1, 2, 0, 1, 2, 7};
        background = choices[rng.below(7)];
    }
}

// What other screens draw between two frames of the composition.
void drawBetweenFrames(SceneRandom &rng)
{
    switch (rng.below(40)) {
    case 0:  // a story screen
        fillStoryPlayfield();
        drawTextWhite(284, 225, "GAME OVER");
        break;
    case 1:  // the level banner
        fillPlayfield();
        drawTextWhite(288, 226, "SECTOR 12");
        drawStatusBar();
        break;
    case 2:  // the pump's pause notice
        drawTextWhite(296, 140, "PAUSED");
        break;
    default:
        break;
    }
}

TEST_F(restore, EveryFrameOfLongRandomScenesIsTheWholeRepaint)
{
    static Particle before[PARTICLE_CAPACITY];
    static Snapshot restored;
    seedRandom(5);
    generateBackgrounds();
    buildMainMenu();
    for (uint32_t seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        startScene();
        SceneRandom rng{seed * 2654435761u};
        int restoredFrames = 0;
        int fullFields = 0;
        for (int frame = 0; frame < 800; frame++) {
            changeScene(rng);
            drawBetweenFrames(rng);
            std::memcpy(before, particles, sizeof before);
            const int writeIndex = particleWriteIndex;
            restoredFrames += !drawnAreas.everywhere;
            fullFields += !drawnAreas.everywhere && drawnAreas.fieldFull;
            renderFrame();
            restored.take();
            // The same frame again, with everything painted.
            std::memcpy(particles, before, sizeof before);
            particleWriteIndex = writeIndex;
            forgetDrawnAreas();
            renderFrame();
            int x = -1, y = -1;
            const int n = countDifferences(restored, &x, &y);
            if (n != 0) {
                ADD_FAILURE() << "frame " << frame << ": " << n << " pixels differ, the first at (" << x << ", " << y
                              << "), background " << background << ", " << objectCount << " objects";
                break;
            }
        }
        // Most frames must really have taken the restoring way, and some
        // with a field too full to be restored under its marks.
        EXPECT_GT(restoredFrames, 500);
        EXPECT_GT(fullFields, 10);
    }
}

// The same long random scenes drawn twice from the same start: once frame
// after frame as the game does, each frame restoring what the last drew and
// leaving the status bar's figures standing while they stay the same, once
// with every frame painted whole; every frame's picture must be the same.
// (The test above repaints between any two frames, so the figures never stand there.)
TEST_F(restore, ConsecutiveFramesAreTheWholeRepaintOfEach)
{
    const int FRAMES = 500;
    static uint64_t hashes[FRAMES];
    const auto pictureHash = [] {
        uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < BUFFER_PIXELS; i++)
            h = (h ^ frameBuffer.pixels[i]) * 1099511628211ull;
        return h;
    };
    buildMainMenu();
    for (uint32_t seed = 1; seed <= 3; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        int standing = 0;
        for (int pass = 0; pass < 2; pass++) {
            startScene();
            seedRandom(9);
            generateBackgrounds();
            particleWriteIndex = 0;
            // What nothing repaints (the status panel's frame) starts alike.
            fillBuffer(0);
            drawStatusPanel();
            SceneRandom rng{seed * 2246822519u + 3u};
            for (int frame = 0; frame < FRAMES; frame++) {
                changeScene(rng);
                // The figures go on changing now and then, and most frames keep them.
                if (rng.chance(12))
                    objects[rng.below(5)].score += 10;
                drawBetweenFrames(rng);
                if (pass == 1)
                    forgetDrawnAreas();
                // Mostly nothing is drawn below the field but the figures: a
                // letter's text or a spit line there now and then.
                if (!rng.chance(8))
                    for (int i = 0; i < objectCount; i++)
                        objects[i].y = std::min(objects[i].y, 440.0f);
                standing += pass == 0 && !drawnAreas.statusDisturbed && !drawnAreas.everywhere;
                renderFrame();
                if (pass == 0) {
                    hashes[frame] = pictureHash();
                } else if (hashes[frame] != pictureHash()) {
                    ADD_FAILURE() << "frame " << frame << " differs, background " << background << ", " << objectCount
                                  << " objects";
                    break;
                }
            }
        }
        EXPECT_GT(standing, FRAMES / 4) << "too few frames could have left the status bar standing";
    }
}

// A field that filled up is taken as full from the start of the next frame,
// its rows left unmarked, until a frame stays below the limit; the sum goes
// on meanwhile, and stops at the limit whatever is drawn.
TEST_F(restore, AFullFieldStaysUnmarkedUntilAFrameStaysBelowTheLimit)
{
    clearDrawnAreas();
    clearDrawnAreas();
    struct Step {
        int rectangles;  // of 64 by 64 pixels, each its own place
        bool fullAtStart, rowsMarked, fullAtEnd;
    };
    // 72 of them make 294,912 pixels: just over the field's 294,400.
    const Step steps[] = {
        {10, false, true, false}, {72, false, true, true}, {10, true, false, true},
        {80, false, true, true},  {0, true, false, true},  {3, false, true, false},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << step.rectangles << " rectangles");
        EXPECT_EQ(drawnAreas.fieldFull, step.fullAtStart);
        for (int k = 0; k < step.rectangles; k++)
            markDrawn(64 * (k % 10), 64 * (k / 10 % 7), 64, 64);
        EXPECT_EQ((drawnAreas.rows[0][0] & 1) != 0, step.rowsMarked);
        EXPECT_EQ(drawnAreas.fieldFull, step.fullAtEnd);
        EXPECT_LE(drawnAreas.fieldSum, DRAWN_FIELD_LIMIT + 64 * 64);
        clearDrawnAreas();
    }
    // Ever so many rectangles do not overflow the sum.
    for (int k = 0; k < 200000; k++)
        markDrawn(0, 0, 640, 460);
    EXPECT_TRUE(drawnAreas.fieldFull);
    EXPECT_GT(drawnAreas.fieldSum, DRAWN_FIELD_LIMIT);
    clearDrawnAreas();
    EXPECT_TRUE(drawnAreas.fieldFull);
}

// Text marks every column it draws in, wherever the string starts and however
// long it is: a string that starts far left of the buffer and runs onto it
// must not leave glyphs that the next frame would not put the background under.
TEST_F(restore, TextMarksEveryColumnItDraws)
{
    static char text[1200];
    struct Case {
        int x, length;
        bool drawsSomething;
    } cases[] = {
        {100, 10, true},    {-8, 3, true},       {630, 5, true},         {0, 80, true},
        {-5000, 700, true},  // over 640 characters, the last 75 of them on the buffer
        {-4, 1000, true},   {-9000, 700, false}, {2000000000, 5, false}, {-2000000000, 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " characters at x " << c.x);
        std::memset(text, 'W', (size_t)c.length);
        text[c.length] = 0;
        fillBuffer(0);
        clearDrawnAreas();
        clearDrawnAreas();
        textColour = palette[1];
        drawText(c.x, 100, text);
        int drawn = 0, unmarked = 0;
        for (int y = 100; y < 108; y++)
            for (int x = 0; x < SCREEN_WIDTH; x++) {
                if (pixelAt(x, y) == 0)
                    continue;
                drawn++;
                const int column = x >> DRAWN_COLUMN_SHIFT;
                if (!(drawnAreas.rows[y][column / 64] >> (column % 64) & 1))
                    unmarked++;
            }
        EXPECT_EQ(drawn > 0, c.drawsSomething);
        EXPECT_EQ(unmarked, 0) << "of " << drawn << " pixels drawn";
    }
}

// Each present names the parts that may differ from the picture presented
// before; over the same long random scenes, with the other screens presenting
// between frames as they do in the game (and now and then pixels written past
// the drawing routines), every pixel that changed must lie in what was named.
TEST_F(restore, EveryPresentNamesAllThatChangedSinceTheLast)
{
    seedRandom(7);
    generateBackgrounds();
    buildMainMenu();
    for (uint32_t seed = 1; seed <= 3; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        startScene();
        headlessCheckChanges(true);
        SceneRandom rng{seed * 362437u + 5u};
        for (int frame = 0; frame < 600; frame++) {
            changeScene(rng);
            drawBetweenFrames(rng);
            if (rng.chance(3))
                presentFrame();
            if (rng.chance(200))
                fillBuffer(palette[rng.below(PALETTE_SIZE)]);
            renderFrame();
        }
        const HeadlessChangeCheck *check = headlessChangeCheck();
        EXPECT_EQ(check->shortPresents, 0) << "present " << check->firstShortPresent << " left out pixel ("
                                           << check->firstShortX << ", " << check->firstShortY << ")";
        EXPECT_GT(check->presents, 700);
        EXPECT_LT(check->wholePresents * 2, check->presents) << "too few presents name what changed";
    }
}

// Where the machine has no 256-bit vectors both sides take the same way and
// the test shows nothing, but does no harm.
TEST_F(restore, WideAndNarrowDrawingGiveTheSamePictures)
{
    static Particle before[PARTICLE_CAPACITY];
    static Snapshot wide;
    seedRandom(6);
    generateBackgrounds();
    buildMainMenu();
    for (uint32_t seed = 1; seed <= 3; seed++) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        startScene();
        SceneRandom rng{seed * 40503u + 17u};
        for (int frame = 0; frame < 300; frame++) {
            changeScene(rng);
            std::memcpy(before, particles, sizeof before);
            const int writeIndex = particleWriteIndex;
            forgetDrawnAreas();
            renderFrame();
            wide.take();
            std::memcpy(particles, before, sizeof before);
            particleWriteIndex = writeIndex;
            forgetDrawnAreas();
            wideVectorsAllowed = false;
            renderFrame();
            wideVectorsAllowed = true;
            int x = -1, y = -1;
            const int n = countDifferences(wide, &x, &y);
            if (n != 0) {
                ADD_FAILURE() << "frame " << frame << ": " << n << " pixels differ, the first at (" << x << ", " << y
                              << "), background " << background << ", " << objectCount << " objects";
                break;
            }
        }
    }
}

}  // namespace
