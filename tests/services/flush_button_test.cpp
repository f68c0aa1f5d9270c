// What the story screens' message flush must not throw away with the input:
// the left button let go (or it stays held), the window's activation, a
// request to close and the window's call for its picture again.
#include "shell_fixture.h"

#include "flow/story.h"
#include "services/controls.h"
#include "services/window.h"
#include "services/game_state.h"
#include "services/pacing.h"

namespace {

class flushButton : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mouseButton = false;
        windowInactive = false;
    }
    void press()
    {
        PlatformMessage down = {PMSG_LBUTTON_DOWN, 0, 0, 100, 100};
        platform->postMessage(&down);
        pumpMessages();
        ASSERT_TRUE(mouseButton);
    }
};

TEST_F(flushButton, DiscardedButtonUpReleasesTheButton)
{
    press();
    PlatformMessage up = {PMSG_LBUTTON_UP, 0, 0, 100, 100};
    platform->postMessage(&up);
    flushMessages();
    EXPECT_FALSE(mouseButton);
}

// The button held when the screen appears (the player was thrusting) and let
// go during its quarter second: the screen waits for a new press.
TEST_F(flushButton, StoryScreenWaitsAfterTheButtonWasLetGo)
{
    press();
    uint32_t shown = headlessTime();
    PlatformMessage up = {PMSG_LBUTTON_UP, 0, 0, 100, 100};
    ASSERT_TRUE(headlessAddMessage(shown + 100, &up));
    PlatformMessage key = {PMSG_KEY_DOWN, 57, 0, 0, 0};
    ASSERT_TRUE(headlessAddMessage(shown + 3000, &key));
    static const char *const lines[] = {"GAME OVER"};
    showStory(1, lines);
    EXPECT_GE(headlessTime(), shown + 3000) << "the screen went before any new press";
    EXPECT_FALSE(mouseButton);
}

// A pad plugged in or pulled out while a screen is shown keeps its place.
TEST_F(flushButton, FlushKeepsPadsPluggedInAndPulledOut)
{
    joysticksFound(1);
    PlatformMessage added = {PMSG_JOYSTICK_ADDED, 2, 0, 0, 0};
    PlatformMessage removed = {PMSG_JOYSTICK_REMOVED, 0, 0, 0, 0};
    platform->postMessage(&added);
    platform->postMessage(&removed);
    flushMessages();
    EXPECT_FALSE(joystickConnected[0]);
    EXPECT_TRUE(joystickConnected[2]);
    joysticksFound(0);
}

}  // namespace

// The window losing or gaining the focus is no input to throw away: the
// desktop tells the window straight away, whatever the program is waiting
// for. Lost here, a game would run on unpaused behind another window, or
// every later click would be taken for the click of an inactive window.
class flushFocus : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mouseButton = false;
        paused = false;
    }
    void TearDown() override
    {
        appMode = MODE_MENU;
        paused = false;
        windowInactive = false;
        mouseButton = false;
        ShellTest::TearDown();
    }
};

TEST_F(flushFocus, FocusLostDuringTheFlushPausesTheGame)
{
    appMode = MODE_GAME;
    windowInactive = false;
    PlatformMessage lost = {PMSG_FOCUS, FOCUS_LOST, 0, 0, 0};
    platform->postMessage(&lost);
    flushMessages();
    EXPECT_TRUE(windowInactive);
    EXPECT_TRUE(paused);
}

TEST_F(flushFocus, FocusGainedDuringTheFlushLetsClicksThrough)
{
    appMode = MODE_MENU;
    windowInactive = true;
    PlatformMessage gained = {PMSG_FOCUS, FOCUS_GAINED, 0, 0, 0};
    platform->postMessage(&gained);
    flushMessages();
    EXPECT_FALSE(windowInactive);
    PlatformMessage down = {PMSG_LBUTTON_DOWN, 0, 0, 100, 100};
    platform->postMessage(&down);
    pumpMessages();
    EXPECT_TRUE(mouseButton) << "a click in the active window was taken for an activating one";
}

// A request to close the window (the window manager's close, or the signal
// that ends the session) is no key pressed too early either.
TEST_F(flushFocus, CloseRequestDuringTheFlushEndsTheProgram)
{
    PlatformMessage close = {PMSG_CLOSE, 0, 0, 0, 0};
    platform->postMessage(&close);
    EXPECT_ENDS_PROCESS(flushMessages());
    EXPECT_EQ(shellExitCode, 0);
}

// The window uncovered, resized or switched to fullscreen during a story
// screen's quarter second wants its picture whole again: the screen presents
// nothing more until a key dismisses it, so the window showed the old
// picture, cut or stretched, all that time.
TEST_F(flushFocus, ALostPictureDuringTheQuarterSecondIsPresentedAtOnce)
{
    appMode = MODE_GAME;
    const uint32_t shown = headlessTime();
    PlatformMessage redraw = {PMSG_REDRAW, 0, 0, 0, 0};
    ASSERT_TRUE(headlessAddMessage(shown + 100, &redraw));
    PlatformMessage key = {PMSG_KEY_DOWN, 57, 0, 0, 0};
    ASSERT_TRUE(headlessAddMessage(shown + 3000, &key));
    const int presentsBefore = headlessPresentCount();
    static const char *const lines[] = {"GAME OVER"};
    showStory(1, lines);
    EXPECT_GE(headlessTime(), shown + 3000) << "the redraw is no press";
    EXPECT_EQ(headlessPresentCount(), presentsBefore + 2) << "the screen, then the screen again for the window";
}
