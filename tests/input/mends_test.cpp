// Keys whose key-up the game never sees: released when the window loses the
// keyboard, and still released when the flush throws their key-up away.
#include "input_fixture.h"

#include "services/controls.h"
#include "services/game_state.h"
#include "services/pacing.h"
#include "app/frame_loop.h"
#include "services/settings.h"
#include "services/window.h"

class LostKeyUps : public InputTest
{
};

TEST_F(LostKeyUps, FocusLossReleasesEveryHeldKey)
{
    startGame(1, {CONTROL_RELATIVE_RIGHT});
    send(PMSG_LBUTTON_DOWN);
    hold({K_UP, K_LEFT, K_LSHIFT, K_ENTER, K_H, K_RCTRL});
    ASSERT_TRUE(shiftHeld && upHeld && leftHeld && enterHeld && helpKeyHeld && ctrlHeld && mouseButton);
    send(PMSG_FOCUS, FOCUS_LOST);
    pumpMessages();
    for (int code = 0; code < 512; code++)
        EXPECT_FALSE(keyBitSet(code)) << code;
    EXPECT_FALSE(shiftHeld || ctrlHeld || upHeld || leftHeld || enterHeld || helpKeyHeld);
    EXPECT_FALSE(mouseButton);
    EXPECT_TRUE(paused);

    // Back in the window, the ship no longer thrusts, and Esc is no quit.
    send(PMSG_FOCUS, FOCUS_GAINED);
    hold({K_P});
    pollPlayerInput();
    EXPECT_EQ(playerControls[0].command, 0);
    keyDown(K_ESC);
    pumpMessages();
    EXPECT_TRUE(escapeHeld);
}

void giveUpAfterTenSeconds(uint32_t now)
{
    if (now > 10000)
        std::longjmp(inputExitJump, 2);
}

// Esc held in a game keeps the input step pumping until its key-up; a key-up
// that went to another window must not keep it there.
TEST_F(LostKeyUps, FocusLossEndsTheWaitForEscToBeReleased)
{
    startGame(1, {CONTROL_RELATIVE_LEFT});
    keyDown(K_ESC);
    sendAt(headlessTime() + 50, PMSG_FOCUS, FOCUS_LOST);
    headlessSetClockHook(giveUpAfterTenSeconds);
    if (setjmp(inputExitJump) == 0)
        pollPlayerInput();
    else
        ADD_FAILURE() << "still waiting for Esc to be released";
    headlessSetClockHook(nullptr);
    EXPECT_EQ(appMode, MODE_MENU);
    EXPECT_FALSE(escapeHeld);
    EXPECT_FALSE(paused) << "the menu is never paused by deactivation";
}

TEST_F(LostKeyUps, AFlushedKeyUpStillClearsItsBit)
{
    startGame(1, {CONTROL_RELATIVE_LEFT});
    hold({K_W, K_ESC, K_UP});
    keyUp(K_W);
    keyUp(K_ESC);
    keyUp(K_UP);
    keyDown(K_D);  // everything else is still thrown away
    flushMessages();
    EXPECT_FALSE(keyBitSet(K_W));
    EXPECT_FALSE(keyBitSet(K_UP));
    EXPECT_FALSE(upHeld);
    EXPECT_FALSE(keyBitSet(K_D));
    EXPECT_FALSE(keyBitSet(K_ESC));
    EXPECT_TRUE(escapeHeld) << "a story screen's caller relies on seeing the flushed Esc";
    EXPECT_EQ(headlessQueueLength(), 0);
    escapeHeld = false;
    pollPlayerInput();
    EXPECT_EQ(playerControls[0].command, 0) << "the ship goes on thrusting";
}

TEST_F(LostKeyUps, AFlushedXKeyUpRearmsTheCursorSwitch)
{
    cursorVisible = 1;
    hold({K_LCTRL, K_X});
    EXPECT_EQ(cursorVisible, 0);
    keyUp(K_X);
    flushMessages();
    hold({K_X});
    EXPECT_EQ(cursorVisible, 1) << "the next press of X did not toggle";
}
