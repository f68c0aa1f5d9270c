// The message pump, key table, pause switch, window procedure, cursor and
// iconify, driven by scripted messages on the headless backend.
#include "input_fixture.h"

#include "services/controls.h"
#include "services/game_state.h"
#include "services/settings.h"
#include "services/window.h"

// Each test queues messages, lets pumpMessages handle them and then checks the input globals, the
// pump's result and what the headless backend recorded. The result tells whether the call saw
// input, and several tests pin down what must not count: repeats, key-ups, the wheel, the key that
// ends a pause. Statements that end the process run inside EXPECT_ENDS_PROCESS, so that the exit
// hook has somewhere to jump. Keys pressed through hold stay down until a test sends their
// key-ups.
class Pump : public InputTest
{
};

// The pump's result covers the messages of one call: the first press returns true, the two repeats
// alone return false, and so does the key-up, although it clears the bit.
TEST_F(Pump, AutoRepeatsNeverReachTheKeyStateOrTheResult)
{
    keyDown(K_W);
    EXPECT_TRUE(pumpMessages());
    EXPECT_TRUE(keyBitSet(K_W));
    keyRepeat(K_W);
    keyRepeat(K_W);
    EXPECT_FALSE(pumpMessages()) << "a repeat counted as input";
    keyUp(K_W);
    EXPECT_FALSE(pumpMessages()) << "a key-up counted as input";
    EXPECT_FALSE(keyBitSet(K_W));
    // A repeat of a key whose down was lost does not set its bit either.
    keyRepeat(K_A);
    pumpMessages();
    EXPECT_FALSE(keyBitSet(K_A));
}

TEST_F(Pump, HeldButtonsCountAsInput)
{
    send(PMSG_LBUTTON_DOWN);
    EXPECT_TRUE(pumpMessages());
    EXPECT_TRUE(pumpMessages()) << "a held button counts on every call";
    send(PMSG_LBUTTON_UP);
    EXPECT_FALSE(pumpMessages());

    joysticksFound(2);
    headlessSetJoystickCount(2);
    // The button event comes from joystick 1 of the two, so entry 1 must be set and entry 0 must
    // stay clear.
    HeadlessEvent press = {headlessTime(), HEADLESS_JOYSTICK, {}, 1, {0x8000, 0x8000, 4}, {}};
    ASSERT_TRUE(headlessAddEvent(&press));
    EXPECT_TRUE(pumpMessages());
    EXPECT_TRUE(joystickButton[1]);
    EXPECT_FALSE(joystickButton[0]);
}

TEST_F(Pump, FlagKeysFollowTheirKeys)
{
    struct Case {
        int code;
        bool *flag;
    };
    // Enter, Ctrl and Shift each have two keys feeding one flag, so both codes are listed and each
    // is pressed and released on its own.
    const Case cases[] = {
        {K_ENTER, &enterHeld}, {K_KP_ENTER, &enterHeld}, {K_LCTRL, &ctrlHeld},   {K_RCTRL, &ctrlHeld},
        {K_H, &helpKeyHeld},   {K_LSHIFT, &shiftHeld},   {K_RSHIFT, &shiftHeld}, {K_UP, &upHeld},
        {K_DOWN, &downHeld},   {K_LEFT, &leftHeld},      {K_RIGHT, &rightHeld},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        keyDown(c.code);
        pumpMessages();
        EXPECT_TRUE(*c.flag);
        EXPECT_TRUE(keyBitSet(c.code));
        keyUp(c.code);
        pumpMessages();
        EXPECT_FALSE(*c.flag);
        EXPECT_FALSE(keyBitSet(c.code));
    }
    // The keypad's arrows are other keys: they move no menu highlight.
    const int keypadArrows[] = {72, 75, 77, 80};
    for (int code : keypadArrows) {
        // These keys are not released, so the check below sees all four held at once.
        keyDown(code);
        pumpMessages();
    }
    EXPECT_FALSE(upHeld || downHeld || leftHeld || rightHeld);
}

class Pause : public InputTest
{
};

TEST_F(Pause, HoldingPPausesOnceAndTheEndingKeyIsNoInput)
{
    bool presents = presentationWorks();
    int before = headlessPresentCount();
    keyDown(K_P);
    keyRepeat(K_P);
    keyRepeat(K_P);
    EXPECT_TRUE(pumpMessages());
    EXPECT_TRUE(paused) << "the repeats switched the pause back off";
    if (presents) {
        EXPECT_EQ(headlessPresentCount(), before + 1) << "PAUSED is presented once";
    }
    keyUp(K_P);
    pumpMessages();
    EXPECT_TRUE(paused);

    // Ending the pause is no input: a story screen waiting on it stays.
    keyDown(K_P);
    EXPECT_FALSE(pumpMessages());
    EXPECT_FALSE(paused);
    keyUp(K_P);
    pumpMessages();

    // The Pause key is the same switch; a later key in the same call counts again.
    keyDown(K_PAUSE);
    pumpMessages();
    EXPECT_TRUE(paused);
    // No key-up comes in between: a second key-down that is not marked as a repeat switches again.
    // It ends the pause and adds nothing to the result; K_W in the same call makes the result
    // true.
    keyDown(K_PAUSE);
    keyDown(K_W);
    EXPECT_TRUE(pumpMessages());
    EXPECT_FALSE(paused);
}

TEST_F(Pause, FreesTheCursorAndConfinesItAgainForAMousePlayer)
{
    startGame(2, {CONTROL_RELATIVE_LEFT, CONTROL_MOUSE});
    // The cursor starts out confined, so the check after the pause shows that pausing freed it.
    clipCursorToField();
    hold({K_P});
    EXPECT_TRUE(paused);
    EXPECT_FALSE(headlessCursorClipped(nullptr, nullptr, nullptr, nullptr));
    keyUp(K_P);
    hold({K_P});
    EXPECT_FALSE(paused);
    int left = -1, top = -1, right = -1, bottom = -1;
    ASSERT_TRUE(headlessCursorClipped(&left, &top, &right, &bottom));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(right, 635);
    EXPECT_EQ(bottom, 460);

    // Without a mouse player, or in the menu, ending a pause leaves the cursor free.
    const struct {
        int mode;
        int scheme;
    } cases[] = {{MODE_GAME, CONTROL_ABSOLUTE_RIGHT}, {MODE_MENU, CONTROL_MOUSE}};
    for (const auto &c : cases) {
        // P is still down when a round starts, so its key-up goes first. The two presses then
        // pause and unpause, and with the cursor freed beforehand, a confined cursor at the end
        // would have to come from this round.
        releaseCursor();
        appMode = c.mode;
        controls[1] = c.scheme;
        keyUp(K_P);
        hold({K_P});
        keyUp(K_P);
        hold({K_P});
        EXPECT_FALSE(paused);
        EXPECT_FALSE(headlessCursorClipped(nullptr, nullptr, nullptr, nullptr));
    }
}

class Escape : public InputTest
{
};

TEST_F(Escape, EndsTheProgramInTheMenuOrWithShift)
{
    struct Case {
        const char *name;
        int mode;
        int shift;  // 0, or the Shift key held first
        bool ends;
    };
    const Case cases[] = {
        {"menu", MODE_MENU, 0, true},
        {"menu with Shift", MODE_MENU, K_LSHIFT, true},
        {"game with left Shift", MODE_GAME, K_LSHIFT, true},
        {"game with right Shift", MODE_GAME, K_RSHIFT, true},
        {"game", MODE_GAME, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A full reset per case: one that ends the process jumps out of the middle of the pump and
        // leaves its keys and flags as they were.
        reset();
        appMode = c.mode;
        if (c.shift)
            hold({c.shift});
        // With the pause on, the ending cases show that it does not hold back the exit, and the
        // plain game case shows that Esc lifts it.
        paused = true;
        keyDown(K_ESC);
        if (c.ends) {
            EXPECT_ENDS_PROCESS(pumpMessages());
            // The reset put -1000 here, so 0 shows that the hook ran in this case.
            EXPECT_EQ(inputExitCode, 0);
        } else {
            pumpMessages();
            EXPECT_TRUE(escapeHeld);
            EXPECT_FALSE(paused) << "Esc in a game lifts the pause";
            keyUp(K_ESC);
            pumpMessages();
            EXPECT_FALSE(escapeHeld);
        }
    }
}

TEST_F(Escape, AltF4ClosesThroughTheDefaultHandling)
{
    appMode = MODE_GAME;
    // F4 without Alt is an ordinary key.
    keyDown(K_F4);
    pumpMessages();
    EXPECT_TRUE(keyBitSet(K_F4));
    // The plain F4 has to be released first, or its bit would still be set at the last check.
    keyUp(K_F4);
    pumpMessages();
    // The same key code arrives as a different message type, which is what tells Alt+F4 from F4.
    send(PMSG_ALT_KEY_DOWN, K_F4);
    EXPECT_ENDS_PROCESS(pumpMessages());
    EXPECT_EQ(inputExitCode, 0);
    EXPECT_FALSE(keyBitSet(K_F4)) << "a system key never reaches the key state";
}

class Activation : public InputTest
{
};

TEST_F(Activation, DeactivationPausesAGameButNotTheMenu)
{
    bool presents = presentationWorks();
    for (int mode : {MODE_MENU, MODE_GAME}) {
        SCOPED_TRACE(mode);
        paused = false;
        appMode = mode;
        controls[0] = CONTROL_MOUSE;
        playerCount = 1;
        clipCursorToField();
        int before = headlessPresentCount();
        send(PMSG_FOCUS, FOCUS_LOST);
        pumpMessages();
        EXPECT_TRUE(windowInactive);
        EXPECT_EQ(paused, mode == MODE_GAME);
        if (mode == MODE_GAME) {
            EXPECT_FALSE(headlessCursorClipped(nullptr, nullptr, nullptr, nullptr));
            if (presents) {
                EXPECT_EQ(headlessPresentCount(), before + 1);
            }
        }
        // Coming back does not resume the game.
        send(PMSG_FOCUS, FOCUS_BY_CLICK);
        pumpMessages();
        EXPECT_FALSE(windowInactive);
        EXPECT_EQ(paused, mode == MODE_GAME);
    }
}

TEST_F(Activation, TheClickThatActivatesIsEaten)
{
    send(PMSG_FOCUS, FOCUS_LOST);
    pumpMessages();
    // A click on the inactive window with no activation before it does nothing.
    send(PMSG_LBUTTON_DOWN);
    EXPECT_FALSE(pumpMessages());
    EXPECT_FALSE(mouseButton);
    send(PMSG_LBUTTON_UP);
    pumpMessages();

    // The activation and its click are queued together and handled in one call: windowInactive is
    // cleared, yet the button-down behind the activation must still be dropped.
    send(PMSG_FOCUS_CLICK);
    send(PMSG_LBUTTON_DOWN);
    EXPECT_FALSE(pumpMessages());
    EXPECT_FALSE(windowInactive);
    EXPECT_FALSE(mouseButton) << "the activating click reached the game";
    send(PMSG_LBUTTON_UP);
    pumpMessages();
    // The next click is the player's.
    send(PMSG_LBUTTON_DOWN);
    EXPECT_TRUE(pumpMessages());
    EXPECT_TRUE(mouseButton);
}

TEST_F(Activation, MousePositionsAreClampedToTheClientArea)
{
    struct Case {
        int x, y, wantX, wantY;
    };
    // The client area is 640 by 512, so 639 and 511 are the last valid positions: (640, 512)
    // becomes (639, 511), and (70000, -70000) becomes (639, 0).
    const Case cases[] = {
        {10, 20, 10, 20}, {639, 511, 639, 511}, {-5, -1, 0, 0}, {640, 512, 639, 511}, {70000, -70000, 639, 0},
    };
    for (const Case &c : cases) {
        send(PMSG_MOUSE_MOVE, 0, 0, c.x, c.y);
        pumpMessages();
        EXPECT_EQ(mouseX, c.wantX) << c.x;
        EXPECT_EQ(mouseY, c.wantY) << c.y;
    }
}

class Wheel : public InputTest
{
};

TEST_F(Wheel, WholeNotchesInTheMenuOnly)
{
    struct Case {
        int mode;
        std::initializer_list<int> deltas;
        bool up, down;
    };
    // A delta has to reach 120 by itself: 119 sets nothing, and 60 twice sets nothing although the
    // sum is 120. 360 raises the same flag as 120, and opposite notches in one call leave both
    // flags set.
    const Case cases[] = {
        {MODE_MENU, {120}, true, false},      {MODE_MENU, {-120}, false, true},
        {MODE_MENU, {360}, true, false},      {MODE_MENU, {119}, false, false},
        {MODE_MENU, {-119}, false, false},    {MODE_MENU, {60, 60}, false, false},  // nothing is carried over
        {MODE_MENU, {120, -120}, true, true}, {MODE_GAME, {120}, false, false},
        {MODE_GAME, {-240}, false, false},
    };
    for (const Case &c : cases) {
        // The flags are cleared by hand so that a case cannot pass on what the one before it left.
        wheelUp = wheelDown = false;
        appMode = c.mode;
        for (int delta : c.deltas)
            send(PMSG_MOUSE_WHEEL, delta);
        EXPECT_FALSE(pumpMessages()) << "the wheel is no input";
        EXPECT_EQ(wheelUp, c.up) << *c.deltas.begin();
        EXPECT_EQ(wheelDown, c.down) << *c.deltas.begin();
    }
}

class Cursor : public InputTest
{
};

// Ctrl has to be down when X goes down, and X has to go up before it can toggle again.
// cursorVisible runs 1, 0, 1 over the first two Ctrl+X presses, and the backend's cursor follows
// it.
TEST_F(Cursor, CtrlXTogglesOncePerPress)
{
    cursorVisible = 1;
    hold({K_LCTRL});
    hold({K_X});
    EXPECT_EQ(cursorVisible, 0);
    EXPECT_FALSE(headlessCursorShown());
    keyRepeat(K_X);
    keyRepeat(K_X);
    pumpMessages();
    EXPECT_EQ(cursorVisible, 0) << "a repeat toggled";
    keyUp(K_X);
    hold({K_X});
    EXPECT_EQ(cursorVisible, 1) << "the second press did not toggle";
    EXPECT_TRUE(headlessCursorShown());
    keyUp(K_X);
    keyUp(K_LCTRL);
    pumpMessages();

    // Ctrl pressed while X is already down does nothing; X alone does nothing.
    hold({K_X});
    hold({K_RCTRL});
    EXPECT_EQ(cursorVisible, 1);
    // Messages are handled in order, so Ctrl is already up when the new X press arrives.
    keyUp(K_RCTRL);
    keyUp(K_X);
    hold({K_X});
    EXPECT_EQ(cursorVisible, 1);
    keyUp(K_X);
    pumpMessages();
    // Right Ctrl works as left Ctrl does.
    hold({K_RCTRL, K_X});
    EXPECT_EQ(cursorVisible, 0);
}

class Tray : public InputTest
{
};

TEST_F(Tray, CtrlF12IconifiesAndTheDoubleClickRestores)
{
    // Sets the window shown and the screen saver off, the opposite of what iconifying must bring,
    // so that the checks can see the change.
    headlessPlatform.showWindow(true);
    headlessPlatform.setScreenSaver(false);
    startGame(1, {CONTROL_MOUSE});
    hold({K_F12});
    EXPECT_FALSE(iconified) << "F12 without Ctrl";
    keyUp(K_F12);
    hold({K_LCTRL, K_F12});
    EXPECT_TRUE(iconified);
    EXPECT_TRUE(headlessTrayIconShown());
    EXPECT_FALSE(headlessWindowShown());
    EXPECT_TRUE(headlessScreenSaverEnabled());
    // Hiding the window deactivated it: the game is paused.
    pumpMessages();
    EXPECT_TRUE(paused);
    iconify();  // a second iconify changes nothing
    EXPECT_TRUE(iconified);
    EXPECT_TRUE(headlessTrayIconShown());

    send(PMSG_TRAY, TRAY_ACTIVATE);
    pumpMessages();
    EXPECT_FALSE(iconified);
    EXPECT_TRUE(headlessWindowShown());
    EXPECT_FALSE(headlessTrayIconShown());
    EXPECT_FALSE(headlessScreenSaverEnabled());
    // No key-up was sent for left Ctrl, yet the flag must not stay set across the iconify.
    EXPECT_FALSE(ctrlHeld);
    EXPECT_TRUE(paused) << "a restore does not lift the pause";
    EXPECT_FALSE(headlessCursorClipped(nullptr, nullptr, nullptr, nullptr)) << "paused keeps the cursor free";

    // Unpaused, a restore confines the mouse player's cursor again.
    paused = false;
    iconify();
    pumpMessages();
    // The pump has delivered the deactivation, which pauses a game, so the flag is cleared again;
    // a restore while paused would leave the cursor free.
    paused = false;
    restoreFromTray(false);
    EXPECT_TRUE(headlessCursorClipped(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(Tray, MenuCommandsAndTheSilentRestore)
{
    headlessPlatform.showWindow(true);
    send(PMSG_WINDOW_MENU_ITEM, COMMAND_ICONIFY);
    pumpMessages();
    EXPECT_TRUE(iconified);
    send(PMSG_TRAY, TRAY_MENU);
    pumpMessages();
    EXPECT_EQ(headlessTrayMenuCount(), 1);
    EXPECT_TRUE(trayMenuLoaded);
    send(PMSG_MENU_ITEM, COMMAND_UNICONIFY);
    pumpMessages();
    EXPECT_FALSE(iconified);
    EXPECT_FALSE(trayMenuLoaded);
    EXPECT_TRUE(headlessWindowShown());

    // The shutdown's silent form takes the icon away without showing the window.
    iconify();
    restoreFromTray(true);
    EXPECT_FALSE(headlessTrayIconShown());
    EXPECT_FALSE(headlessWindowShown());

    // Exit has to work with the icon gone and the window hidden, the state the silent restore left
    // behind.
    send(PMSG_MENU_ITEM, COMMAND_EXIT);
    EXPECT_ENDS_PROCESS(pumpMessages());
    EXPECT_EQ(inputExitCode, 0);
}

TEST_F(Tray, CloseDestroyAndPaint)
{
    bool presents = presentationWorks();
    int before = headlessPresentCount();
    send(PMSG_REDRAW);
    pumpMessages();
    if (presents) {
        EXPECT_EQ(headlessPresentCount(), before + 1);
    }
    // The destroy posts the quit, which nothing handles.
    PlatformMessage destroy = {PMSG_WINDOW_GONE, 0, 0, 0, 0};
    EXPECT_EQ(windowProc(&destroy), 0);
    PlatformMessage quit;
    // Polls the queue directly instead of pumping, so the posted quit can be looked at before it
    // is handled.
    ASSERT_TRUE(platform->pollMessage(&quit));
    EXPECT_EQ(quit.type, PMSG_QUIT);
    // Quit returns 0 like the destroy and lets the test go on, whereas PMSG_CLOSE below ends the
    // process.
    EXPECT_EQ(windowProc(&quit), 0);
    send(PMSG_CLOSE);
    EXPECT_ENDS_PROCESS(pumpMessages());
    EXPECT_EQ(inputExitCode, 0);
}
