// Frame composition: each object type drawn with its sprite, offsets and
// label, the eyes, spit lines, label fitting, the pause notice and the
// status bar's formats, each checked against the same picture drawn by hand.
#include "render_fixture.h"
#include "services/game_state.h"
#include "services/text.h"
#include "app/frame_loop.h"

#include <cmath>
#include <cstdio>

namespace {

// Tests of the composed picture. Most set up a scene with place and the shared globals, call
// renderFrame or a drawing function, and copy the frame buffer into a Snapshot. They then draw the
// same scene by hand into that same buffer and let countDifferences compare the two, so the
// snapshot must be taken before the hand drawing starts. The hand drawing follows the frame's own
// order: notices, spit lines, objects with their labels, then the status bar. A few tests check
// single pixels or pixel counts instead, which pins down clipping, line rounding and colours.
class frame : public RenderTest
{
};

Snapshot expected;

// Starts the hand-drawn picture the way every frame starts.
void beginExpected()
{
    fillPlayfield();
}

// Finishes the hand-drawn picture as renderFrame would after the objects.
void endExpected()
{
    // Comes last because sprites and lines can reach into the panel rows, and the bar's text has
    // to lie on top of them.
    drawStatusBar();
    expected.take();
}

// One object type and what must appear for it. The letter is a blank for types that carry none,
// and the radius feeds both the sprite offset and the label position.
struct TypeCase {
    int type;
    int radius;
    char letter;
    const char *label;  // nullptr: none
    // Gets the unrounded centre, so the offset is subtracted before the cut to int. At x = 3.5
    // with offset 8 this gives -4, while cutting first would give 3 - 8 = -5.
    void (*draw)(float x, float y);
};

// Rows with an empty draw expect no sprite: unknown letters, the creator, the empty type and the
// unknown type 99. The letters 'X' and 'a' still get their character drawn by the test, and 'a'
// shows that a lower-case letter does not count as 'A'.
const TypeCase typeCases[] = {
    {OBJ_BALL, 8, ' ', "Orbels", [](float x, float y) { drawBallSprite((int)(x - 8), (int)(y - 8)); }},
    {OBJ_LETTER, 8, 'A', "Acceleration", [](float x, float y) { drawLetterSprite((int)(x - 8), (int)(y - 8), 0); }},
    {OBJ_LETTER, 8, 'M', "Weight", [](float x, float y) { drawLetterSprite((int)(x - 8), (int)(y - 8), 1); }},
    {OBJ_LETTER, 8, 'T', "Thief", [](float x, float y) { drawLetterSprite((int)(x - 8), (int)(y - 8), 2); }},
    {OBJ_LETTER, 8, 'G', "Goodie", [](float x, float y) { drawLetterSprite((int)(x - 8), (int)(y - 8), 3); }},
    {OBJ_LETTER, 8, 'S', "Thief toolkit", [](float x, float y) { drawLetterSprite((int)(x - 8), (int)(y - 8), 4); }},
    {OBJ_LETTER, 8, 'X', nullptr, [](float, float) {}},
    {OBJ_LETTER, 8, 'a', nullptr, [](float, float) {}},
    {OBJ_CREATOR, 0, ' ', nullptr, [](float, float) {}},
    {OBJ_NONE, 0, ' ', nullptr, [](float, float) {}},
    {OBJ_BLACKHOLE, 12, ' ', "Black hole", [](float x, float y) { drawHoleSprite((int)(x - 12), (int)(y - 12), 0); }},
    {OBJ_BBALL, 16, ' ', "BBALL!", [](float x, float y) { drawBBallSprite((int)(x - 16), (int)(y - 16)); }},
    {OBJ_APPLEPOLISHER, 32, ' ', "APPLEPOLISHER",
     [](float x, float y) {
         drawApplepolisherSprite((int)(x - 32), (int)(y - 32));
         // The eye goes on after the body so that it is not covered. With its corner at y + 17 and
         // a half size of 5, its centre sits 22 below the object's centre.
         drawEyeSprite((int)(x - 5), (int)(y + 17), 0);
     }},
    {OBJ_INSPECTOR, 14, ' ', "Inspector", [](float x, float y) { drawInspectorSprite((int)(x - 14), (int)(y - 14)); }},
    {OBJ_MAGNETHOLE, 12, ' ', "Magnetic hole",
     [](float x, float y) { drawHoleSprite((int)(x - 12), (int)(y - 12), 1); }},
    {OBJ_LUNATIC, 5, ' ', "Lunatic", [](float x, float y) { drawLunaticSprite((int)(x - 5), (int)(y - 5)); }},
    {99, 5, ' ', nullptr, [](float, float) {}},
};

TEST_F(frame, EveryTypeWithItsSpriteAndLabel)
{
    // One spot in the open field, then one near the left edge, one near the bottom right corner
    // and one near the top. The fractions expose rounding where truncation is expected. At the
    // last two no label fits: 630 plus radius and text passes column 640, and 2 - 4 puts the label
    // above row 0.
    const float positions[][2] = {{200.7f, 150.3f}, {3.5f, 100.9f}, {630.2f, 455.6f}, {320.0f, 2.5f}};
    for (int help = 0; help < 2; help++) {
        for (const TypeCase &c : typeCases) {
            for (const auto &p : positions) {
                // The test framework runs SetUp once per test, so the loop calls it again to keep
                // one combination's objects and globals out of the next.
                SetUp();
                helpMode = help;
                playerCount = 1;
                place(0, OBJ_SHIP, 0, 0, 14).live = 0;  // an empty ship slot
                GameObject &o = place(1, c.type, p[0], p[1], c.radius);
                o.letter = c.letter;
                renderFrame();
                // Static because a snapshot holds a whole picture, which is large for the stack.
                // Each pass overwrites it.
                static Snapshot actual;
                actual.take();

                beginExpected();
                if (help)
                    drawTextWhite(7, 7, "HELP - PRESS 'H' TO DISABLE");
                c.draw(p[0], p[1]);
                if (c.label && help) {
                    // Here the centre is cut to int first and the offsets are added afterwards,
                    // the reverse of the sprites. For (200.7, 150.3) and radius 8 the label starts
                    // at (210, 146).
                    const int lx = (int)p[0] + c.radius + 2, ly = (int)p[1] - 4;
                    if (lx >= 0 && lx + 8 * (int)std::strlen(c.label) < 640 && ly >= 0 && ly + 8 < 460)
                        drawTextWhite(lx, ly, c.label);
                }
                // The character is drawn for every letter object, with or without help and even
                // when the letter has no sprite. It follows the sprite, which would otherwise
                // cover it.
                if (c.type == OBJ_LETTER) {
                    const char text[2] = {c.letter, 0};
                    drawTextBlack((int)p[0] - 4, (int)p[1] - 3, text);
                }
                endExpected();
                int x = -1, y = -1;
                const int n = countDifferences(actual, &x, &y);
                // compare the rendered frame (actual) with the hand-drawn one (buffer now)
                EXPECT_EQ(n, 0) << "type " << c.type << " letter " << c.letter << " help " << help << " at (" << p[0]
                                << ", " << p[1] << "), first difference (" << x << ", " << y << ")";
            }
        }
    }
}

TEST_F(frame, BallNearTheEdgeIsCutAtColumnZero)
{
    place(0, OBJ_BALL, 3.5f, 100.0f, 8);
    // With no players, slot 0 is free to hold a ball and the status bar has no figures to show.
    playerCount = 0;
    renderFrame();
    // trunc(3.5 - 8) = -4: sprite column 4 lands in buffer column 0.
    EXPECT_EQ(pixelAt(0, 100), ballSprite[4 * 16 + 8]);
    // The sprite is stored column by column, 16 pixels each. Its last column, 15, lands at -4 + 15
    // = 11, and screen row 100 is sprite row 8 because the top is at 100 - 8 = 92.
    EXPECT_EQ(pixelAt(11, 100), ballSprite[15 * 16 + 8]);
}

// The slot picks the ship's colour and its label number. The angle is in radians, with 0 pointing
// down the screen, and a nonzero thief swaps the eyes for letter sprite 2.
struct ShipCase {
    float x, y, angle;
    int thief;
    int slot;
};

const ShipCase shipCases[] = {
    {100.0f, 100.0f, 0.0f, 0, 0},     {300.4f, 200.9f, 1.3f, 0, 1}, {500.5f, 300.5f, -2.0f, 0, 2},
    {200.0f, 400.0f, 3.14159f, 0, 3}, {50.2f, 50.7f, 5.5f, 0, 4},   {100.0f, 100.0f, 0.0f, 1, 0},
    {300.4f, 200.9f, 1.3f, 1, 2},     {3.0f, 457.0f, 0.7f, 1, 4},
};

TEST_F(frame, ShipsWithEyesOrThiefBalls)
{
    for (const ShipCase &c : shipCases) {
        for (int help = 0; help < 2; help++) {
            SetUp();
            helpMode = help;
            // The bar shows figures for every slot below playerCount, so the lower slots must
            // exist. They are made not live so that only the tested ship appears on the field.
            playerCount = c.slot + 1;
            for (int s = 0; s < c.slot; s++)
                place(s, OBJ_SHIP, 0, 0, 14).live = 0;
            GameObject &ship = place(c.slot, OBJ_SHIP, c.x, c.y, 14);
            ship.live = 3;
            ship.angle = c.angle;
            ship.thiefToolkit = c.thief;
            renderFrame();
            static Snapshot actual;
            actual.take();

            beginExpected();
            if (help) {
                drawTextWhite(7, 7, "HELP - PRESS 'H' TO DISABLE");
                char label[24];
                std::snprintf(label, sizeof label, "Player %d", c.slot + 1);
                const int lx = (int)c.x + 16, ly = (int)c.y - 4;
                // 64 is the width of "Player N", eight characters of 8 pixels. The ship at y = 457
                // gets no label, since 453 + 8 = 461 passes the field's end at 460.
                if (lx >= 0 && lx + 64 < 640 && ly >= 0 && ly + 8 < 460)
                    drawTextPlayer(lx, ly, label, c.slot);
            }
            drawShipSprite((int)(c.x - 14), (int)(c.y - 14), c.slot);
            // The eyes sit 30 degrees to either side of the heading, 10 pixels from the centre.
            // The order matters: thief sprites are 16 wide but their centres are only 10 apart, so
            // the second covers part of the first.
            const double spread[2] = {-M_PI / 6, M_PI / 6};
            for (double d : spread) {
                // Worked out in double up to the cut to int. A float result could fall on the
                // other side of a whole number and move the sprite by one pixel.
                const double a = (double)c.angle + d;
                const double ex = c.x + 10 * std::sin(a), ey = c.y + 10 * std::cos(a);
                if (c.thief)
                    drawLetterSprite((int)(ex - 8), (int)(ey - 8), 2);
                else
                    drawEyeSprite((int)(ex - 5), (int)(ey - 5), c.slot);
            }
            endExpected();
            int x = -1, y = -1;
            EXPECT_EQ(countDifferences(actual, &x, &y), 0)
                << "slot " << c.slot << " thief " << c.thief << " help " << help << " first (" << x << ", " << y << ")";
        }
    }
}

TEST_F(frame, ThiefEyesAreGreyNotColoured)
{
    playerCount = 1;
    GameObject &ship = place(0, OBJ_SHIP, 320, 230, 14);
    ship.live = 1;
    ship.thiefToolkit = 1;
    renderFrame();
    // Eye centres at angle 0: (320 -/+ 5, 230 + 8.66); the second one is drawn
    // last and shows whole: letter sprite 2, black at its (6, 2), F8F8F8 at its rim.
    const double ex = 320 + 10 * std::sin(M_PI / 6), ey = 230 + 10 * std::cos(M_PI / 6);
    // Gives (317, 230), from 325 - 8 and 238.66 - 8 cut to int.
    const int sx = (int)(ex - 8), sy = (int)(ey - 8);
    EXPECT_EQ(pixelAt(sx + 6, sy + 2), 0x000000u);
    EXPECT_EQ(pixelAt(sx + 14, sy + 12), 0xF8F8F8u);
    EXPECT_EQ(pixelAt(sx + 8, sy + 8), 0x474747u);
    // and none of the magenta eye's colours anywhere around the ship
    for (int y = 210; y < 250; y++)
        for (int x = 300; x < 340; x++)
            for (int i = 0; i < 100; i++)
                if (eyeSprites[i] != TRANSPARENT_PIXEL && (eyeSprites[i] >> 8 & 0xFF) != (eyeSprites[i] & 0xFF)) {
                    // Only eye colours whose green and blue bytes differ are looked for, since a
                    // grey could rightly come from the thief sprite. The assertion stops at the
                    // first hit instead of reporting every matching pixel.
                    ASSERT_NE(pixelAt(x, y), eyeSprites[i]) << x << "," << y;
                }
}

TEST_F(frame, SpitLineBothDirections)
{
    // Column for each step from the starting point. The line moves 0.3 columns per row, and the
    // exact half at y = 105 (x = 101.5) goes the way the line travels: 102 going forward, 101
    // going backward. Swapping the end points therefore changes the picture.
    const int forward[11] = {100, 100, 101, 101, 101, 102, 102, 102, 102, 103, 103};
    const int backward[11] = {103, 103, 102, 102, 102, 101, 101, 101, 101, 100, 100};
    for (int dir = 0; dir < 2; dir++) {
        fillBuffer(0);
        if (dir == 0)
            drawLine(100, 100, 103, 110, 0xFFFFFF);
        else
            drawLine(103, 110, 100, 100, 0xFFFFFF);
        int plotted = 0;
        for (int i = 0; i < BUFFER_PIXELS; i++)
            plotted += frameBuffer.pixels[i] != 0;
        // The count rules out stray pixels, which the point by point check below would not notice.
        EXPECT_EQ(plotted, 11);
        for (int k = 0; k < 11; k++) {
            const int y = dir == 0 ? 100 + k : 110 - k;
            const int x = dir == 0 ? forward[k] : backward[k];
            EXPECT_EQ(pixelAt(x, y), 0xFFFFFFu) << "dir " << dir << " point " << k;
        }
    }
}

TEST_F(frame, LinesShallowSteepAndClipped)
{
    struct {
        // Without clipping the count is the longer of the two distances plus one, as both ends are
        // drawn. Clipping then removes points: from x = -5 to 5 only columns 0 to 5 remain, so 6,
        // and from 635 to 645 only 635 to 639, so 5.
        int x0, y0, x1, y1, points;
    } cases[] = {
        {10, 10, 10, 10, 1},  {10, 10, 20, 10, 11}, {20, 10, 10, 13, 11},    {10, 10, 13, 20, 11},
        {10, 10, 20, 20, 11}, {-5, 0, 5, 0, 6},     {635, 505, 645, 515, 5}, {0, 511, 0, 520, 1},
    };
    for (const auto &c : cases) {
        fillBuffer(0);
        drawLine(c.x0, c.y0, c.x1, c.y1, 0xFFFFFF);
        int plotted = 0;
        for (int i = 0; i < BUFFER_PIXELS; i++)
            plotted += frameBuffer.pixels[i] != 0;
        EXPECT_EQ(plotted, c.points) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
        // A start point left of or above the buffer has no pixel to look up.
        if (c.x0 >= 0 && c.y0 >= 0) {
            EXPECT_EQ(pixelAt(c.x0, c.y0), 0xFFFFFFu);
        }
    }
    // The status panel is part of the buffer: a line may cross into it.
    fillBuffer(0);
    drawLine(5, 455, 5, 470, 0xFFFFFF);
    EXPECT_EQ(pixelAt(5, 470), 0xFFFFFFu);
}

TEST_F(frame, SpitLinesDrawnWithoutHelpAndLabelledWithIt)
{
    for (int help = 0; help < 2; help++) {
        SetUp();
        helpMode = help;
        playerCount = 0;
        GameObject &a = place(0, OBJ_LUNATIC, 100.6f, 100.2f, 5);
        place(1, OBJ_BALL, 303.9f, 210.4f, 8);
        a.target = 1;
        place(2, OBJ_BALL, 400, 300, 8).target = 3;  // target not live: no line
        place(3, OBJ_BALL, 450, 350, 8).live = 0;
        renderFrame();
        static Snapshot actual;
        actual.take();

        beginExpected();
        if (help)
            drawTextWhite(7, 7, "HELP - PRESS 'H' TO DISABLE");
        // Runs between the two centres cut to int, and is drawn before any object so that the
        // sprites cover its ends.
        drawLine(100, 100, 303, 210, 0xFFFFFF);
        // The midpoint is taken from the uncut centres: (303.9 + 100.6) / 2 = 202.25, so 202.
        // Using the cut ones would give 201.5, so 201, one pixel off.
        if (help)
            drawTextWhite((int)((303.9f + 100.6f) * 0.5) + 4, (int)((210.4f + 100.2f) * 0.5) - 4, "Spit");
        drawLunaticSprite((int)(100.6f - 5), (int)(100.2f - 5));
        if (help)
            drawTextWhite(100 + 7, 96, "Lunatic");
        drawBallSprite((int)(303.9f - 8), (int)(210.4f - 8));
        if (help)
            drawTextWhite(303 + 10, 206, "Orbels");
        drawBallSprite(392, 292);
        if (help)
            drawTextWhite(410, 296, "Orbels");
        endExpected();
        int x = -1, y = -1;
        EXPECT_EQ(countDifferences(actual, &x, &y), 0) << "help " << help << " first (" << x << ", " << y << ")";
    }
}

// Centre, radius and text as passed to drawLabel, which starts the text at (x + r + 2, y - 4). The
// whole text must fit the field or none of it is drawn.
struct LabelCase {
    int x, y, r;
    const char *text;
    bool drawn;
};

const LabelCase labelCases[] = {
    {600, 200, 8, "Orbels", false},  // 610 + 48 = 658
    {581, 200, 8, "Orbels", true},   // 591 + 48 = 639 < 640
    {582, 200, 8, "Orbels", false},  // 592 + 48 = 640
    {100, 3, 8, "Orbels", false},    // ly = -1
    {100, 4, 8, "Orbels", true},     // ly = 0
    {100, 455, 8, "Orbels", true},   // 451 + 8 < 460
    {100, 456, 8, "Orbels", false},  // 452 + 8 = 460
    {-10, 100, 8, "Orbels", true},   // lx = 0
    {-11, 100, 8, "Orbels", false},  // lx = -1
    {5, 11, 0, "HELP - PRESS 'H' TO DISABLE", true},
    {100, 100, 2, "", true},
};

TEST_F(frame, LabelsDrawnWholeOrNotAtAll)
{
    for (const LabelCase &c : labelCases) {
        for (int help = 0; help < 2; help++) {
            helpMode = help;
            // A fill that is neither black nor white, so both the white strokes and the black
            // shadow of a text show up as differences.
            fillBuffer(0x123456);
            drawLabel(c.x, c.y, c.r, c.text, -1);
            static Snapshot actual;
            actual.take();
            fillBuffer(0x123456);
            if (help && c.drawn)
                drawTextWhite(c.x + c.r + 2, c.y - 4, c.text);
            EXPECT_EQ(countDifferences(actual), 0) << c.x << "," << c.y << " help " << help;
        }
    }
    // A player label takes the player's colour.
    helpMode = 1;
    fillBuffer(0x123456);
    // The last argument is a player index that selects the colour, where -1 above meant white. The
    // text starts at 100 + 14 + 2 = 116.
    drawLabel(100, 100, 14, "Player 2", 1);
    static Snapshot actual;
    actual.take();
    fillBuffer(0x123456);
    drawTextPlayer(116, 96, "Player 2", 1);
    EXPECT_EQ(countDifferences(actual), 0);
}

Snapshot presented;
int presentations;
void recordPresent(const uint32_t *pixels, const PlatformChanges *)
{
    // Copied during the call, because the test draws its own picture into the frame buffer
    // afterwards.
    std::memcpy(presented.pixels, pixels, sizeof presented.pixels);
    presentations++;
}

TEST_F(frame, PausedNoticeThenStatusBarThenPresentation)
{
    static PlatformApi recording;
    // Starts as a copy of the headless platform, so only present behaves differently.
    recording = headlessPlatform;
    recording.present = recordPresent;
    platform = &recording;
    presentations = 0;
    paused = true;
    helpMode = 1;
    renderFrame();
    // Put back before the checks, so that later tests do not go on presenting into the recorder.
    platform = &headlessPlatform;
    EXPECT_EQ(presentations, 1);
    // Must run before beginExpected, while the buffer still holds what renderFrame left. A
    // difference would mean that something was drawn after presenting.
    EXPECT_EQ(countDifferences(presented), 0) << "the finished picture is what is presented";
    beginExpected();
    drawTextWhite(7, 7, "HELP - PRESS 'H' TO DISABLE");
    // Centred: six characters take 48 pixels, and (640 - 48) / 2 = 296.
    drawTextWhite(296, 140, "PAUSED");
    endExpected();
    EXPECT_EQ(countDifferences(presented), 0);
}

// What the status bar shows, as strings at their places.
struct BarCase {
    const char *name;
    int mode, coop, lvl, players;
    int lives, score;
    float accel, mass;
    const char *levelText;  // nullptr: not drawn
    // Each figure is padded on the left to seven characters, 56 pixels, which fits the 64 pixel
    // column of one player.
    const char *accelText, *massText, *livesText, *scoreText;
};

const BarCase barCases[] = {
    {"level 1", MODE_GAME, 1, 0, 1, 3, 0, 1.2f, 4.0f, "Level:   1", "    1.2", "    4.0", "      3", "      0"},
    {"level 100", MODE_GAME, 1, 99, 1, 1, 12345, 0.7f, 3.7f, "Level: 100", "    0.6", "    3.7", "      1", "  12345"},
    {"deathmatch", MODE_GAME, 0, 5, 2, 7, -5, 2.5f, 0.1f, nullptr, "    2.5", "    0.1", "      7", "     -5"},
    {"menu", MODE_MENU, 1, 5, 5, 0, 9999999, 12.9f, 99.99f, nullptr, "   12.8", "   99.9", "      0", "9999999"},
};

TEST_F(frame, StatusBarFormats)
{
    for (const BarCase &c : barCases) {
        SetUp();
        appMode = c.mode;
        gameMode = c.coop;
        level = c.lvl;
        playerCount = c.players;
        for (int i = 0; i < c.players; i++) {
            GameObject &s = place(i, OBJ_SHIP, 100, 100, 14);
            s.live = 0;  // not drawn on the field, figures still shown
            s.lives = c.lives;
            s.score = c.score;
            s.accel = c.accel;
            s.mass = c.mass;
        }
        fillPlayfield();
        drawStatusBar();
        static Snapshot actual;
        actual.take();
        fillPlayfield();
        if (c.levelText)
            drawTextWhite(50, 482, c.levelText);
        drawTextWhite(180, 467, "Lives:");
        drawTextWhite(180, 477, "Score:");
        drawTextWhite(180, 487, "Accel.:");
        drawTextWhite(180, 497, "Mass:");
        for (int i = 0; i < c.players; i++) {
            // Player i's column starts at 244 + 64 * i, so the fifth begins at 500 and its seven
            // characters end at 555.
            drawTextPlayer(244 + 64 * i, 467, c.livesText, i);
            drawTextPlayer(244 + 64 * i, 477, c.scoreText, i);
            drawTextPlayer(244 + 64 * i, 487, c.accelText, i);
            drawTextPlayer(244 + 64 * i, 497, c.massText, i);
        }
        int x = -1, y = -1;
        EXPECT_EQ(countDifferences(actual, &x, &y), 0) << c.name << " first (" << x << ", " << y << ")";
    }
}

TEST_F(frame, FivePlayerFiguresStayLeftOfThePanelLine)
{
    playerCount = 5;
    for (int i = 0; i < 5; i++) {
        GameObject &s = place(i, OBJ_SHIP, 0, 0, 14);
        s.live = 0;
        // Seven digits, the full width of a column. The two decimals below also come to seven
        // characters: five digits, the point and one more digit.
        s.lives = 8888888;
        s.score = 8888888;
        s.accel = 88888.8f;
        s.mass = 88888.8f;
    }
    fillBuffer(0x123456);
    drawStatusPanel();
    fillPlayfield();
    static Snapshot before;
    // Taken with the panel and playfield drawn but no figures yet, so whatever differs later was
    // drawn by drawStatusBar.
    before.take();
    drawStatusBar();
    for (int y = 460; y < 512; y++)
        for (int x = 557; x < 640; x++)
            ASSERT_EQ(pixelAt(x, y), before.pixels[y * 640 + x]) << x << "," << y;
    // The fifth column's last glyph covers 548..555; its strokes stop at
    // column 6, so the shadow's rightmost pixels are at 555.
    bool shadowAt555 = false;
    for (int y = 462; y < 512; y++)
        shadowAt555 = shadowAt555 || pixelAt(555, y) == 0;
    // Shows that the figures really reach column 555. Without it the check above would also pass
    // if the fifth column were missing.
    EXPECT_TRUE(shadowAt555);
}

}  // namespace
