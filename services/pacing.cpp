// Frame pacing (the 40 ms beat of the frame loop, the banner's second, the
// story screens' pause) and the message flush that a waiting screen ends with.
#include "services/pacing.h"

#include "platform/platform.h"
#include "services/controls.h"
#include "services/window.h"

uint32_t frameDeadline = 0;

// The clock is 32-bit milliseconds and wraps round (after 49 days of the
// desktop game's running), so the deadline and the clock are compared by the
// distance between them, never by which is the larger. Once moved on by the
// step, a deadline lies ahead of the clock by the step at most, or a little
// more where a caller set it ahead itself (by less than the longest step, the
// banner's second); one further ahead is in truth behind the clock, or was
// left from before a long wait (a pause, the tray), and the frame is late.
// A late frame moves the deadline to now instead of being made up by frames
// run back to back.
static const uint32_t LONGEST_STEP_MS = 1000;

void paceFrame(unsigned int us)
{
    const uint32_t step = us / 1000;
    frameDeadline += step;
    if (frameDeadline - platform->timeMs() > step + LONGEST_STEP_MS)
        frameDeadline = platform->timeMs();
    // One sleep to the deadline itself: a relative sleep would overrun and
    // need more wake-ups to land on time.
    if ((int32_t)(frameDeadline - platform->timeMs()) > 0)
        platform->sleepUntil(frameDeadline);
}

// A key or the button whose release is thrown away here would otherwise stay
// held until it is pressed and released again; a held button would also end
// every story screen at once and keep a mouse-steered ship thrusting.
// Activation is no input: a desktop tells the window at once, whatever the
// program waits for, so it still pauses a game or lets clicks through again.
// Nor is a request to close: thrown away, the window manager's close or the
// end of the session would go unanswered. Nor a pad plugged in or pulled out:
// thrown away, its place would stay as it was until it is plugged again.
// Nor the window losing its picture (uncovered, resized, fullscreen): the
// screen presents nothing more until it is dismissed, so the window would
// show its picture cut or stretched to the old size all that while.
void flushMessages()
{
    PlatformMessage message;
    while (platform->pollMessage(&message)) {
        if (message.type == PMSG_KEY_UP)
            releaseKey(message.code);
        else if (message.type == PMSG_LBUTTON_UP)
            mouseButton = false;
        else if (message.type == PMSG_FOCUS || message.type == PMSG_FOCUS_CLICK || message.type == PMSG_CLOSE ||
                 message.type == PMSG_REDRAW)
            windowProc(&message);
        else if (message.type == PMSG_JOYSTICK_ADDED || message.type == PMSG_JOYSTICK_REMOVED)
            joystickPlugged(message.code, message.type == PMSG_JOYSTICK_ADDED);
    }
}
