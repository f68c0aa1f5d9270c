// How a story screen waits: a key held since before it does not dismiss it,
// a new press does, a held button or joystick button does at once, and Esc
// is left set for the caller.
#include "flow/story.h"
#include "flow_fixture.h"
#include "services/controls.h"
#include "services/game_state.h"

namespace {

class StoryWaitTest : public FlowTest
{
protected:
    void show()
    {
        const StoryScreen &s = storyScreens[STORY_GAME_OVER];
        showStory(s.lineCount, s.lines);
    }

    // Hands a message to the game at once, as the frame loop's pump would.
    void deliverNow(int type, int code)
    {
        queueMessage(headlessTime(), type, code);
        pumpMessages();
    }
};

TEST_F(StoryWaitTest, KeyHeldSinceBeforeTheScreenDoesNotDismissIt)
{
    appMode = MODE_GAME;
    uint32_t t0 = headlessTime();
    deliverNow(PMSG_KEY_DOWN, KEY_A);
    // The held key keeps repeating all through the wait.
    for (uint32_t t = t0 + 100; t <= t0 + 1900; t += 100)
        queueMessage(t, PMSG_KEY_DOWN, KEY_A, 1);
    queueMessage(t0 + 2000, PMSG_KEY_DOWN, KEY_SPACE);
    show();
    EXPECT_GE(headlessTime(), t0 + 2000);
    EXPECT_LT(headlessTime(), t0 + 2050);
}

TEST_F(StoryWaitTest, PressDuringTheFirstQuarterSecondIsThrownAway)
{
    appMode = MODE_GAME;
    uint32_t t0 = headlessTime();
    queueMessage(t0 + 100, PMSG_KEY_DOWN, KEY_SPACE);
    queueMessage(t0 + 150, PMSG_KEY_UP, KEY_SPACE);
    queueMessage(t0 + 1200, PMSG_KEY_DOWN, KEY_A);
    show();
    EXPECT_GE(headlessTime(), t0 + 1200);
    EXPECT_LT(headlessTime(), t0 + 1250);
}

TEST_F(StoryWaitTest, ReleasedAndPressedAgainDismisses)
{
    appMode = MODE_GAME;
    uint32_t t0 = headlessTime();
    deliverNow(PMSG_KEY_DOWN, KEY_A);
    queueMessage(t0 + 600, PMSG_KEY_UP, KEY_A);
    queueMessage(t0 + 900, PMSG_KEY_DOWN, KEY_A);
    show();
    EXPECT_GE(headlessTime(), t0 + 900);
    EXPECT_LT(headlessTime(), t0 + 950);
}

TEST_F(StoryWaitTest, HeldMouseButtonDismissesAtOnce)
{
    appMode = MODE_GAME;
    uint32_t t0 = headlessTime();
    deliverNow(PMSG_LBUTTON_DOWN, 0);
    ASSERT_TRUE(mouseButton);
    show();
    EXPECT_GE(headlessTime(), t0 + 250);
    EXPECT_LT(headlessTime(), t0 + 270);
}

TEST_F(StoryWaitTest, HeldJoystickButtonDismissesAtOnce)
{
    appMode = MODE_GAME;
    headlessSetJoystickCount(1);
    joysticksFound(1);
    HeadlessEvent e = {};
    e.time = headlessTime();
    e.kind = HEADLESS_JOYSTICK;
    e.joystick = 0;
    e.reading = {0x8000, 0x8000, 1};
    ASSERT_TRUE(headlessAddEvent(&e));
    uint32_t t0 = headlessTime();
    show();
    EXPECT_GE(headlessTime(), t0 + 250);
    EXPECT_LT(headlessTime(), t0 + 270);
}

// Joystick buttons come by polling: with a joystick connected the wait
// still sees a press the moment it happens, and without one nothing polls.
TEST_F(StoryWaitTest, WaitBlocksAndStillSeesAJoystickButtonPressedLater)
{
    struct Case {
        int joysticks;
        uint32_t pressAt;  // after the screen appears; 0: a key at 3000 instead
        uint32_t endsAt;
        int mostEmptyPolls;
    };
    const Case cases[] = {
        {1, 1234, 1235, 130},
        {2, 3007, 3008, 320},
        {0, 0, 3001, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.joysticks << " joysticks, press at " << c.pressAt);
        resetFlowWorld();
        appMode = MODE_GAME;
        headlessSetJoystickCount(c.joysticks);
        joysticksFound(c.joysticks);
        uint32_t t0 = headlessTime();
        if (c.pressAt > 0) {
            HeadlessEvent e = {};
            e.time = t0 + c.pressAt;
            e.kind = HEADLESS_JOYSTICK;
            e.joystick = c.joysticks - 1;
            e.reading = {0x8000, 0x8000, 2};
            ASSERT_TRUE(headlessAddEvent(&e));
        } else {
            queueMessage(t0 + 3000, PMSG_KEY_DOWN, KEY_SPACE);
        }
        int polls = headlessEmptyPollCount();
        show();
        EXPECT_EQ(headlessTime(), t0 + c.endsAt);
        EXPECT_LE(headlessEmptyPollCount() - polls, c.mostEmptyPolls) << "the wait spins";
        joysticksFound(0);
    }
}

TEST_F(StoryWaitTest, EscDismissesAndStaysSetForTheCaller)
{
    appMode = MODE_GAME;
    queueMessage(headlessTime() + 400, PMSG_KEY_DOWN, KEY_ESC);
    show();
    EXPECT_TRUE(escapeHeld);
    EXPECT_EQ(appMode, MODE_GAME);
}

}  // namespace
