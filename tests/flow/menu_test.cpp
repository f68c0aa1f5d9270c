// The title screen's menu: page texts and highlights, navigation and value
// auto-repeat, activation on release, the wheel, the sub-pages, startGame,
// the exits, and where drawTitleScreen puts its lines.
#include <cstdlib>
#include <utility>
#include <string>
#include <cstring>
#include <vector>
#include <sys/stat.h>

#include "flow_fixture.h"
#include "render/blit.h"
#include "services/text.h"
#include "services/framebuffer.h"
#include "services/game_state.h"

namespace {

// Each test starts from a freshly built main page with its repeat counters at rest. The menu's
// state is global, so whatever a test leaves behind has to be undone here and not in the test
// itself.
class MenuTest : public FlowTest
{
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // The pacing counters are set by hand because tests count exact frames: a held arrow must
        // move on its first frame, and a held side key must start at its slowest pace. The base
        // fixture runs before this and initMenu after it, so the page is built from settings
        // already reset.
        navRepeat = 2;
        valueRepeatDelay = 7;
        valueRepeatCountdown = 0;
        valueKeyHeld = 0;
        activateHeld = 0;
        initMenu();
    }

    // One press and release of Enter, one menu frame each.
    void pressEnter()
    {
        // An entry runs when the key goes up, so two frames are needed: the first sees Enter down,
        // the second sees it released and runs the action. An action that ends the program leaves
        // from inside the second menuInput.
        enterHeld = true;
        menuInput();
        enterHeld = false;
        menuInput();
    }
};

void expectPage(const std::vector<const char *> &texts)
{
    // The assertion leaves only this helper, not the calling test, but that is enough to keep the
    // loop below from reading past the end of texts.
    ASSERT_EQ(menuItemCount, int(texts.size()));
    for (int i = 0; i < menuItemCount; i++)
        EXPECT_STREQ(menuItems[i].text, texts[i]) << "entry " << i;
}

TEST_F(MenuTest, MainPageTextsFollowTheSettings)
{
    soundOn = 1;
    buildMainMenu();
    expectPage({"START GAME", "1 PLAYER", "LEVEL 001", "CONTROLS", "GAME MODE", "DIFFICULTY", "SOUND ON (CTRL+S)",
                "BACKGROUND", "QUIT"});
    // Two entries carry a value changed with the side keys: the player count and the level. The
    // remaining entries are plain actions.
    EXPECT_EQ(menuValueCount, 2);
    EXPECT_EQ(menuSelected, 0);

    playerCount = 3;
    // Levels are stored from 0 and shown from 1, so 99 reads LEVEL 100.
    startLevel = 99;
    soundOn = 0;
    // A highlight away from the top shows that rebuilding the main page puts it back on entry 0.
    menuSelected = 5;
    buildMainMenu();
    EXPECT_STREQ(menuItems[1].text, "3 PLAYERS");
    EXPECT_STREQ(menuItems[2].text, "LEVEL 100");
    EXPECT_STREQ(menuItems[6].text, "SOUND OFF (CTRL+S)");
    EXPECT_EQ(menuSelected, 0);
    // A value entry points at the setting itself, so a step on the menu changes the game's
    // variable directly; item links it to its line on the page.
    EXPECT_EQ(menuValues[0].value, &playerCount);
    EXPECT_EQ(menuValues[0].minimum, 1);
    EXPECT_EQ(menuValues[0].maximum, 5);
    EXPECT_EQ(menuValues[0].item, 1);
    EXPECT_EQ(menuValues[1].value, &startLevel);
    EXPECT_EQ(menuValues[1].minimum, 0);
    EXPECT_EQ(menuValues[1].maximum, 99);
    EXPECT_EQ(menuValues[1].item, 2);
}

TEST_F(MenuTest, PlayerCountStepsAndStopsAtItsBounds)
{
    menuSelected = 1;
    rightHeld = true;
    menuInput();
    EXPECT_STREQ(playersText, "2 PLAYERS");
    // Far more frames than the four steps need, so the count would be seen to wrap or overshoot if
    // it did not stop at 5.
    for (int f = 0; f < 200; f++)
        menuInput();
    EXPECT_EQ(playerCount, 5);
    EXPECT_STREQ(playersText, "5 PLAYERS");
    // The direction changes with no idle frame between, and the count must still come down to 1,
    // where the text turns singular.
    rightHeld = false;
    leftHeld = true;
    for (int f = 0; f < 200; f++)
        menuInput();
    EXPECT_EQ(playerCount, 1);
    EXPECT_STREQ(playersText, "1 PLAYER");
}

// Holding right on the level: single steps at frames 1, 9, 16, 22, 27 and
// 31, then steps of 3 every second frame, up to LEVEL 100.
TEST_F(MenuTest, LevelAutoRepeatQuickens)
{
    menuSelected = 2;
    rightHeld = true;
    // The gaps between changes are 8, 7, 6, 5, 4 and 3 frames, then stay at 2. The step grows from
    // 1 to 3 at frame 34, where the level goes from 6 to 9.
    const int changeFrames[] = {1, 9, 16, 22, 27, 31, 34, 36, 38, 40};
    const int values[] = {1, 2, 3, 4, 5, 6, 9, 12, 15, 18};
    int next = 0;
    int last = startLevel;
    for (int frame = 1; frame <= 40; frame++) {
        menuInput();
        if (startLevel != last) {
            // Stops the test before an extra change could read past the end of the two tables.
            ASSERT_LT(next, 10);
            EXPECT_EQ(frame, changeFrames[next]);
            EXPECT_EQ(startLevel, values[next]);
            next++;
            last = startLevel;
        }
    }
    EXPECT_EQ(next, 10);
    // From 18, 27 steps of 3 reach 99 exactly, at two frames a step, so about 54 frames are used
    // and the rest press against the upper bound.
    for (int frame = 0; frame < 100; frame++)
        menuInput();
    EXPECT_EQ(startLevel, 99);
    drawTitleScreen();  // refreshes the text as the frame does
    EXPECT_STREQ(levelText, "LEVEL 100");

    // Letting go resets the pace: the next press is a single step again.
    rightHeld = false;
    // The pace resets only in a frame that sees no side key, so this idle call is needed before
    // the other key goes down.
    menuInput();
    leftHeld = true;
    menuInput();
    EXPECT_EQ(startLevel, 98);
    // A second frame with the key still down changes nothing, since the long first delay applies
    // again.
    menuInput();
    EXPECT_EQ(startLevel, 98);
}

TEST_F(MenuTest, LevelValueFollowsARaisedMaxLevel)
{
    maxLevel = 3;
    menuInput();  // the bound changed: the page is rebuilt
    EXPECT_EQ(menuValues[1].maximum, 3);
    // Set after the rebuild, which would have put the highlight back on entry 0.
    menuSelected = 2;
    rightHeld = true;
    for (int f = 0; f < 100; f++)
        menuInput();
    EXPECT_EQ(startLevel, 3);
    // While the bound stays the same the page is not rebuilt, so the highlight keeps its place.
    // The next change of maxLevel moves it to 0 again.
    EXPECT_EQ(menuSelected, 2);
    maxLevel = 20;
    menuInput();
    EXPECT_EQ(menuSelected, 0);
    EXPECT_EQ(menuValues[1].maximum, 20);
}

TEST_F(MenuTest, HeldArrowMovesEveryThirdFrameWithoutWrapping)
{
    // Moves come at frames 1, 4, 7 and so on. The last entry, 8, is reached at frame 22 and holds
    // for the remaining nine frames.
    downHeld = true;
    std::vector<int> seen;
    for (int f = 0; f < 30; f++) {
        menuInput();
        seen.push_back(menuSelected);
    }
    const std::vector<int> expected = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5,
                                       6, 6, 6, 7, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    EXPECT_EQ(seen, expected);
    downHeld = false;
    // One frame without an arrow makes the next press count as fresh; otherwise it could fall
    // inside the three-frame wait.
    menuInput();
    upHeld = true;
    menuInput();
    EXPECT_EQ(menuSelected, 7);  // a fresh press moves at once
    // Seven moves of three frames would do. The surplus shows that the highlight stops at entry 0
    // and does not jump to the bottom.
    for (int f = 0; f < 60; f++)
        menuInput();
    EXPECT_EQ(menuSelected, 0);
}

TEST_F(MenuTest, EntriesRunOnReleaseOnly)
{
    menuSelected = 7;  // BACKGROUND
    enterHeld = true;
    // However long Enter is down, nothing runs and the key does not repeat.
    for (int f = 0; f < 20; f++)
        menuInput();
    EXPECT_EQ(background, 0);
    enterHeld = false;
    menuInput();
    EXPECT_EQ(background, 1);
    EXPECT_EQ(menuSelected, 7);
    menuInput();
    EXPECT_EQ(background, 1);  // one release, one action
    // The mouse button works the same, wherever the cursor is.
    mouseButton = true;
    menuInput();
    mouseButton = false;
    menuInput();
    EXPECT_EQ(background, 2);
    // The setting cycles through 0, 1 and 2, so a third activation brings it back to the start.
    pressEnter();
    EXPECT_EQ(background, 0);
}

TEST_F(MenuTest, PendingWheelNotchUndoesTheNextKeyStep)
{
    // At the top entry an upward notch has nowhere to go, and its flag stays set instead of being
    // dropped.
    wheelUp = true;
    menuInput();
    EXPECT_EQ(menuSelected, 0);
    EXPECT_TRUE(wheelUp);
    // In this one frame the key moves the highlight from 0 to 1, then the waiting notch takes it
    // back to 0 and is used up. The order matters: a notch handled first would still be stuck at
    // the top.
    downHeld = true;
    menuInput();
    EXPECT_EQ(menuSelected, 0);
    EXPECT_FALSE(wheelUp);
    downHeld = false;

    wheelDown = true;
    menuInput();
    EXPECT_EQ(menuSelected, 1);
    EXPECT_FALSE(wheelDown);
    // The same rule at the other end: a downward notch on the last entry is kept until it can move
    // the highlight.
    menuSelected = 8;
    wheelDown = true;
    menuInput();
    EXPECT_EQ(menuSelected, 8);
    EXPECT_TRUE(wheelDown);
}

// The main page's index carries over to the controls page when it exists there.
TEST_F(MenuTest, ControlsPageKeepsTheHighlightWhenItFits)
{
    for (int players = 1; players <= 5; players++) {
        SCOPED_TRACE(testing::Message() << players << " players");
        playerCount = players;
        buildMainMenu();
        // Entry 3 is CONTROLS. The page it opens has one line per player after the back line, so
        // with three players the last index is 3 and the highlight stays, while with two players
        // index 3 does not exist and it falls back to 0.
        menuSelected = 3;
        pressEnter();
        EXPECT_EQ(menuItemCount, players + 1);
        EXPECT_EQ(menuValueCount, 0);
        EXPECT_STREQ(menuItems[0].text, "BACK TO MAIN MENU");
        EXPECT_EQ(menuSelected, players >= 3 ? 3 : 0);
        menuSelected = 0;
        pressEnter();
        EXPECT_EQ(menuItemCount, 9);
    }
}

TEST_F(MenuTest, ControlLinesNameEachScheme)
{
    playerCount = 5;
    // The values cover the first scheme, one in the middle, a joystick, the last one (10) and a
    // number outside the table, which must give a text instead of an out-of-range read.
    const int schemes[5] = {0, 5, 6, 10, 200};
    for (int i = 0; i < 5; i++)
        controls[i] = schemes[i];
    buildControlsMenu();
    expectPage({"BACK TO MAIN MENU", "PLAYER 1: RELATIVE LEFT KEYBOARD (W/A/D)",
                "PLAYER 2: ABSOLUTE RIGHT KEYBOARD (CURSOR KEYS)", "PLAYER 3: JOYSTICK 1", "PLAYER 4: MOUSE",
                "PLAYER 5: UNKNOWN"});
    // A damaged scheme cycles back into the table.
    menuSelected = 5;
    // The highlighted line picks the player: entry 5 is player 5, stored in controls[4], because
    // entry 0 is the way back.
    cycleControl();
    EXPECT_EQ(controls[4], 0);
}

TEST_F(MenuTest, EnterOnMouseLineCyclesToTheFirstScheme)
{
    playerCount = 2;
    controls[1] = 10;
    buildControlsMenu();
    menuSelected = 2;
    pressEnter();
    EXPECT_EQ(controls[1], 0);
    EXPECT_STREQ(menuItems[2].text, "PLAYER 2: RELATIVE LEFT KEYBOARD (W/A/D)");
    EXPECT_EQ(menuSelected, 2);
    // Ten more presses walk through 1 to 10, so the eleven schemes are each visited once per
    // round. The page is rebuilt on each press, yet the highlight must stay on the same player for
    // this to work.
    for (int expected = 1; expected <= 10; expected++) {
        pressEnter();
        EXPECT_EQ(controls[1], expected);
    }
    // Cycling one player's scheme leaves the other player's alone, even when both end up with
    // equal numbers on the way.
    EXPECT_EQ(controls[0], 0);
}

TEST_F(MenuTest, GameModeAndDifficultyPages)
{
    // The page opens with the highlight on the current setting, here entry 1, so a plain Enter
    // would keep it. The index of the chosen entry is the value that gets stored.
    gameMode = 1;
    menuSelected = 4;
    pressEnter();
    expectPage({"DEATH MATCH", "COOPERATIVE"});
    EXPECT_EQ(menuSelected, 1);
    upHeld = true;
    menuInput();
    upHeld = false;
    pressEnter();
    EXPECT_EQ(gameMode, 0);
    EXPECT_EQ(menuItemCount, 9);
    EXPECT_EQ(menuSelected, 0);

    difficulty = 3;
    menuSelected = 5;
    pressEnter();
    expectPage({"VERY HARD", "HARD", "MEDIUM", "EASY", "VERY EASY"});
    EXPECT_EQ(menuSelected, 3);
    // Choosing an entry returns to the main page with its highlight at the top, not on the entry
    // that opened the sub-page.
    menuSelected = 0;
    pressEnter();
    EXPECT_EQ(difficulty, 0);
    EXPECT_EQ(menuItemCount, 9);
    EXPECT_EQ(menuSelected, 0);
}

TEST_F(MenuTest, SideKeysOnTheSoundEntryToggleOnce)
{
    soundOn = 1;
    buildMainMenu();
    menuSelected = 6;
    // The toggle rebuilds the main page, which moves the highlight to START GAME. The key is still
    // down in the next ten frames but no longer rests on the sound entry.
    leftHeld = true;
    menuInput();
    EXPECT_EQ(soundOn, 0);
    EXPECT_EQ(menuSelected, 0);
    EXPECT_STREQ(menuItems[6].text, "SOUND OFF (CTRL+S)");
    for (int f = 0; f < 10; f++)
        menuInput();
    EXPECT_EQ(soundOn, 0);
}

TEST_F(MenuTest, QuitAndAHeldEscEndTheProgram)
{
    // The way out writes the settings file: keep it out of the build folder.
    char dir[] = "/tmp/orbels-menu-XXXXXX";
    // mkdtemp writes the final name into the array, so dir has to be a writable buffer and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(dir), nullptr);
    char home[4096];
    ASSERT_NE(getcwd(home, sizeof home), nullptr);
    ASSERT_EQ(chdir(dir), 0);
    // setjmp gives 0 on the way in. The exit jumps back here with another value, which skips the
    // block, so the failure is reached only if menuInput returns. dir and home are not changed
    // after this point, which keeps their contents valid after the jump.
    if (setjmp(exitJump) == 0) {
        escapeHeld = true;
        menuInput();
        ADD_FAILURE() << "a held Esc must end the program";
    }
    EXPECT_EQ(exitCode, 0);

    resetFlowWorld();
    initMenu();
    menuSelected = 8;
    if (setjmp(exitJump) == 0) {
        pressEnter();
        ADD_FAILURE() << "QUIT must end the program";
    }
    EXPECT_EQ(exitCode, 0);
    // The working directory must be left before the folder is removed, and later tests expect to
    // run from the original one.
    ASSERT_EQ(chdir(home), 0);
    // Both ways out saved there; the folder goes, so runs leave nothing in /tmp.
    const std::string folder = dir;
    struct stat saved;
    EXPECT_EQ(stat((folder + "/Orbels.cfg").c_str(), &saved), 0);
    EXPECT_EQ(std::system(("rm -rf '" + folder + "'").c_str()), 0);
}

TEST_F(MenuTest, StartGameClearsScoresAndConfinesAMousePlayer)
{
    playerCount = 2;
    controls[1] = 10;
    startLevel = 1;  // no briefing before sector 2
    objects[0].score = 50;
    objects[1].score = 70;
    // The highlight is still on START GAME, so this release runs startGame.
    pressEnter();
    EXPECT_EQ(appMode, MODE_GAME);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(objects[0].score, 0);
    EXPECT_EQ(objects[1].score, 0);
    EXPECT_EQ(objects[0].type, OBJ_SHIP);
    int left, top, right, bottom;
    // The four edges are filled in only when the cursor is confined, so the test must stop here if
    // it is not.
    ASSERT_TRUE(headlessCursorClipped(&left, &top, &right, &bottom));
    EXPECT_EQ(right - left, 635);
    EXPECT_EQ(bottom - top, 460);
}

TEST_F(MenuTest, EscOnTheOpeningBriefingLeavesTheCursorFree)
{
    controls[0] = 10;
    startLevel = 0;
    // The key has to be queued beforehand: the briefing waits for it inside startGame, before
    // pressEnter returns.
    queueKeyTap(KEY_ESC);
    pressEnter();
    EXPECT_EQ(appMode, MODE_MENU);
    EXPECT_FALSE(headlessCursorClipped(nullptr, nullptr, nullptr, nullptr));
}

// The title screen, drawn over an empty frame, matches the lines drawn by
// hand at their positions: the list centred on y = 250, the highlight in red.
TEST_F(MenuTest, TitleScreenLinesSitAtTheirPlaces)
{
    soundOn = 1;
    buildMainMenu();
    menuSelected = 2;
    std::memset(frameBuffer.pixels, 0, sizeof frameBuffer.pixels);
    drawTitleScreen();
    // A copy is needed because the same frame buffer is cleared next and used for the reference
    // picture.
    std::vector<uint32_t> drawn(frameBuffer.pixels, frameBuffer.pixels + SCREEN_WIDTH * SCREEN_HEIGHT);

    std::memset(frameBuffer.pixels, 0, sizeof frameBuffer.pixels);
    drawTextWhite(260, 50, "* O R B E L S *");
    drawTextWhite(220, 70, "LINUX VERSION BY MORLITEX");
    drawTextWhite(196, 80, "WINDOWS PORT BY VERDANIQUETRONS");
    drawTextWhite(176, 100, "VERSION 1.4 RELEASE 1.4: 14 MAR 2021");
    drawTextWhite(200, 120, "PRESS P FOR PAUSE / H FOR HELP");
    // Characters are 8 pixels wide and lines are centred on x = 320: ten characters give 320 - 40
    // = 280. Lines are 10 pixels apart, and nine of them start at 250 - 45 = 205.
    drawTextWhite(280, 205, "START GAME");
    drawTextWhite(288, 215, "1 PLAYER");
    drawTextRed(284, 225, "LEVEL 001");
    drawTextWhite(288, 235, "CONTROLS");
    drawTextWhite(284, 245, "GAME MODE");
    drawTextWhite(280, 255, "DIFFICULTY");
    drawTextWhite(252, 265, "SOUND ON (CTRL+S)");
    drawTextWhite(280, 275, "BACKGROUND");
    drawTextWhite(304, 285, "QUIT");
    // Counting lit pixels rules out a match between two empty pictures.
    int lit = 0;
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; i++) {
        ASSERT_EQ(drawn[i], frameBuffer.pixels[i]) << "pixel " << i % SCREEN_WIDTH << "," << i / SCREEN_WIDTH;
        lit += drawn[i] != 0;
    }
    EXPECT_GT(lit, 0);
}

// The keys keep their places; the page names them as the player's layout does.
TEST_F(MenuTest, KeyboardLinesNameTheKeysAsTheLayoutDoes)
{
    struct Layout {
        const char *what;
        // Codes 17, 30, 31 and 32 are the places of W, A, S and D; 23, 36, 37 and 38 those of I,
        // J, K and L. A code not listed keeps its US letter, as D does in the French row.
        std::vector<std::pair<int, const char *>> names;  // 9-bit code, the layout's label
        const char *relativeLeft, *absoluteLeft, *absoluteMiddle;
    };
    const Layout layouts[] = {
        {"US",
         {},
         "RELATIVE LEFT KEYBOARD (W/A/D)",
         "ABSOLUTE LEFT KEYBOARD (W/A/S/D)",
         "ABSOLUTE MIDDLE KEYBOARD (I/J/K/L)"},
        {"French",
         {{17, "z"}, {30, "q"}},
         "RELATIVE LEFT KEYBOARD (Z/Q/D)",
         "ABSOLUTE LEFT KEYBOARD (Z/Q/S/D)",
         "ABSOLUTE MIDDLE KEYBOARD (I/J/K/L)"},
        {"Dvorak",
         {{17, ","}, {30, "a"}, {31, "o"}, {32, "e"}, {23, "c"}, {36, "h"}, {37, "t"}, {38, "n"}},
         "RELATIVE LEFT KEYBOARD (,/A/E)",
         "ABSOLUTE LEFT KEYBOARD (,/A/O/E)",
         "ABSOLUTE MIDDLE KEYBOARD (C/H/T/N)"},
        // Letters the font lacks, and labels too long for a key, fall back to the US ones.
        {"Cyrillic",
         {{17, "\xd1\x86"}, {30, "\xd1\x84"}, {31, "Keypad Something"}},
         "RELATIVE LEFT KEYBOARD (W/A/D)",
         "ABSOLUTE LEFT KEYBOARD (W/A/S/D)",
         "ABSOLUTE MIDDLE KEYBOARD (I/J/K/L)"},
        // Twelve characters are the longest label a key keeps.
        {"labels at the limit",
         {{17, "Twelve chars"}, {30, "Thirteen char"}},
         "RELATIVE LEFT KEYBOARD (TWELVE CHARS/A/D)",
         "ABSOLUTE LEFT KEYBOARD (TWELVE CHARS/A/S/D)",
         "ABSOLUTE MIDDLE KEYBOARD (I/J/K/L)"},
    };
    playerCount = 3;
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.what);
        // Names from the previous layout would otherwise remain: the Dvorak label for code 32
        // would show up in the Cyrillic row, which does not set that code.
        for (int code = 0; code < 512; code++)
            headlessSetKeyName(code, nullptr);
        for (const auto &name : layout.names)
            headlessSetKeyName(name.first, name.second);
        controls[0] = CONTROL_RELATIVE_LEFT;
        controls[1] = CONTROL_ABSOLUTE_LEFT;
        controls[2] = CONTROL_ABSOLUTE_MIDDLE;
        // The labels are put into the texts when the page is built, so this comes after the names
        // and schemes are set.
        buildControlsMenu();
        EXPECT_EQ(std::string(menuItems[1].text), std::string("PLAYER 1: ") + layout.relativeLeft);
        EXPECT_EQ(std::string(menuItems[2].text), std::string("PLAYER 2: ") + layout.absoluteLeft);
        EXPECT_EQ(std::string(menuItems[3].text), std::string("PLAYER 3: ") + layout.absoluteMiddle);
    }
}

// What the page says of a joystick: nothing when the backend cannot tell,
// otherwise whether its pad is there and what it is called, on one screen line.
TEST_F(MenuTest, JoystickLinesSayWhetherThePadIsThere)
{
    // The table below keeps only a pointer to these characters, so the string must outlive it.
    const std::string longName(200, 'x');
    struct Case {
        const char *what;
        bool reported;
        bool connected;
        const char *name;
        const char *line;
    };
    // A name is put in capitals, and a letter of two bytes gives one question mark, not two. An
    // empty name leaves out the brackets altogether.
    const Case cases[] = {
        {"a backend that does not tell", false, true, "Pad", "PLAYER 1: JOYSTICK 1"},
        {"no pad", true, false, "", "PLAYER 1: JOYSTICK 1 (NOT CONNECTED)"},
        {"a pad", true, true, "Xbox 360 Controller", "PLAYER 1: JOYSTICK 1 (XBOX 360 CONTROLLER)"},
        {"a pad without a name", true, true, "", "PLAYER 1: JOYSTICK 1"},
        {"letters the font lacks", true, true, "Manette \xc3\xa9l\xc3\xa9gante",
         "PLAYER 1: JOYSTICK 1 (MANETTE ?L?GANTE)"},
        {"spaces squeezed", true, true, "  Two   Spaces  ", "PLAYER 1: JOYSTICK 1 (TWO SPACES)"},
        {"a long name is cut", true, true, longName.c_str(),
         "PLAYER 1: JOYSTICK 1 (XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX)"},
    };
    playerCount = 1;
    controls[0] = CONTROL_JOYSTICK1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        headlessReset();
        // The reset comes first so that no case inherits the pads of the one before; the exit hook
        // is then installed again.
        headlessSetExitHook(catchExit);
        headlessReportJoysticks(c.reported);
        headlessSetJoystickCount(c.connected ? 1 : 0);
        headlessSetJoystickName(0, c.name);
        // The backend's count and the game's own record are separate, so both are told.
        joysticksFound(c.connected ? 1 : 0);
        buildControlsMenu();
        EXPECT_STREQ(menuItems[1].text, c.line);
        // Eighty characters of 8 pixels fill 640 pixels.
        EXPECT_LE(std::strlen(menuItems[1].text), 80u) << "within the screen's width";
    }
}

// The page follows the pads as they come and go, with the highlight where it was;
// the main page is left alone.
TEST_F(MenuTest, APadComingOrGoingRewritesTheControlsPageOnly)
{
    headlessReportJoysticks(true);
    // Pads are numbered from 0, so index 1 is the one the page calls JOYSTICK 2.
    headlessSetJoystickName(1, "Stick");
    playerCount = 3;
    controls[2] = CONTROL_JOYSTICK2;
    buildControlsMenu();
    menuSelected = 2;
    EXPECT_STREQ(menuItems[3].text, "PLAYER 3: JOYSTICK 2 (NOT CONNECTED)");
    headlessSetJoystickCount(2);
    // The event only marks a change; the text is rewritten by the next menuInput.
    joystickPlugged(1, true);
    menuInput();
    EXPECT_STREQ(menuItems[3].text, "PLAYER 3: JOYSTICK 2 (STICK)");
    EXPECT_EQ(menuSelected, 2);
    // The backend's count is still 2, so the line goes back to NOT CONNECTED because of the event
    // alone.
    joystickPlugged(1, false);
    menuInput();
    EXPECT_STREQ(menuItems[3].text, "PLAYER 3: JOYSTICK 2 (NOT CONNECTED)");

    buildMainMenu();
    joystickPlugged(1, true);
    menuInput();
    EXPECT_EQ(menuItemCount, 9);
    // The mark is cleared even on a page that shows no pads, so it does not linger until the
    // controls page is opened.
    EXPECT_FALSE(joysticksChanged);
}

// Saying that a pad is missing changes the pixels of its own line and no other.
TEST_F(MenuTest, TheJoystickLineChangesNoOtherPixel)
{
    playerCount = 4;
    for (int i = 0; i < 4; i++)
        controls[i] = i == 2 ? CONTROL_JOYSTICK1 : i;
    // Builds the page after the report setting changes, since the text depends on it, then returns
    // a copy of the drawn frame.
    auto picture = [](bool reported) {
        headlessReportJoysticks(reported);
        buildControlsMenu();
        std::memset(frameBuffer.pixels, 0, sizeof frameBuffer.pixels);
        drawTitleScreen();
        return std::vector<uint32_t>(frameBuffer.pixels, frameBuffer.pixels + SCREEN_WIDTH * SCREEN_HEIGHT);
    };
    std::vector<uint32_t> plain = picture(false);
    std::vector<uint32_t> told = picture(true);
    // Player 3's line is entry 3 of 5: y = 250 + 30 - 25, with its shadow one row below.
    const int top = 255, bottom = 255 + 9;
    // Differences are counted only within the line's own rows, 255 to 263. The longer text is
    // centred anew, so the whole line may shift sideways and no column limit applies.
    int changed = 0;
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        for (int x = 0; x < SCREEN_WIDTH; x++) {
            bool same = plain[y * SCREEN_WIDTH + x] == told[y * SCREEN_WIDTH + x];
            if (y < top || y >= bottom)
                ASSERT_TRUE(same) << "pixel " << x << "," << y;
            else
                changed += !same;
        }
    }
    // Without a difference the comparison would also pass if the report setting had no effect.
    EXPECT_GT(changed, 0);
}

}  // namespace
