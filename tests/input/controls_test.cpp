// Control records by scheme, isKeyDown, the joystick reading and the steps
// of pollPlayerInput (waits, help toggle, Esc back to the menu).
#include "input_fixture.h"

#include <cstdio>

#include "services/controls.h"
#include "services/game_state.h"
#include "app/frame_loop.h"
#include "services/window.h"
#include "world/objects.h"

namespace {

// Bits for the four keys of a cluster, so a set of held keys is a sum: U | L is 5. They exist only
// for the test tables; commandFor turns them back into real key presses.
enum {
    U = 1,
    D = 2,
    L = 4,
    R = 8
};

// One group of four keys and the two schemes that read it. Both schemes share the keys, so the
// same held keys can be checked as a direction and as command bits.
struct Cluster {
    int relative, absolute;
    int up, down, left, right;
};

// The order matters to RelativeClustersSetOneBitPerKey, which holds the keys of row 0 while the
// player uses the middle scheme and expects nothing.
const Cluster clusters[] = {
    {CONTROL_RELATIVE_LEFT, CONTROL_ABSOLUTE_LEFT, K_W, K_S, K_A, K_D},
    {CONTROL_RELATIVE_MIDDLE, CONTROL_ABSOLUTE_MIDDLE, K_I, K_K, K_J, K_L},
    {CONTROL_RELATIVE_RIGHT, CONTROL_ABSOLUTE_RIGHT, K_UP, K_DOWN, K_LEFT, K_RIGHT},
};

// Pads plugged in and pulled out reach the game as messages, whatever it is doing.
class HotPlug : public InputTest
{
protected:
    // Only queues the event: the game learns of the pad at the next pump or poll. An `at` of 0
    // stands for the current time.
    void plug(int id, bool connect, uint32_t at = 0)
    {
        HeadlessEvent event = {};
        event.time = at ? at : headlessTime();
        event.kind = connect ? HEADLESS_JOYSTICK_CONNECT : HEADLESS_JOYSTICK_DISCONNECT;
        event.joystick = id;
        std::snprintf(event.name, sizeof event.name, "Pad %d", id);
        ASSERT_TRUE(headlessAddEvent(&event));
    }
    // A reading replaces both axes and the buttons together. 0x8000 is the centre of an axis; 0 is
    // full left or full up, 65535 full right or full down.
    void push(int id, uint32_t x, uint32_t y, uint32_t buttons)
    {
        HeadlessEvent event = {headlessTime(), HEADLESS_JOYSTICK, {}, id, {x, y, buttons}, {}};
        ASSERT_TRUE(headlessAddEvent(&event));
    }
};

// The second player is given the second joystick before that pad exists, so the pad has to start
// working without the scheme being chosen again.
TEST_F(HotPlug, APadTakesItsPlaceInTheMenuInAGameAndInAPause)
{
    struct Case {
        const char *state;
        int mode;
        bool paused;
    };
    const Case cases[] = {
        {"menu", MODE_MENU, false},
        {"game", MODE_GAME, false},
        {"pause", MODE_GAME, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        reset();
        startGame(2, {CONTROL_RELATIVE_LEFT, CONTROL_JOYSTICK2});
        // Set after startGame, so that the case's mode and pause are the ones the poll meets.
        appMode = c.mode;
        paused = c.paused;
        EXPECT_FALSE(joystickConnected[1]);
        plug(1, true);
        pollPlayerInput();
        EXPECT_TRUE(joystickConnected[1]);
        // In a game, paused or not, the flag stays set after the poll; in the menu the same poll
        // has already cleared it.
        EXPECT_EQ(joysticksChanged, c.mode != MODE_MENU) << "the menu takes the news at once";
        EXPECT_EQ(appMode, c.mode);
        EXPECT_EQ(paused, c.paused) << "a pad plugged in is no key";
        // Neither the menu nor a pause fills the records, so both are lifted before the pad's
        // direction is checked.
        paused = false;
        appMode = MODE_GAME;
        // x is centred and y is 0, below the 0x4000 bound, which makes the direction plain up.
        push(1, 0x8000, 0, 0);
        pollPlayerInput();
        EXPECT_EQ(playerControls[1].command, DIR_UP);
    }
}

TEST_F(HotPlug, APadPulledOutInAGameReadsCentredWithNoButton)
{
    // The platform's device count and the game's own idea of the pads found are separate, and a
    // test needs to set both.
    headlessSetJoystickCount(1);
    joysticksFound(1);
    startGame(1, {CONTROL_JOYSTICK1});
    // x at 0 gives left. The pad is then pulled out while pushed and with a button down, so a
    // stale reading would show up in both checks below.
    push(0, 0, 0x8000, 4);
    pollPlayerInput();
    EXPECT_EQ(playerControls[0].command, DIR_LEFT);
    EXPECT_TRUE(joystickButton[0]);

    plug(0, false);
    EXPECT_FALSE(pumpMessages()) << "a pad pulled out with a button down is no input";
    pollPlayerInput();
    EXPECT_FALSE(joystickConnected[0]);
    EXPECT_EQ(playerControls[0].command, DIR_NONE);
    EXPECT_FALSE(joystickButton[0]);

    // Plugged in again: the same id, centred until it is pushed.
    plug(0, true);
    // The push to the left from before the unplugging must not come back with the pad.
    pollPlayerInput();
    EXPECT_TRUE(joystickConnected[0]);
    EXPECT_EQ(playerControls[0].command, DIR_NONE);
    push(0, 65535, 65535, 0);
    pollPlayerInput();
    EXPECT_EQ(playerControls[0].command, DIR_DOWN_RIGHT);
}

// Valid ids are 0 to 3. The handler is called directly with the nearest ids on both sides, 4 and
// -1, and then reached through messages with ids further out.
TEST_F(HotPlug, IdsPastTheFourPlayersJoysticksAreLeftAlone)
{
    joystickPlugged(4, true);
    joystickPlugged(-1, true);
    EXPECT_FALSE(joysticksChanged);
    for (bool connected : joystickConnected)
        EXPECT_FALSE(connected);
    send(PMSG_JOYSTICK_ADDED, 15);
    send(PMSG_JOYSTICK_REMOVED, -3);
    EXPECT_FALSE(pumpMessages());
    EXPECT_FALSE(joysticksChanged);
}

}  // namespace

class Records : public InputTest
{
protected:
    // Holds the cluster keys of `mask` (and nothing else), then runs one input step.
    int commandFor(const Cluster &cluster, int scheme, int mask)
    {
        // The tables call this many times within one test, so keys held for the previous row have
        // to be dropped first.
        reset();
        startGame(1, {scheme});
        if (mask & U)
            keyDown(cluster.up);
        if (mask & D)
            keyDown(cluster.down);
        if (mask & L)
            keyDown(cluster.left);
        if (mask & R)
            keyDown(cluster.right);
        pollPlayerInput();
        return playerControls[0].command;
    }
};

// Diagonals are tried before single directions, in the order up-left, up-right, down-right,
// down-left. Up, down and right together therefore give up-right, not up, and down, left and right
// give down-right. Of two opposite keys alone, up beats down and left beats right.
TEST_F(Records, AbsoluteClustersTakeTheFirstMatchingDirection)
{
    struct Case {
        int mask, direction;
    };
    const Case cases[] = {
        {0, DIR_NONE},
        {U, DIR_UP},
        {D, DIR_DOWN},
        {L, DIR_LEFT},
        {R, DIR_RIGHT},
        {U | L, DIR_UP_LEFT},
        {U | R, DIR_UP_RIGHT},
        {D | R, DIR_DOWN_RIGHT},
        {D | L, DIR_DOWN_LEFT},
        {L | R, DIR_LEFT},
        {U | D, DIR_UP},
        {U | L | R, DIR_UP_LEFT},
        {U | D | R, DIR_UP_RIGHT},
        {U | D | L, DIR_UP_LEFT},
        {D | L | R, DIR_DOWN_RIGHT},
        {U | D | L | R, DIR_UP_LEFT},
    };
    for (const Cluster &cluster : clusters) {
        for (const Case &c : cases) {
            EXPECT_EQ(commandFor(cluster, cluster.absolute, c.mask), c.direction)
                << "scheme " << cluster.absolute << " keys " << c.mask;
        }
    }
}

TEST_F(Records, RelativeClustersSetOneBitPerKey)
{
    struct Case {
        int mask, command;
    };
    // Opposite turns do not cancel here: both bits are set and the record carries them on. The
    // three commands together make 7, and the down key adds nothing to it.
    const Case cases[] = {
        {0, 0},
        {L, CMD_TURN_LEFT},
        {R, CMD_TURN_RIGHT},
        {U, CMD_THRUST},
        {D, 0},  // the down key steers nothing here
        {L | R, CMD_TURN_LEFT | CMD_TURN_RIGHT},
        {U | L | R | D, 7},
    };
    for (const Cluster &cluster : clusters) {
        for (const Case &c : cases) {
            EXPECT_EQ(commandFor(cluster, cluster.relative, c.mask), c.command)
                << "scheme " << cluster.relative << " keys " << c.mask;
        }
    }
    // Another cluster's keys do nothing for this one.
    EXPECT_EQ(commandFor(clusters[0], CONTROL_RELATIVE_MIDDLE, U | L | R), 0);
}

// Five players cover both keyboard kinds, a joystick and the mouse, so one Ctrl press shows which
// records it empties and which it leaves alone.
TEST_F(Records, CtrlMasksTheKeyboardPlayersOnly)
{
    startGame(5,
              {CONTROL_RELATIVE_LEFT, CONTROL_ABSOLUTE_RIGHT, CONTROL_JOYSTICK1, CONTROL_MOUSE, CONTROL_RELATIVE_LEFT});
    joysticksFound(1);
    headlessSetJoystickCount(1);
    // x at 0 and y centred: the joystick player reads left, before and during the Ctrl press.
    HeadlessEvent push = {headlessTime(), HEADLESS_JOYSTICK, {}, 0, {0, 0x8000, 0}, {}};
    ASSERT_TRUE(headlessAddEvent(&push));
    send(PMSG_MOUSE_MOVE, 0, 0, 100, 200);
    // The held button is what makes the mouse player's command 1; the position comes from the move
    // message before it.
    send(PMSG_LBUTTON_DOWN);
    hold({K_W, K_A, K_UP});
    pollPlayerInput();
    EXPECT_EQ(playerControls[0].command, CMD_THRUST | CMD_TURN_LEFT);
    EXPECT_EQ(playerControls[1].command, DIR_UP);
    EXPECT_EQ(playerControls[4].command, playerControls[0].command) << "same scheme, same record";

    // From here isKeyDown answers no for the held keys, and for Ctrl itself.
    keyDown(K_RCTRL);
    pollPlayerInput();
    EXPECT_EQ(playerControls[0].command, 0);
    EXPECT_EQ(playerControls[1].command, 0);
    EXPECT_EQ(playerControls[4].command, 0);
    EXPECT_EQ(playerControls[2].command, DIR_LEFT);
    EXPECT_EQ(playerControls[3].command, 1);
    EXPECT_EQ(playerControls[3].x, 100);
    EXPECT_EQ(playerControls[3].y, 200);
    for (int code : {K_W, K_A, K_UP, K_RCTRL, K_ESC})
        EXPECT_FALSE(isKeyDown(code)) << code;
    // W was not pressed again, yet it reads as down once Ctrl is up: Ctrl hides the held keys and
    // does not clear them.
    keyUp(K_RCTRL);
    pollPlayerInput();
    EXPECT_TRUE(isKeyDown(K_W));
    EXPECT_FALSE(isKeyDown(-1));
    EXPECT_FALSE(isKeyDown(512));
}

TEST_F(Records, OnlyTheMouseSchemeWritesThePosition)
{
    startGame(3, {CONTROL_ABSOLUTE_LEFT, CONTROL_MOUSE, 11});
    // Values that no read here would produce, so a field left alone differs from one set to zero.
    // Player 0 keeps 33 and 44 but loses the 9.
    for (ControlRecord &record : playerControls)
        record = ControlRecord{9, 33, 44};
    send(PMSG_MOUSE_MOVE, 0, 0, 320, 230);
    pollPlayerInput();
    EXPECT_EQ(playerControls[0].command, DIR_NONE);
    EXPECT_EQ(playerControls[0].x, 33);
    EXPECT_EQ(playerControls[0].y, 44);
    EXPECT_EQ(playerControls[1].command, 0);
    EXPECT_EQ(playerControls[1].x, 320);
    EXPECT_EQ(playerControls[1].y, 230);
    EXPECT_EQ(playerControls[2].command, 0) << "an unknown scheme asks for nothing";
}

// A player's ship is the object with the player's own index. With W held and the same scheme for
// all three, a record that was read would become CMD_THRUST; the turn commands surviving shows
// that it was skipped.
TEST_F(Records, APlayerWithoutAShipKeepsItsRecord)
{
    startGame(3, {CONTROL_RELATIVE_LEFT, CONTROL_RELATIVE_LEFT, CONTROL_RELATIVE_LEFT});
    objects[1].type = OBJ_BALL;
    objects[2].type = OBJ_NONE;
    playerControls[1] = ControlRecord{CMD_TURN_RIGHT, 1, 2};
    playerControls[2] = ControlRecord{CMD_TURN_LEFT, 3, 4};
    hold({K_W});
    pollPlayerInput();
    EXPECT_EQ(playerControls[0].command, CMD_THRUST);
    EXPECT_EQ(playerControls[1].command, CMD_TURN_RIGHT);
    EXPECT_EQ(playerControls[2].command, CMD_TURN_LEFT);
    // Nothing is read in the menu either.
    appMode = MODE_MENU;
    // W is still held, so a read in the menu would turn this 0 into CMD_THRUST.
    playerControls[0] = ControlRecord{0, 0, 0};
    pollPlayerInput();
    EXPECT_EQ(playerControls[0].command, 0);
}

class Joystick : public InputTest
{
protected:
    // The event has to be pumped before readJoystick can see it. The read also updates
    // joystickButton[0], which callers check afterwards.
    int readAt(uint32_t x, uint32_t y, uint32_t buttons = 0)
    {
        HeadlessEvent event = {headlessTime(), HEADLESS_JOYSTICK, {}, 0, {x, y, buttons}, {}};
        EXPECT_TRUE(headlessAddEvent(&event));
        pumpMessages();  // delivers the reading
        return readJoystick(0);
    }
};

// The centre runs from 0x4000 to 0xC000 with both ends included; one step past, 0x3FFF or 0xC001,
// is a direction. Each axis is judged alone, so x at 0xC000 with y at 0x3FFF is up, not up-right.
TEST_F(Joystick, AxesClassifyWithTheBoundsAsCentre)
{
    joysticksFound(1);
    headlessSetJoystickCount(1);
    struct Case {
        uint32_t x, y;
        int direction;
    };
    const Case cases[] = {
        {0x8000, 0x8000, DIR_NONE}, {0x4000, 0x8000, DIR_NONE},  {0x3FFF, 0x8000, DIR_LEFT},
        {0xC000, 0x8000, DIR_NONE}, {0xC001, 0x8000, DIR_RIGHT}, {0x8000, 0x4000, DIR_NONE},
        {0x8000, 0x3FFF, DIR_UP},   {0x8000, 0xC000, DIR_NONE},  {0x8000, 0xC001, DIR_DOWN},
        {0, 0, DIR_UP_LEFT},        {65535, 0, DIR_UP_RIGHT},    {65535, 65535, DIR_DOWN_RIGHT},
        {0, 65535, DIR_DOWN_LEFT},  {0x4000, 0x4000, DIR_NONE},  {0xC000, 0x3FFF, DIR_UP},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readAt(c.x, c.y), c.direction) << std::hex << c.x << " " << c.y;
    // A bit other than the lowest one, since a press of any button bit has to count.
    readAt(0x8000, 0x8000, 0x100);
    EXPECT_TRUE(joystickButton[0]);
    readAt(0x8000, 0x8000, 0);
    EXPECT_FALSE(joystickButton[0]);
}

TEST_F(Joystick, IdsAreNumberedFromZeroWithoutGaps)
{
    // Two devices, but only one answered at start-up: only id 0 is ever read.
    headlessSetJoystickCount(2);
    // The game is told of one pad although the platform has two, so the push and button of id 1
    // below must be ignored.
    joysticksFound(1);
    HeadlessEvent push = {headlessTime(), HEADLESS_JOYSTICK, {}, 1, {0, 0x8000, 1}, {}};
    ASSERT_TRUE(headlessAddEvent(&push));
    pumpMessages();
    EXPECT_EQ(readJoystick(1), DIR_NONE);
    EXPECT_FALSE(joystickButton[1]);

    // The one that answered was id 1, so id 0 fails and reads as centred, no button.
    headlessSetJoystickCount(0);
    // Set by hand so that the failed read has to clear it, not merely leave it false.
    joystickButton[0] = true;
    EXPECT_EQ(readJoystick(0), DIR_NONE);
    EXPECT_FALSE(joystickButton[0]);

    // A joystick player reads through its own index.
    headlessSetJoystickCount(2);
    // With both pads now known, id 1 still stands at the left push delivered earlier, so no new
    // event is needed for the second player to read left.
    joysticksFound(2);
    startGame(2, {CONTROL_JOYSTICK1, CONTROL_JOYSTICK2});
    pollPlayerInput();
    EXPECT_EQ(playerControls[0].command, DIR_NONE);
    EXPECT_EQ(playerControls[1].command, DIR_LEFT);
    EXPECT_EQ(readJoystick(4), DIR_NONE) << "past the four players' joysticks";
}

class Poll : public InputTest
{
};

TEST_F(Poll, HelpFlipsOncePerPressAndNotWhilePaused)
{
    keyDown(K_H);
    pollPlayerInput();
    EXPECT_EQ(helpMode, 1);
    // Looked at after every frame: a flip on each would be back after two.
    for (int frame = 0; frame < 3; frame++) {
        // H stays down through these steps, so only the change from up to down may flip the flag.
        pollPlayerInput();
        EXPECT_EQ(helpMode, 1) << "held H flipped again in frame " << frame;
    }
    keyUp(K_H);
    pollPlayerInput();
    keyDown(K_H);
    pollPlayerInput();
    EXPECT_EQ(helpMode, 0);
    keyUp(K_H);
    pollPlayerInput();

    // A press and release while paused does nothing.
    paused = true;
    keyDown(K_H);
    pollPlayerInput();
    keyUp(K_H);
    pollPlayerInput();
    EXPECT_EQ(helpMode, 0);
    // The flag flipped in the menu still holds in a game.
    paused = false;
    hold({K_H});
    pollPlayerInput();
    EXPECT_EQ(helpMode, 1);
    // Starting a game must leave the help flag as it was, and releasing H afterwards must not flip
    // it either.
    startGame(1, {CONTROL_RELATIVE_LEFT});
    keyUp(K_H);
    pollPlayerInput();
    EXPECT_EQ(helpMode, 1);
}

TEST_F(Poll, EscInAGameReturnsToTheMenuAndStillFillsTheRecords)
{
    startGame(1, {CONTROL_RELATIVE_LEFT});
    // Confines the cursor first, so that the check further down can tell that returning to the
    // menu freed it.
    clipCursorToField();
    hold({K_W});
    uint32_t start = headlessTime();
    keyDown(K_ESC);
    // The step waits for Esc to come up before it goes on; this queued release is what ends that
    // wait.
    sendAt(start + 30, PMSG_KEY_UP, K_ESC);
    pollPlayerInput();
    EXPECT_EQ(appMode, MODE_MENU);
    EXPECT_FALSE(escapeHeld);
    EXPECT_GE(headlessTime(), start + 30) << "the step went on before Esc was released";
    EXPECT_FALSE(headlessCursorClipped(nullptr, nullptr, nullptr, nullptr));
    // The mode is already the menu here, where a poll of its own would fill nothing. The call that
    // leaves the game still finishes its records.
    EXPECT_EQ(playerControls[0].command, CMD_THRUST) << "the records of that call were not filled";
}

TEST_F(Poll, PausedWaitsForAMessageAndFillsNothing)
{
    startGame(1, {CONTROL_RELATIVE_LEFT});
    paused = true;
    sendAt(500, PMSG_KEY_DOWN, K_W);
    // The wait takes the headless clock to the message at 500 without a sleep. The key press is
    // recorded, but the record stays empty because the game is still paused.
    pollPlayerInput();
    EXPECT_GE(headlessTime(), 500u);
    EXPECT_EQ(headlessSleepCount(), 0);
    EXPECT_TRUE(keyBitSet(K_W));
    EXPECT_EQ(playerControls[0].command, 0);
    // P ends the pause; the same call then fills the records.
    keyDown(K_P);
    pollPlayerInput();
    EXPECT_FALSE(paused);
    // W has been down since the paused step, so its thrust appears in the first step that reads
    // the keys.
    EXPECT_EQ(playerControls[0].command, CMD_THRUST);
}

// An iconified game sleeps in the queue's wait instead of spinning on yields.
TEST_F(Poll, IconifiedWaitsForTheRestore)
{
    headlessPlatform.showWindow(true);
    startGame(1, {CONTROL_RELATIVE_LEFT});
    iconify();
    sendAt(2000, PMSG_TRAY, TRAY_ACTIVATE);
    // Still paused after the restore: the step then waits for the next message.
    sendAt(2100, PMSG_KEY_DOWN, K_W);
    pollPlayerInput();
    EXPECT_FALSE(iconified);
    EXPECT_GE(headlessTime(), 2100u);
    EXPECT_EQ(headlessSleepCount(), 0);
    // Waiting some 2100 ticks by polling would run far past this bound; blocking in the queue
    // needs only a few empty looks.
    EXPECT_LT(headlessEmptyPollCount(), 20) << "the wait polled";
    EXPECT_TRUE(paused) << "the iconify's deactivation paused the game";
}
