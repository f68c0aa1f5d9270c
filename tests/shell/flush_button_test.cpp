// The left button let go while the message flush throws the queue away: it
// must not stay held, or every story screen after it goes at once and a
// mouse-steered ship thrusts on by itself.
#include "shell_fixture.h"

#include "flow/story.h"
#include "shell/window.h"

namespace {

class flushButton : public ShellTest {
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

TEST_F(flushButton, DiscardedButtonUpReleasesTheButton) {
    press();
    PlatformMessage up = {PMSG_LBUTTON_UP, 0, 0, 100, 100};
    platform->postMessage(&up);
    flushMessages();
    EXPECT_FALSE(mouseButton);
}

// The button held when the screen appears (the player was thrusting) and let
// go during its quarter second: the screen waits for a new press.
TEST_F(flushButton, StoryScreenWaitsAfterTheButtonWasLetGo) {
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

}  // namespace
