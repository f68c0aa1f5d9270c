// Frame pacing on the virtual clock, the message flush, the shutdown path and
// the start-up failures of app/startup and app/frame_loop.
#include "shell_fixture.h"

#include <cstring>

#include "services/window.h"
#include "services/pacing.h"
#include "services/shutdown.h"
#include "services/controls.h"
#include "app/startup.h"

namespace {

class frameLoopPacing : public ShellTest
{
protected:
    // Moves the virtual clock to the absolute time t (only forwards).
    void clockTo(uint32_t t)
    {
        ASSERT_GE(t, headlessTime());
        if (t > headlessTime())
            platform->sleepMs(t - headlessTime());
    }
};

// frameDeadline starts at 0, which is long past once the timer runs.
TEST_F(frameLoopPacing, FirstCallReturnsAtOnce)
{
    clockTo(5000);
    int sleeps = headlessSleepCount();
    paceFrame(40000);
    EXPECT_EQ(headlessTime(), 5000u);
    EXPECT_EQ(frameDeadline, 5000u);
    EXPECT_EQ(headlessSleepCount(), sleeps);
}

TEST_F(frameLoopPacing, FramesFollowTheDeadlineNotTheWorkDone)
{
    clockTo(5000);
    paceFrame(40000);
    const uint32_t work[] = {0, 1, 13, 38, 39};
    for (int i = 0; i < 5; i++) {
        uint32_t start = 5000 + 40 * (uint32_t)i;
        SCOPED_TRACE(work[i]);
        clockTo(start + work[i]);
        paceFrame(40000);
        EXPECT_EQ(headlessTime(), start + 40);
        EXPECT_EQ(frameDeadline, start + 40);
    }
}

TEST_F(frameLoopPacing, OverrunFrameIsNotMadeUp)
{
    clockTo(5000);
    paceFrame(40000);
    clockTo(5100);  // the frame took 100 ms instead of 40
    paceFrame(40000);
    EXPECT_EQ(headlessTime(), 5100u) << "a late frame must not wait";
    EXPECT_EQ(frameDeadline, 5100u);
    clockTo(5105);
    paceFrame(40000);
    EXPECT_EQ(headlessTime(), 5140u) << "the next frame is due 40 ms after the late call";
}

// The level banner's hold: one second after the later of the old deadline and now.
TEST_F(frameLoopPacing, ZeroThenOneSecondCountsFromTheLaterMoment)
{
    struct Case {
        uint32_t deadline;
        uint32_t now;
        uint32_t firstReturn;
        uint32_t secondReturn;
    };
    const Case cases[] = {
        {5040, 5020, 5040, 6040},  // deadline still ahead: wait for it first
        {5000, 5500, 5500, 6500},  // deadline in the past: brought up to now
        {5500, 5500, 5500, 6500},  // exactly due
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "deadline " << c.deadline << " now " << c.now);
        headlessReset();
        clockTo(c.now);
        frameDeadline = c.deadline;
        paceFrame(0);
        EXPECT_EQ(headlessTime(), c.firstReturn);
        paceFrame(1000000);
        EXPECT_EQ(headlessTime(), c.secondReturn);
    }
}

TEST_F(frameLoopPacing, MicrosecondsAreTruncatedToWholeMilliseconds)
{
    clockTo(5000);
    frameDeadline = 5000;
    paceFrame(40999);
    EXPECT_EQ(headlessTime(), 5040u);
    paceFrame(999);
    EXPECT_EQ(headlessTime(), 5040u);
}

// The 32-bit timer wraps round after 49 days of running: a deadline just
// past the wrap is still ahead of a clock just short of it, a clock just past
// it is late for a deadline short of it, and a wait that spans the wrap is as
// late as any other. A deadline left from before a month's pause is late too,
// though the clock has not wrapped since.
TEST_F(frameLoopPacing, TheLostTimeRuleHoldsAcrossTheTimersWrap)
{
    const uint32_t NEAR_WRAP = 0xFFFFFF00u;
    struct Case {
        const char *what;
        uint32_t deadline;  // before the call
        uint32_t now;       // when the frame's work is done
        uint32_t returned;  // the clock when paceFrame(40000) returns
    };
    const Case cases[] = {
        {"on time up to the wrap", NEAR_WRAP + 0xD8, NEAR_WRAP + 0xE0, 0x00u},
        {"on time, due past the wrap", NEAR_WRAP + 0xE8, NEAR_WRAP + 0xF8, 0x10u},
        {"on time, the work past the wrap", NEAR_WRAP + 0xF0, 0x04u, 0x18u},
        {"late across the wrap", NEAR_WRAP + 0xB0, 0x10u, 0x10u},
        {"a ten-minute pause across the wrap", NEAR_WRAP, 600000u - 0x100u, 600000u - 0x100u},
        {"a month's pause, no wrap", 5000u, 5000u + 30u * 86400000u, 5000u + 30u * 86400000u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        headlessReset();
        // The clock only goes forwards: to the deadline first, then on to now.
        platform->sleepMs(c.deadline);
        frameDeadline = c.deadline;
        platform->sleepMs(c.now - c.deadline);
        ASSERT_EQ(headlessTime(), c.now);
        paceFrame(40000);
        EXPECT_EQ(headlessTime(), c.returned);
        EXPECT_EQ(frameDeadline, c.returned);
        // And the next frame is due 40 ms after that.
        platform->sleepMs(5);
        paceFrame(40000);
        EXPECT_EQ(headlessTime(), c.returned + 40u);
    }
}

// The wait is one sleep to the deadline instead of yielding in a loop.
TEST_F(frameLoopPacing, WaitSleepsOnceToTheDeadline)
{
    clockTo(5000);
    paceFrame(40000);
    for (int frame = 0; frame < 25; frame++) {
        int sleeps = headlessSleepCount();
        int polls = headlessEmptyPollCount();
        paceFrame(40000);
        EXPECT_EQ(headlessSleepCount() - sleeps, 1);
        EXPECT_EQ(headlessEmptyPollCount(), polls) << "pacing must not poll the queue";
    }
    EXPECT_EQ(headlessTime(), 6000u);
}

class frameLoopFlush : public ShellTest
{
};

TEST_F(frameLoopFlush, EmptiesTheQueue)
{
    const PlatformMessage messages[] = {
        {PMSG_KEY_DOWN, 57, 0, 0, 0},
        {PMSG_MOUSE_MOVE, 0, 0, 10, 20},
        {PMSG_KEY_UP, 57, 0, 0, 0},
        {PMSG_REDRAW, 0, 0, 0, 0},
    };
    for (const PlatformMessage &m : messages)
        platform->postMessage(&m);
    ASSERT_EQ(headlessQueueLength(), 4);
    flushMessages();
    EXPECT_EQ(headlessQueueLength(), 0);
    PlatformMessage left;
    EXPECT_FALSE(platform->pollMessage(&left));
}

bool keyBitSet(int code)
{
    return (keyState[code >> 3] >> (code & 7)) & 1;
}

// A key released while the flush runs must not stay held: its key-up is
// thrown away, but its bookkeeping is done. Keys pressed meanwhile are lost.
TEST_F(frameLoopFlush, DiscardedKeyUpsStillReleaseTheirKeys)
{
    const PlatformMessage downs[] = {{PMSG_KEY_DOWN, 57, 0, 0, 0}, {PMSG_KEY_DOWN, 42, 0, 0, 0}};
    for (const PlatformMessage &m : downs)
        platform->postMessage(&m);
    pumpMessages();
    ASSERT_TRUE(keyBitSet(57));
    ASSERT_TRUE(shiftHeld);
    const PlatformMessage during[] = {
        {PMSG_KEY_UP, 57, 0, 0, 0},
        {PMSG_KEY_UP, 42, 0, 0, 0},
        {PMSG_KEY_DOWN, 30, 0, 0, 0},
    };
    for (const PlatformMessage &m : during)
        platform->postMessage(&m);
    flushMessages();
    EXPECT_FALSE(keyBitSet(57));
    EXPECT_FALSE(shiftHeld);
    EXPECT_FALSE(keyBitSet(30)) << "a key-down thrown away never reaches the key state";
}

class frameLoopShutdown : public ShellTest
{
};

// The exit code is the code's low byte read as a signed 8-bit value.
TEST_F(frameLoopShutdown, ExitCodeIsTakenAsSignedEightBits)
{
    const int codes[][2] = {{0, 0}, {1, 1}, {127, 127}, {128, -128}, {255, -1}, {300, 44}, {-1, -1}};
    for (const auto &c : codes) {
        SCOPED_TRACE(c[0]);
        EXPECT_ENDS_PROCESS(shutdownProgram(c[0]));
        EXPECT_EQ(shellExitCode, c[1]);
    }
}

TEST_F(frameLoopShutdown, DestroysTheWindowAndWritesTheSettings)
{
    ASSERT_TRUE(platform->openDisplay());
    ASSERT_TRUE(platform->createWindow("Orbels", 640, 512));
    windowCreated = true;
    startLevel = 42;
    EXPECT_ENDS_PROCESS(shutdownProgram(0));
    EXPECT_EQ(shellExitCode, 0);
    EXPECT_FALSE(headlessWindowExists());
    EXPECT_FALSE(windowCreated);
    std::string file = readFile("Orbels.cfg");
    ASSERT_EQ(file.size(), 14u);
    EXPECT_EQ(file[0], 6);
    EXPECT_EQ(file[10], 42);
}

// A game ended while it sits in the tray (its menu's Exit, the session's
// end) takes the tray icon away and leaves the screen saver as it found it.
TEST_F(frameLoopShutdown, AGameInTheTrayTakesItsIconAway)
{
    ASSERT_TRUE(platform->openDisplay());
    ASSERT_TRUE(platform->createWindow("Orbels", 640, 512));
    windowCreated = true;
    const bool screenSaver = platform->screenSaverEnabled();
    iconify();
    ASSERT_TRUE(headlessTrayIconShown());
    EXPECT_ENDS_PROCESS(shutdownProgram(0));
    EXPECT_FALSE(headlessTrayIconShown());
    EXPECT_FALSE(iconified);
    EXPECT_EQ(platform->screenSaverEnabled(), screenSaver);
}

class frameLoopStartUp : public ShellTest
{
};

// Each failure shows its box and still writes the settings on the way out.
TEST_F(frameLoopStartUp, WindowFailuresReportAndExitWithOne)
{
    struct Case {
        bool failClass;
        const char *text;
    };
    const Case cases[] = {
        {true, "Window registration failed!"},
        {false, "Window creation failed!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        headlessReset();
        headlessSetExitHook(shellExitHook);
        std::remove("Orbels.cfg");
        windowCreated = false;
        if (c.failClass)
            headlessFailDisplay(true);
        else
            headlessFailWindowCreation(true);
        EXPECT_ENDS_PROCESS(startProgram());
        EXPECT_EQ(shellExitCode, 1);
        EXPECT_EQ(headlessErrorCount(), 1);
        EXPECT_STREQ(headlessErrorText(), c.text);
        EXPECT_STREQ(headlessErrorTitle(), "Orbels: Error");
        EXPECT_FALSE(headlessWindowShown());
        std::string file = readFile("Orbels.cfg");
        ASSERT_EQ(file.size(), 14u);
        EXPECT_EQ(file[0], 6);
    }
}

int framesSeen;
void endAfterThreeFrames()
{
    if (++framesSeen == 3)
        shutdownProgram(0);
}

TEST_F(frameLoopStartUp, OpensTheWindowCountsJoysticksAndRunsFrames)
{
    // cursorVisible 0 in the file hides the cursor before the first frame.
    writeFile("Orbels.cfg", std::string("\x06\x05\x01\x06\x07\x03\x01\x01\x02\x01\x00\x00\x01\x02", 14));
    headlessSetJoystickCount(2);
    headlessSetSeedTime(12345);
    framesSeen = 0;
    headlessSetFrameHook(endAfterThreeFrames);
    EXPECT_ENDS_PROCESS(startProgram());
    EXPECT_EQ(shellExitCode, 0);
    EXPECT_EQ(framesSeen, 3);
    EXPECT_STREQ(headlessWindowTitle(), "Orbels");
    int width = 0, height = 0;
    headlessWindowSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 512);
    EXPECT_FALSE(headlessCursorShown());
    EXPECT_EQ(joystickCount, 2);
    EXPECT_EQ(headlessErrorCount(), 0);
    EXPECT_FALSE(headlessWindowExists()) << "shutdown destroys the window";
}

}  // namespace
