// The headless backend's rules that every end-to-end test leans on: when the
// virtual clock moves, when scripted events reach the queue, how a wait ends,
// the voice log, and the input script's parser.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless/headless.h"
#include "services/window.h"
#include "tools/lib/input_script.h"
#include "services/controls.h"

namespace {

// Each test runs on a new fixture object, but the backend behind it is shared by the whole process
// and reached through free functions and the platform pointer. The tests therefore rely on SetUp
// for a clock at 0, an empty queue and no script.
class headless : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform = &headlessPlatform;
        headlessReset();
    }
    // Builds a message whose remaining fields are zero, for tests that look only at type and code.
    PlatformMessage message(int type, int code = 0)
    {
        return PlatformMessage{type, code, 0, 0, 0};
    }
};

// The expected times are a running total: 0, then 1 for the yield, 1 + 25 = 26 after the second
// sleep, and 27 after the empty poll.
TEST_F(headless, ClockMovesOnlyWhenTheProgramWaits)
{
    EXPECT_EQ(platform->timeMs(), 0u);
    EXPECT_EQ(platform->timeMs(), 0u) << "reading the clock does not move it";
    platform->sleepMs(0);
    EXPECT_EQ(headlessTime(), 1u) << "a yield takes at least a millisecond";
    platform->sleepMs(25);
    EXPECT_EQ(headlessTime(), 26u);
    PlatformMessage m;
    EXPECT_FALSE(platform->pollMessage(&m));
    EXPECT_EQ(headlessTime(), 27u) << "polling an empty queue takes a millisecond";
    PlatformMessage posted = message(PMSG_REDRAW);
    platform->postMessage(&posted);
    EXPECT_TRUE(platform->pollMessage(&m));
    EXPECT_EQ(m.type, PMSG_REDRAW);
    EXPECT_EQ(headlessTime(), 27u) << "taking a message costs no time";
    // The zero-length sleep counts as a sleep too. Empty polls have a counter of their own,
    // although they also move the clock.
    EXPECT_EQ(headlessSleepCount(), 2);
    EXPECT_EQ(headlessEmptyPollCount(), 1);
}

TEST_F(headless, ScriptedEventsArriveWhenTheirTimeComes)
{
    PlatformMessage key = {PMSG_KEY_DOWN, 57, 0, 0, 0};
    // The event is due at 10, two milliseconds after the sleep below ends, so two empty polls have
    // to carry the clock there.
    ASSERT_TRUE(headlessAddMessage(10, &key));
    PlatformMessage m;
    platform->sleepMs(8);
    EXPECT_FALSE(platform->pollMessage(&m));  // 8, then the clock reads 9
    EXPECT_FALSE(platform->pollMessage(&m));  // 9, then 10
    // The poll before this one left the clock at 10 but still answered false: a poll looks for due
    // events first and moves the clock only after finding none.
    ASSERT_TRUE(platform->pollMessage(&m));
    EXPECT_EQ(m.type, PMSG_KEY_DOWN);
    EXPECT_EQ(m.code, 57);
    EXPECT_EQ(headlessPendingEvents(), 0);
}

TEST_F(headless, EventsMustComeInTimeOrder)
{
    PlatformMessage m = message(PMSG_REDRAW);
    EXPECT_TRUE(headlessAddMessage(50, &m));
    EXPECT_TRUE(headlessAddMessage(50, &m));
    // Equal times are accepted, as the second event at 50 shows. Only a time before the last one
    // added is refused.
    EXPECT_FALSE(headlessAddMessage(49, &m));
}

TEST_F(headless, WaitJumpsToTheNextEventAndClosesWhenTheScriptIsSpent)
{
    // The joystick's event comes first in the script, at 200, so a wait that stopped for it would
    // leave the clock short of the key's 500.
    HeadlessEvent joystick{};
    joystick.time = 200;
    joystick.kind = HEADLESS_JOYSTICK;
    joystick.joystick = 0;
    joystick.reading = PlatformJoystick{0, 65535, 3};
    ASSERT_TRUE(headlessAddEvent(&joystick));
    PlatformMessage key = {PMSG_KEY_DOWN, 1, 0, 0, 0};
    ASSERT_TRUE(headlessAddMessage(500, &key));

    // A joystick change is no message: the wait goes on to the key.
    platform->waitForMessage();
    EXPECT_EQ(headlessTime(), 500u);
    // The script supplies the reading, but the number of joysticks is set separately. With a count
    // of 1 only index 0 can be read, which is why index 1 fails below.
    headlessSetJoystickCount(1);
    PlatformJoystick reading;
    ASSERT_TRUE(platform->readJoystick(0, &reading));
    EXPECT_EQ(reading.x, 0u);
    EXPECT_EQ(reading.y, 65535u);
    EXPECT_EQ(reading.buttons, 3u);
    EXPECT_FALSE(platform->readJoystick(1, &reading));

    // A queued message ends the wait at once.
    platform->waitForMessage();
    EXPECT_EQ(headlessTime(), 500u);
    PlatformMessage m;
    // The key has to be taken here. Left in the queue, it would end the next wait at once and the
    // end of the script would not be reached.
    ASSERT_TRUE(platform->pollMessage(&m));
    EXPECT_EQ(m.code, 1);

    platform->waitForMessage();
    EXPECT_EQ(headlessTime(), 500u) << "nothing more to come: close at once";
    ASSERT_TRUE(platform->pollMessage(&m));
    EXPECT_EQ(m.type, PMSG_CLOSE);
}

// Kept outside the test because the clock hook that posts it is a lambda without captures and
// cannot reach a test's plain local variables.
const PlatformMessage closeMessage = {PMSG_CLOSE, 0, 0, 0, 0};

// A wait with an end stops at whatever comes first: a message, a joystick's
// new reading (which queues nothing), or its end; the clock never passes
// the moment a caller polling every millisecond would have seen the change.
TEST_F(headless, TimedWaitStopsAtTheFirstEventOfAnyKindOrAtItsEnd)
{
    HeadlessEvent joystick{};
    joystick.time = 130;
    joystick.kind = HEADLESS_JOYSTICK;
    joystick.reading = PlatformJoystick{0x8000, 0x8000, 1};
    ASSERT_TRUE(headlessAddEvent(&joystick));
    PlatformMessage key = {PMSG_KEY_DOWN, 1, 0, 0, 0};
    ASSERT_TRUE(headlessAddMessage(150, &key));
    struct Step {
        uint32_t ms;
        bool message;
        uint32_t clock;
    };
    // Each step starts where the one before left the clock. The third could run from 100 to 200
    // but is cut short at 130, and the fourth could run to 230 but stops at 150.
    const Step steps[] = {
        {100, false, 100},  // nothing before its end
        {0, false, 100},    // no time at all
        {100, false, 130},  // the joystick's change
        {100, true, 150},   // the key
        {100, true, 150},   // still queued: at once
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << "wait " << step.ms << " until " << step.clock);
        // The result tells whether a message is queued, not whether the wait ended early: the
        // joystick's change at 130 ends the wait and still gives false.
        EXPECT_EQ(platform->waitForMessageTimeout(step.ms), step.message);
        EXPECT_EQ(headlessTime(), step.clock);
    }
    headlessSetJoystickCount(1);
    PlatformJoystick reading;
    ASSERT_TRUE(platform->readJoystick(0, &reading));
    EXPECT_EQ(reading.buttons, 1u);
    PlatformMessage m;
    // Empties the queue, since a message left in it would end the next wait without any time
    // passing.
    ASSERT_TRUE(platform->pollMessage(&m));
    // A spent script is no reason to end a wait that has an end of its own.
    EXPECT_FALSE(platform->waitForMessageTimeout(40));
    // The last wait stopped at 150, and its successor runs its full 40 ms.
    EXPECT_EQ(headlessTime(), 190u);
    // No PMSG_CLOSE was queued, unlike with waitForMessage, which makes one up when the script has
    // run out.
    EXPECT_EQ(headlessQueueLength(), 0);
    // The runner's alarm is a moment the clock stops at on its way, so that
    // the clock hook sees it; a hook that posts something ends the wait there.
    static std::vector<uint32_t> seen;
    // The vector is static so that the lambda can use it without a capture. It therefore outlives
    // the test and must be emptied in case the test is repeated in one process.
    seen.clear();
    headlessSetClockHook([](uint32_t now) { seen.push_back(now); });
    headlessSetAlarm(true, 230);
    // The wait runs from 190 to 1190 and passes the alarm at 230. The alarm alone does not end it;
    // it only splits the move in two, so the hook is called twice.
    EXPECT_FALSE(platform->waitForMessageTimeout(1000));
    EXPECT_EQ(headlessTime(), 1190u);
    EXPECT_EQ(seen, (std::vector<uint32_t>{230, 1190}));
    // The next wait could last until 2190, so an alarm at 1500 falls well inside it, and the
    // message the hook posts there is what cuts it short.
    headlessSetAlarm(true, 1500);
    headlessSetClockHook([](uint32_t now) {
        if (now == 1500)
            headlessPlatform.postMessage(&closeMessage);
    });
    EXPECT_TRUE(platform->waitForMessageTimeout(1000));
    EXPECT_EQ(headlessTime(), 1500u);
}

// The absolute sleep: to the deadline in one call, nothing for a deadline passed.
TEST_F(headless, SleepUntilGoesToTheDeadlineInOneSleep)
{
    platform->sleepMs(100);
    // The sleep above has been counted already, so the check at the end compares with this number
    // and not with zero.
    int sleeps = headlessSleepCount();
    platform->sleepUntil(140);
    EXPECT_EQ(headlessTime(), 140u);
    // A deadline equal to the present counts as passed. Neither of these calls takes the one
    // millisecond that sleepMs(0) would, and neither is counted as a sleep.
    platform->sleepUntil(140);
    platform->sleepUntil(20);
    EXPECT_EQ(headlessTime(), 140u);
    EXPECT_EQ(headlessSleepCount(), sleeps + 1);
}

TEST_F(headless, FullQueueDropsPostsButKeepsScriptedInput)
{
    PlatformMessage paint = message(PMSG_REDRAW);
    int posted = 0;
    // Posting goes on until the length no longer keeps up with the number of posts. With room for
    // 4 messages, the fifth post would leave the length at 4 and posted at 5, which ends the loop.
    while (headlessQueueLength() == posted) {
        platform->postMessage(&paint);
        posted++;
        // Ends the test if the queue has no limit, where the loop would otherwise not finish.
        ASSERT_LT(posted, 100000);
    }
    int capacity = headlessQueueLength();
    PlatformMessage key = {PMSG_KEY_UP, 30, 0, 0, 0};
    // Time 0 is already due, so only the full queue can hold this event back.
    ASSERT_TRUE(headlessAddMessage(0, &key));
    PlatformMessage m;
    // Exactly the posts that fitted come out, all ahead of the key: the scripted event does not
    // overtake messages already queued.
    for (int i = 0; i < capacity; i++) {
        ASSERT_TRUE(platform->pollMessage(&m));
        ASSERT_EQ(m.type, PMSG_REDRAW);
    }
    ASSERT_TRUE(platform->pollMessage(&m));
    EXPECT_EQ(m.type, PMSG_KEY_UP) << "the scripted event waited for room";
}

TEST_F(headless, HidingTheWindowDeactivatesIt)
{
    platform->openDisplay();
    ASSERT_TRUE(platform->createWindow("Orbels", 640, 512));
    platform->showWindow(true);
    EXPECT_TRUE(headlessWindowShown());
    platform->showWindow(false);
    PlatformMessage m;
    // This is the first message in the queue, so showing the window has queued nothing; the loss
    // of focus comes from hiding it.
    ASSERT_TRUE(platform->pollMessage(&m));
    EXPECT_EQ(m.type, PMSG_FOCUS);
    EXPECT_EQ(m.code, FOCUS_LOST);
    platform->destroyWindow();
    ASSERT_TRUE(platform->pollMessage(&m));
    EXPECT_EQ(m.type, PMSG_WINDOW_GONE);
}

TEST_F(headless, AltF4AsksTheWindowToClose)
{
    // Code 62 is the scan code of F4, in the same numbering the script tests below use for esc (1)
    // and space (57). The message type carries the Alt key.
    PlatformMessage altF4 = {PMSG_ALT_KEY_DOWN, 62, 0, 0, 0};
    platform->passToDesktop(&altF4);
    PlatformMessage m;
    ASSERT_TRUE(platform->pollMessage(&m));
    EXPECT_EQ(m.type, PMSG_CLOSE);
}

// 11025 samples last one second; the log keeps the virtual time of each action.
TEST_F(headless, VoicesSoundForTheirBlockLength)
{
    static const uint8_t samples[11025] = {};
    int v = platform->openVoice();
    ASSERT_GE(v, 0);
    platform->sleepMs(100);
    // Playing starts at 100 and lasts 1000 ms, so the voice still sounds at 1099 and is silent at
    // 1100. The end itself is exclusive.
    platform->playVoice(v, samples, 11025);
    EXPECT_TRUE(headlessVoicePlaying(v));
    platform->sleepMs(999);
    EXPECT_TRUE(headlessVoicePlaying(v));
    platform->sleepMs(1);
    EXPECT_FALSE(headlessVoicePlaying(v));
    // 5000 samples last about 453 ms. Ten milliseconds later the voice would still be sounding, so
    // its silence after resetVoice is the reset's doing.
    platform->playVoice(v, samples, 5000);
    platform->sleepMs(10);
    platform->resetVoice(v);
    EXPECT_FALSE(headlessVoicePlaying(v));
    platform->closeVoice(v);
    // Opening the voice and the first block running out by itself leave no entry; only the four
    // calls made on the open voice do.
    ASSERT_EQ(headlessVoiceEventCount(), 4);
    const int actions[] = {VOICE_PLAYED, VOICE_PLAYED, VOICE_RESET, VOICE_CLOSED};
    // The second block starts at 100 + 999 + 1 = 1100 and the reset comes 10 ms later. Resetting
    // and closing take no time, so both read 1110.
    const uint32_t times[] = {100, 1100, 1110, 1110};
    for (int i = 0; i < 4; i++) {
        const HeadlessVoiceEvent *e = headlessVoiceEvent(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->voice, v);
        EXPECT_EQ(e->action, actions[i]);
        EXPECT_EQ(e->time, times[i]);
    }
    // The log holds the caller's pointer, so this compares addresses and not sample values.
    EXPECT_EQ(headlessVoiceEvent(0)->samples, samples);
    EXPECT_EQ(headlessVoiceEvent(1)->length, 5000u);
    // Valid indexes are 0 to 3; the one just past the end gives null.
    EXPECT_EQ(headlessVoiceEvent(4), nullptr);
}

TEST_F(headless, ResetGivesAFreshProcess)
{
    // Everything up to the reset moves state away from its starting value, and some of it is
    // checked first, so that the checks afterwards cannot pass merely because nothing had changed.
    platform->sleepMs(500);
    platform->showCursor(false);
    platform->confineCursor(1, 2, 3, 4);
    platform->showTrayIcon("Orbels");
    headlessSetSeedTime(99);
    uint32_t pixels[640 * 512];
    for (uint32_t &p : pixels)
        p = 0x123456;
    platform->present(pixels, nullptr);
    // The last pixel stands for the whole picture: it is reached only if all 640 * 512 pixels were
    // taken over.
    EXPECT_EQ(headlessScreen()[640 * 512 - 1], 0x123456u);
    EXPECT_EQ(headlessPresentCount(), 1);
    int left, top, right, bottom;
    EXPECT_TRUE(headlessCursorClipped(&left, &top, &right, &bottom));
    EXPECT_EQ(right, 3);

    headlessReset();
    EXPECT_EQ(headlessTime(), 0u);
    EXPECT_TRUE(headlessCursorShown());
    EXPECT_FALSE(headlessCursorClipped(nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(headlessTrayIconShown());
    // The seed time set to 99 above is forgotten, and the seconds start from 1, not 0.
    EXPECT_EQ(platform->timeSeconds(), 1);
    EXPECT_EQ(headlessScreen()[640 * 512 - 1], 0u);
    EXPECT_EQ(headlessPresentCount(), 0);
}

int clockCalls;
uint32_t lastClock;
// The hook is a plain function without a context argument, so it reports through the two globals
// above. A test using it has to clear them itself.
void countClock(uint32_t now)
{
    clockCalls++;
    lastClock = now;
}

// The check of the parts a present names must catch a pixel that changed
// outside them, and nothing else: the first picture counts as changed
// everywhere, an unnamed present may change anything, and a pixel counts by
// its 8-pixel span, so its neighbours in the span are covered too.
TEST_F(headless, TheChangeCheckFindsAPixelChangedOutsideTheNamedSpans)
{
    static uint32_t pixels[640 * 512];
    struct Step {
        const char *what;
        int x, y;          // the pixel changed before this present (-1: none)
        bool named;        // whether the present names any spans
        // A span is 8 pixels wide, so its number is x / 8: pixels 96 to 103 are span 12, 95 is in
        // span 11, 104 in span 13, and 639 in span 79, the last of a row.
        int spanX, spanY;  // the one span it names (-1: none)
        bool isShort;
    };
    const Step steps[] = {
        {"the first picture, named", -1, -1, true, -1, -1, true},
        {"nothing changed, nothing named", -1, -1, true, -1, -1, false},
        {"in the span named", 100, 7, true, 12, 7, false},
        {"another pixel of the span named", 103, 300, true, 12, 300, false},
        {"the span beside", 104, 300, true, 12, 300, true},
        {"the span before", 95, 300, true, 12, 300, true},
        {"the row below", 100, 8, true, 12, 7, true},
        {"the last pixel", 639, 511, true, 79, 511, false},
        {"unnamed: anything may change", 5, 5, false, -1, -1, false},
    };
    // The array is static and keeps its contents if the test is repeated, so it is cleared before
    // use.
    std::memset(pixels, 0, sizeof pixels);
    headlessCheckChanges(true);
    int shorts = 0;
    for (const Step &step : steps) {
        if (step.x >= 0)
            pixels[step.y * 640 + step.x] ^= 0x10101;
        // Each row has 80 spans, one bit each, packed into 64-bit words. Span 12 is bit 12 of word
        // 0, and span 79 is bit 15 of word 1. The 1ull matters, since shifting a plain int would
        // not reach the upper bits.
        PlatformChanges changes = {};
        if (step.spanX >= 0)
            changes.spans[step.spanY][step.spanX / 64] |= 1ull << (step.spanX % 64);
        // A null pointer means an unnamed present, which is different from passing changes with no
        // bit set: the latter claims that nothing changed.
        platform->present(pixels, step.named ? &changes : nullptr);
        const HeadlessChangeCheck *check = headlessChangeCheck();
        // The check's counter is cumulative, so the expected value grows by one with each short
        // step. Each present is compared with the one before it, so a pixel missed once is not
        // held against later presents.
        shorts += step.isShort;
        EXPECT_EQ(check->shortPresents, shorts) << step.what;
    }
    const HeadlessChangeCheck *check = headlessChangeCheck();
    EXPECT_EQ(check->presents, 9);
    EXPECT_EQ(check->wholePresents, 1);
    // Presents are numbered from 1 here: the very first one is short, as it names nothing while
    // the whole picture is new.
    EXPECT_EQ(check->firstShortPresent, 1);
    // The first picture counts in full, and seven of the later steps change one pixel each.
    EXPECT_EQ(check->changedPixels, 640 * 512 + 7);
    // Six steps name one span of 8 pixels each. The unnamed present adds nothing to this count.
    EXPECT_EQ(check->namedPixels, 8 * 6);
    // Switched on again, it starts afresh.
    headlessCheckChanges(true);
    EXPECT_EQ(headlessChangeCheck()->presents, 0);
}

TEST_F(headless, ClockHookSeesEveryMove)
{
    clockCalls = 0;
    headlessSetClockHook(countClock);
    platform->sleepMs(40);
    PlatformMessage m;
    platform->pollMessage(&m);
    // One call for the whole 40 ms sleep and one for the empty poll: the hook runs once per move,
    // not once per millisecond.
    EXPECT_EQ(clockCalls, 2);
    EXPECT_EQ(lastClock, 41u);
}

// --- the input script ---

struct LineCase {
    const char *line;
    int type;
    int code;
};

TEST(simScript, EventsTranslateToMessages)
{
    // Codes are keyboard scan codes, with 256 added for the extended keys: enter is 28 and the
    // keypad's enter 284, left ctrl 29 and right ctrl 285. A wheel notch is 120, so -2 gives -240.
    const LineCase cases[] = {
        {"0 key down esc", PMSG_KEY_DOWN, 1},
        {"1 key down enter", PMSG_KEY_DOWN, 28},
        {"2 key down kpenter", PMSG_KEY_DOWN, 284},
        {"3 key down space", PMSG_KEY_DOWN, 57},
        {"4 key down up", PMSG_KEY_DOWN, 328},
        {"5 key down down", PMSG_KEY_DOWN, 336},
        {"6 key down left", PMSG_KEY_DOWN, 331},
        {"7 key down right", PMSG_KEY_DOWN, 333},
        {"8 key down lctrl", PMSG_KEY_DOWN, 29},
        {"9 key down rctrl", PMSG_KEY_DOWN, 285},
        {"10 key down lshift", PMSG_KEY_DOWN, 42},
        {"11 key down rshift", PMSG_KEY_DOWN, 54},
        {"12 key down f12", PMSG_KEY_DOWN, 88},
        {"13 key down pause", PMSG_KEY_DOWN, 69},
        {"14 key down q", PMSG_KEY_DOWN, 16},
        {"15 key down P", PMSG_KEY_DOWN, 25},
        {"16 key down a", PMSG_KEY_DOWN, 30},
        {"17 key down l", PMSG_KEY_DOWN, 38},
        {"18 key down z", PMSG_KEY_DOWN, 44},
        {"19 key down m", PMSG_KEY_DOWN, 50},
        {"20 key up 0x1d   # ctrl by number", PMSG_KEY_UP, 29},
        {"21 key down 511", PMSG_KEY_DOWN, 511},
        {"22 wheel -2", PMSG_MOUSE_WHEEL, -240},
        {"23 wheel 1", PMSG_MOUSE_WHEEL, 120},
        {"24 focus lost", PMSG_FOCUS, FOCUS_LOST},
        {"25 focus gained", PMSG_FOCUS, FOCUS_GAINED},
        {"26 tray dblclick", PMSG_TRAY, TRAY_ACTIVATE},
        {"27 tray rclick", PMSG_TRAY, TRAY_MENU},
        {"28 tray menu uniconify", PMSG_MENU_ITEM, COMMAND_UNICONIFY},
        {"29 tray menu exit", PMSG_MENU_ITEM, COMMAND_EXIT},
        {"\t30\tclose\r\n", PMSG_CLOSE, 0},
        // Zeros in front are still decimal: octal would make 031 earlier than 30, 010 key 8 and 0099 no number.
        {"031 key down 010", PMSG_KEY_DOWN, 10},
        {"0099 key up 0X0A", PMSG_KEY_UP, 10},
    };
    // One reader takes all the lines, and it refuses a time earlier than the last, so the times in
    // the table must not go down. A new case belongs at the end or needs a fitting time.
    ScriptReader reader;
    scriptReaderReset(&reader);
    for (const LineCase &c : cases) {
        SCOPED_TRACE(c.line);
        HeadlessEvent event;
        char error[256] = "";
        // A failed parse has to stop the test here, as the checks below would read an event that
        // was not filled in.
        ASSERT_EQ(parseScriptLine(&reader, c.line, &event, error, sizeof error), SCRIPT_EVENT) << error;
        EXPECT_EQ(event.kind, HEADLESS_MESSAGE);
        EXPECT_EQ(event.message.type, c.type);
        EXPECT_EQ(event.message.code, c.code);
    }
}

TEST(simScript, RepeatFlagAndMousePosition)
{
    ScriptReader reader;
    scriptReaderReset(&reader);
    HeadlessEvent e;
    char error[256];
    // The reader remembers which keys are down: a second down without an up between is a repeat.
    // The last line gives the key as 30, which is the code of a, so held keys are tracked by code
    // and not by name.
    const struct {
        const char *line;
        int repeat;
    } keys[] = {
        {"0 key down a", 0}, {"40 key down a", 1},  {"80 key down a", 1},
        {"90 key up a", 0},  {"100 key down a", 0}, {"110 key down 30", 1},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(k.line);
        ASSERT_EQ(parseScriptLine(&reader, k.line, &e, error, sizeof error), SCRIPT_EVENT);
        EXPECT_EQ(e.message.repeat, k.repeat);
    }
    ASSERT_EQ(parseScriptLine(&reader, "120 mouse 639 511", &e, error, sizeof error), SCRIPT_EVENT);
    EXPECT_EQ(e.message.type, PMSG_MOUSE_MOVE);
    // The button line names no position. The reader fills in 639, 511 from the mouse line before
    // it.
    ASSERT_EQ(parseScriptLine(&reader, "130 button down", &e, error, sizeof error), SCRIPT_EVENT);
    EXPECT_EQ(e.message.type, PMSG_LBUTTON_DOWN);
    EXPECT_EQ(e.message.x, 639);
    EXPECT_EQ(e.message.y, 511);
    ASSERT_EQ(parseScriptLine(&reader, "140 joy 2 0 65535 0x81", &e, error, sizeof error), SCRIPT_EVENT);
    EXPECT_EQ(e.kind, HEADLESS_JOYSTICK);
    EXPECT_EQ(e.joystick, 2);
    EXPECT_EQ(e.reading.buttons, 0x81u);
    // The count is the highest index seen plus one, so joystick 2 alone gives 3.
    EXPECT_EQ(reader.joystickCount, 3);
    EXPECT_EQ(parseScriptLine(&reader, "   # only a comment", &e, error, sizeof error), SCRIPT_BLANK);
    EXPECT_EQ(parseScriptLine(&reader, "", &e, error, sizeof error), SCRIPT_BLANK);
}

TEST(simScript, BadLinesAreErrors)
{
    // Several lines sit just past a limit: key 511 is accepted elsewhere but 512 is not, mouse x
    // ends at 639, an axis at 65535, and 4294967296 is one more than 32 bits can hold.
    const char *const bad[] = {
        "key down a",  // no time
        "-5 key down a",
        "10",  // no event
        "10 jump",
        "10 key press a",
        "10 key down",
        "10 key down nosuchkey",
        "10 key down 512",
        "10 mouse 640 0",
        "10 mouse 1",
        "10 button left",
        "10 wheel 0",
        "10 wheel many",
        "10 joy 16 0 0 0",
        "10 joy 0 70000 0 0",
        "10 focus maybe",
        "10 tray menu open",
        "10 close now",
        "4294967296 close",
    };
    for (const char *line : bad) {
        SCOPED_TRACE(line);
        // A new reader for each line, so that the line is refused for its own fault and not for a
        // time or a key left by the one before.
        ScriptReader reader;
        scriptReaderReset(&reader);
        HeadlessEvent e;
        char error[256] = "";
        EXPECT_EQ(parseScriptLine(&reader, line, &e, error, sizeof error), SCRIPT_ERROR);
        EXPECT_GT(std::strlen(error), 5u);
    }
    ScriptReader reader;
    scriptReaderReset(&reader);
    HeadlessEvent e;
    char error[256];
    ASSERT_EQ(parseScriptLine(&reader, "100 close", &e, error, sizeof error), SCRIPT_EVENT);
    EXPECT_EQ(parseScriptLine(&reader, "99 close", &e, error, sizeof error), SCRIPT_ERROR) << "time order";
}

TEST(simScript, FileErrorNamesTheLine)
{
    headlessReset();
    // A writable array and not a pointer to a literal, because mkstemp replaces the X's in place.
    char path[] = "/tmp/orbels-script-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // The misspelt word is on the fourth line, and the expected number 4 shows that comments and
    // blank lines are counted as well.
    const char text[] = "# opening\n100 key down space\n\n200 key dwn space\n";
    // One less than sizeof leaves the string's terminating zero out of the file.
    ASSERT_EQ(write(fd, text, sizeof text - 1), (ssize_t)(sizeof text - 1));
    close(fd);
    int joysticks = -1;
    char error[512];
    EXPECT_FALSE(loadScriptFile(path, &joysticks, error, sizeof error));
    EXPECT_NE(std::strstr(error, ":4:"), nullptr) << error;
    std::remove(path);
    EXPECT_FALSE(loadScriptFile("/nonexistent/script", &joysticks, error, sizeof error));
    EXPECT_NE(std::strstr(error, "/nonexistent/script"), nullptr) << error;
}

}  // namespace
