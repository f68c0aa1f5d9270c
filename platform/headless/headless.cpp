// The scripted backend behind orbels-sim and the tests: a virtual clock that
// moves only when the program waits, a fixed message queue fed by a timed
// script, and a record of everything the program asked of the desktop.
#include "platform/headless/headless.h"

#include "platform/key_names.h"
#include "platform/message_queue.h"

#include <cstdlib>
#include <cstring>

namespace {

// The functions in the headlessPlatform table are called by the program under test, while the
// headless... functions let a test or tool prepare the run and read back what happened; both sides
// share the plain globals below. Scripted events go from script into queue through
// deliverDueEvents, which pollMessage and both waits call before they look at the queue. Time
// moves through advanceClock, so the clock hook sees each step. headlessReset returns the
// settings, the script and the records to their starting state, so a run is configured after it,
// not before.
const int HEADLESS_VOICES = 64;
const int HEADLESS_JOYSTICKS = 16;
const int SAMPLES_PER_SECOND = 11025;
// Alt+F4, which the desktop's default handling turns into a close request.
const int KEY_F4 = 62;

uint32_t virtualTime;
// Returned as it is by timeSeconds; it does not advance with virtualTime.
int64_t seedTime;

// Kept in order of time by headlessAddEvent. Entries before scriptNext have been delivered, but
// their slots are not used again until headlessReset.
HeadlessEvent script[HEADLESS_MAX_EVENTS];
int scriptCount;
int scriptNext;

MessageQueue queue;

int joystickCount;
PlatformJoystick joysticks[HEADLESS_JOYSTICKS];
bool joystickThere[HEADLESS_JOYSTICKS];
char joystickNames[HEADLESS_JOYSTICKS][HEADLESS_PAD_NAME];
// While false, joystickStatus answers JOYSTICK_UNREPORTED whatever the pad's state.
bool joysticksReported;

const int KEY_CODES = 512;
const int KEY_NAME_SIZE = 32;
// An empty entry means no name was set for that code, and keyName falls back to usKeyName.
char keyNames[KEY_CODES][KEY_NAME_SIZE];

bool cursorShown;
bool cursorClipped;
int clipLeft, clipTop, clipRight, clipBottom;
bool displayOpen;
bool windowExists;
bool windowShown;
bool trayIconShown;
int trayMenuCount;
bool screenSaverOn;
bool failDisplay;
bool failWindow;
char windowTitle[64];
int windowWidth, windowHeight;
char boxText[128];
char errorTitle[64];
int boxCount;

uint32_t screen[PLATFORM_WIDTH * PLATFORM_HEIGHT];
int presentCount;
bool keepFrames;
const uint32_t *lastPresented;

// The check of the parts each present names: the picture presented before,
// and what was found.
bool checkingChanges;
// previousPicture holds a usable picture only while this is true, which is why headlessReset need
// not clear the pixels.
bool havePrevious;
uint32_t previousPicture[PLATFORM_WIDTH * PLATFORM_HEIGHT];
HeadlessChangeCheck changeCheck;

int sleepCount;
int emptyPollCount;

// A voice's sound has no event for its end: sounding stays true after the samples run out, and
// headlessVoicePlaying works out the end from start and length.
struct VoiceState {
    bool open;
    bool sounding;
    uint32_t start;
    uint32_t length;
};
VoiceState voiceStates[HEADLESS_VOICES];
HeadlessVoiceEvent voiceLog[HEADLESS_MAX_VOICE_EVENTS];
int voiceLogCount;

bool alarmSet;
uint32_t alarmTime;

void (*frameHook)();
void (*clockHook)(uint32_t now);
void (*exitHook)(int code);

// Cuts the text to fit and always ends it with a zero; null counts as empty text. The size must be
// at least 1, since size - 1 would wrap round for 0.
void copyText(char *to, size_t size, const char *from)
{
    if (from == nullptr)
        from = "";
    std::strncpy(to, from, size - 1);
    to[size - 1] = '\0';
}

// Only deliverDueEvents acts on a false result and tries again later. postSimple and postMessage
// ignore it, so a message the queue refuses there is gone.
bool enqueue(const PlatformMessage *message)
{
    return pushMessage(&queue, message);
}

// Scripted events wait in the script while the queue is full, so a burst of
// input is delayed rather than lost.
void deliverDueEvents()
{
    // Events leave strictly in script order. One that finds no room holds back everything behind
    // it, even a joystick reading that needs no room in the queue.
    while (scriptNext < scriptCount && script[scriptNext].time <= virtualTime) {
        const HeadlessEvent &event = script[scriptNext];
        bool validPad = event.joystick >= 0 && event.joystick < HEADLESS_JOYSTICKS;
        if (event.kind == HEADLESS_JOYSTICK) {
            if (validPad)
                joysticks[event.joystick] = event.reading;
        } else if (event.kind == HEADLESS_JOYSTICK_CONNECT || event.kind == HEADLESS_JOYSTICK_DISCONNECT) {
            // The pad changes when its message goes out, as a desktop's would.
            bool connect = event.kind == HEADLESS_JOYSTICK_CONNECT;
            // An event for a pad number out of range is used up without any effect, so it cannot
            // block the script.
            if (validPad) {
                PlatformMessage message = {connect ? PMSG_JOYSTICK_ADDED : PMSG_JOYSTICK_REMOVED, event.joystick, 0, 0,
                                           0};
                // The pad's state is touched only once the message is queued; on a refusal the
                // whole event is tried again at the next delivery.
                if (!enqueue(&message))
                    return;
                joystickThere[event.joystick] = connect;
                // The same values headlessReset gives, so a reading from before the change does
                // not survive a reconnection.
                joysticks[event.joystick] = PlatformJoystick{0x8000, 0x8000, 0};
                if (connect)
                    copyText(joystickNames[event.joystick], HEADLESS_PAD_NAME, event.name);
            }
        } else if (!enqueue(&event.message)) {
            // Leaving before scriptNext moves on is what keeps the refused event for later.
            return;
        }
        scriptNext++;
    }
}

// The hook is called once per step with the new time, however long the step: a jump of 500 ms
// gives one call, not 500.
void advanceClock(uint32_t ms)
{
    virtualTime += ms;
    if (clockHook != nullptr)
        clockHook(virtualTime);
}

void postSimple(int type, int code)
{
    PlatformMessage message = {type, code, 0, 0, 0};
    enqueue(&message);
}

bool openDisplay()
{
    displayOpen = !failDisplay;
    return displayOpen;
}

bool createWindow(const char *title, int width, int height)
{
    // openDisplay must have succeeded first; a failed attempt leaves the earlier title and size as
    // they were.
    if (failWindow || !displayOpen)
        return false;
    windowExists = true;
    copyText(windowTitle, sizeof windowTitle, title);
    windowWidth = width;
    windowHeight = height;
    return true;
}

// Hiding the window takes the keyboard away from it, as on a desktop.
void showWindow(bool shown)
{
    // Tested before windowShown is overwritten, so only a change from shown to hidden posts the
    // loss of focus. Showing posts nothing; the gain comes from activateWindow.
    if (windowShown && !shown)
        postSimple(PMSG_FOCUS, FOCUS_LOST);
    windowShown = shown;
}

void activateWindow()
{
    if (windowShown)
        postSimple(PMSG_FOCUS, FOCUS_GAINED);
}

void destroyWindow()
{
    // A second call posts nothing, so each created window gives at most one PMSG_WINDOW_GONE.
    if (!windowExists)
        return;
    windowExists = false;
    windowShown = false;
    postSimple(PMSG_WINDOW_GONE, 0);
}

void passToDesktop(const PlatformMessage *message)
{
    if (message->type == PMSG_ALT_KEY_DOWN && message->code == KEY_F4)
        postSimple(PMSG_CLOSE, 0);
}

void showError(const char *text, const char *title)
{
    // Only the latest box's texts are kept, cut to the buffers, while boxCount counts every box.
    copyText(boxText, sizeof boxText, text);
    copyText(errorTitle, sizeof errorTitle, title);
    boxCount++;
}

bool pollMessage(PlatformMessage *message)
{
    deliverDueEvents();
    if (popMessage(&queue, message))
        return true;
    // An empty poll costs a millisecond, so a loop that only polls still reaches the next scripted
    // event. An event that falls due in that millisecond is handed out by the next poll, as this
    // one has already answered false.
    emptyPollCount++;
    advanceClock(1);
    return false;
}

// Jumps the clock to the next scripted event; when the script is spent the
// window is asked to close, so a program waiting for input always ends.
void waitForMessage()
{
    deliverDueEvents();
    // Joystick readings queue nothing, so the loop may pass several of them before a message ends
    // it. The runner's alarm is not considered here.
    while (queue.length == 0) {
        if (scriptNext < scriptCount) {
            uint32_t next = script[scriptNext].time;
            if (next > virtualTime)
                advanceClock(next - virtualTime);
            deliverDueEvents();
        } else {
            postSimple(PMSG_CLOSE, 0);
        }
    }
}

// The clock goes to the next scripted event, the runner's alarm or the end
// of the wait, whichever is first. A joystick's new reading ends the wait too, though
// it queues nothing: the caller polls the joysticks next, at the very
// moment the reading changed, as a caller polling without a pause would.
bool waitForMessageTimeout(uint32_t ms)
{
    deliverDueEvents();
    // With the clock at 100 and ms at 50, until is 150. Given an alarm at 110 and a message at
    // 120, the clock stops at 110, where the clock hook runs, then goes on to 120, where the
    // message ends the wait.
    const uint32_t until = virtualTime + ms;
    while (queue.length == 0 && virtualTime < until) {
        uint32_t next = until;
        // An event exactly at the end of the wait needs no case of its own: the clock goes to
        // until, and the delivery below still takes it.
        if (scriptNext < scriptCount && script[scriptNext].time < until)
            next = script[scriptNext].time;
        // An alarm already reached is passed over, otherwise it would hold the clock in place and
        // the loop would not end.
        if (alarmSet && alarmTime > virtualTime && alarmTime < next)
            next = alarmTime;
        if (next > virtualTime)
            advanceClock(next - virtualTime);
        // Must be worked out before deliverDueEvents, which moves scriptNext past the reading.
        const bool joystickMoves = scriptNext < scriptCount && script[scriptNext].time <= virtualTime &&
                                   script[scriptNext].kind == HEADLESS_JOYSTICK;
        deliverDueEvents();
        if (joystickMoves)
            break;
    }
    return queue.length > 0;
}

void postMessage(const PlatformMessage *message)
{
    enqueue(message);
}

// Compares each picture with the one before and counts a present as short when a changed pixel
// lies outside the spans it named. Null changes stand for the whole picture, so such a present
// cannot be short.
void checkChanges(const uint32_t *pixels, const PlatformChanges *changes)
{
    changeCheck.presents++;
    if (!changes)
        changeCheck.wholePresents++;
    bool isShort = false;
    for (int y = 0; y < PLATFORM_HEIGHT; y++) {
        const uint32_t *now = pixels + (size_t)y * PLATFORM_WIDTH;
        const uint32_t *before = previousPicture + (size_t)y * PLATFORM_WIDTH;
        // Each set bit names one span, so three set bits in a row's two words add 3 *
        // PLATFORM_SPAN_PIXELS. A present without changes adds nothing here and shows in
        // wholePresents instead.
        if (changes)
            changeCheck.namedPixels += PLATFORM_SPAN_PIXELS * (__builtin_popcountll(changes->spans[y][0]) +
                                                               __builtin_popcountll(changes->spans[y][1]));
        // Before the first picture there is nothing to be the same as.
        if (havePrevious && std::memcmp(now, before, PLATFORM_WIDTH * sizeof(uint32_t)) == 0)
            continue;
        for (int x = 0; x < PLATFORM_WIDTH; x++) {
            if (havePrevious && now[x] == before[x])
                continue;
            // Counting goes on after a short pixel is found, so changedPixels stays complete while
            // isShort limits the present to one entry in shortPresents.
            changeCheck.changedPixels++;
            const int span = x / PLATFORM_SPAN_PIXELS;
            if (!changes || spanChanged(*changes, y, span) || isShort)
                continue;
            isShort = true;
            // The old count is zero only for the first short present, so its number, counted from
            // 1, and its first missed pixel in row order are kept and later ones do not replace
            // them.
            if (changeCheck.shortPresents++ == 0) {
                changeCheck.firstShortPresent = changeCheck.presents;
                changeCheck.firstShortX = x;
                changeCheck.firstShortY = y;
            }
        }
    }
    std::memcpy(previousPicture, pixels, sizeof previousPicture);
    havePrevious = true;
}

void present(const uint32_t *pixels, const PlatformChanges *changes)
{
    if (checkingChanges)
        checkChanges(pixels, changes);
    if (keepFrames)
        std::memcpy(screen, pixels, sizeof screen);
    // Only the pointer is kept. With keepFrames off, headlessScreen returns it, so the caller's
    // pixels must still exist when the picture is read.
    lastPresented = pixels;
    presentCount++;
}

uint32_t timeMs()
{
    return virtualTime;
}

void sleepMs(uint32_t ms)
{
    sleepCount++;
    // A sleep of 0 still takes a millisecond, so a loop that sleeps for nothing makes progress.
    advanceClock(ms == 0 ? 1 : ms);
}

// One sleep, exactly to the deadline: the clock ends where a caller sleeping
// in shorter steps would have brought it.
void sleepUntil(uint32_t ms)
{
    // The distance in signed terms, as on the desktop: a deadline just past
    // the timer's wrap is ahead of a clock just short of it.
    const int32_t ahead = (int32_t)(ms - virtualTime);
    // With the clock at 4294967291 and a deadline of 5, ahead is 10 and the sleep goes through the
    // wrap. A deadline already reached neither moves the clock nor counts as a sleep.
    if (ahead <= 0)
        return;
    sleepCount++;
    advanceClock((uint32_t)ahead);
}

int64_t timeSeconds()
{
    return seedTime;
}

void showCursor(bool shown)
{
    cursorShown = shown;
}

void confineCursor(int left, int top, int right, int bottom)
{
    cursorClipped = true;
    clipLeft = left;
    clipTop = top;
    clipRight = right;
    clipBottom = bottom;
}

void releaseCursor()
{
    cursorClipped = false;
}

void cursorPosition(int *x, int *y)
{
    *x = 0;
    *y = 0;
}

bool screenSaverEnabled()
{
    return screenSaverOn;
}

void setScreenSaver(bool enabled)
{
    screenSaverOn = enabled;
}

void showTrayIcon(const char *)
{
    trayIconShown = true;
}

void hideTrayIcon()
{
    trayIconShown = false;
}

// The script answers the menu with "tray menu uniconify|exit".
void popUpTrayMenu(int, int)
{
    trayMenuCount++;
}

int joystickDeviceCount()
{
    // The number set by headlessSetJoystickCount; scripted connections and disconnections change
    // joystickThere but not this.
    return joystickCount;
}

bool readJoystick(int id, PlatformJoystick *reading)
{
    // On false the caller's reading is left untouched.
    if (id < 0 || id >= HEADLESS_JOYSTICKS || !joystickThere[id])
        return false;
    *reading = joysticks[id];
    return true;
}

bool keyName(int code, char *buffer, int size)
{
    if (buffer == nullptr || size < 1)
        return false;
    if (code >= 0 && code < KEY_CODES && keyNames[code][0] != '\0') {
        copyText(buffer, size_t(size), keyNames[code]);
        return true;
    }
    return usKeyName(code, buffer, size);
}

int joystickStatus(int id, char *buffer, int size)
{
    // Emptied first, so a pad that is absent or unreported leaves no old name in the buffer.
    if (buffer != nullptr && size > 0)
        buffer[0] = '\0';
    if (!joysticksReported)
        return JOYSTICK_UNREPORTED;
    if (id < 0 || id >= HEADLESS_JOYSTICKS || !joystickThere[id])
        return JOYSTICK_ABSENT;
    if (buffer != nullptr && size > 0)
        copyText(buffer, size_t(size), joystickNames[id]);
    return JOYSTICK_PRESENT;
}

void logVoice(int voice, int action, const uint8_t *samples, uint32_t length)
{
    // Once the log is full, later actions are dropped from it, but the voices' own states still
    // change. The entries hold the sample pointer, not a copy of the samples.
    if (voiceLogCount == HEADLESS_MAX_VOICE_EVENTS)
        return;
    voiceLog[voiceLogCount++] = HeadlessVoiceEvent{virtualTime, voice, action, samples, length};
}

bool validVoice(int voice)
{
    return voice >= 0 && voice < HEADLESS_VOICES && voiceStates[voice].open;
}

// Gives the lowest free slot, or -1 when all are open. A closed voice's number is used again, so
// equal numbers in the log may belong to different openings.
int openVoice()
{
    for (int v = 0; v < HEADLESS_VOICES; v++) {
        if (!voiceStates[v].open) {
            voiceStates[v] = VoiceState{true, false, 0, 0};
            return v;
        }
    }
    return -1;
}

void playVoice(int voice, const uint8_t *samples, uint32_t length)
{
    if (!validVoice(voice))
        return;
    // Playing on a voice that is still sounding replaces its start and length; nothing is queued
    // behind the first sound.
    voiceStates[voice].sounding = true;
    voiceStates[voice].start = virtualTime;
    voiceStates[voice].length = length;
    logVoice(voice, VOICE_PLAYED, samples, length);
}

void resetVoice(int voice)
{
    if (!validVoice(voice))
        return;
    voiceStates[voice].sounding = false;
    logVoice(voice, VOICE_RESET, nullptr, 0);
}

void closeVoice(int voice)
{
    if (!validVoice(voice))
        return;
    voiceStates[voice] = VoiceState{false, false, 0, 0};
    logVoice(voice, VOICE_CLOSED, nullptr, 0);
}

void endFrame()
{
    if (frameHook != nullptr)
        frameHook();
}

void exitProcess(int code)
{
    // The hook runs first and may leave by other means, such as an exception; if it returns, the
    // process still ends.
    if (exitHook != nullptr)
        exitHook(code);
    std::exit(code);
}

}  // namespace

// The entries are matched to PlatformApi's members by position alone. Neighbours with the same
// signature, such as activateWindow and destroyWindow, could be swapped without the compiler
// objecting.
const PlatformApi headlessPlatform = {
    openDisplay,
    createWindow,
    showWindow,
    activateWindow,
    destroyWindow,
    passToDesktop,
    showError,
    pollMessage,
    waitForMessage,
    postMessage,
    present,
    timeMs,
    sleepMs,
    timeSeconds,
    showCursor,
    confineCursor,
    releaseCursor,
    cursorPosition,
    screenSaverEnabled,
    setScreenSaver,
    showTrayIcon,
    hideTrayIcon,
    popUpTrayMenu,
    joystickDeviceCount,
    readJoystick,
    openVoice,
    playVoice,
    resetVoice,
    closeVoice,
    endFrame,
    exitProcess,
    keyName,
    joystickStatus,
    waitForMessageTimeout,
    sleepUntil,
    // The tests and tools want every run the same.
    runPartsInTurn,
    waitForNoParts,
};

// Sets the clock back directly, so the clock hook is not told. The old voice entries and the
// previous picture stay in memory, but voiceLogCount and havePrevious put them out of use.
void headlessReset()
{
    virtualTime = 0;
    seedTime = 1;
    scriptCount = 0;
    scriptNext = 0;
    clearMessages(&queue);
    joystickCount = 0;
    for (PlatformJoystick &j : joysticks)
        j = PlatformJoystick{0x8000, 0x8000, 0};
    std::memset(joystickThere, 0, sizeof joystickThere);
    std::memset(joystickNames, 0, sizeof joystickNames);
    joysticksReported = false;
    std::memset(keyNames, 0, sizeof keyNames);
    cursorShown = true;
    cursorClipped = false;
    clipLeft = clipTop = clipRight = clipBottom = 0;
    displayOpen = false;
    windowExists = false;
    windowShown = false;
    trayIconShown = false;
    trayMenuCount = 0;
    screenSaverOn = false;
    failDisplay = false;
    failWindow = false;
    windowTitle[0] = '\0';
    windowWidth = windowHeight = 0;
    boxText[0] = '\0';
    errorTitle[0] = '\0';
    boxCount = 0;
    std::memset(screen, 0, sizeof screen);
    presentCount = 0;
    keepFrames = true;
    lastPresented = nullptr;
    checkingChanges = false;
    havePrevious = false;
    changeCheck = HeadlessChangeCheck{};
    sleepCount = 0;
    emptyPollCount = 0;
    for (VoiceState &v : voiceStates)
        v = VoiceState{false, false, 0, 0};
    voiceLogCount = 0;
    alarmSet = false;
    alarmTime = 0;
    frameHook = nullptr;
    clockHook = nullptr;
    exitHook = nullptr;
}

bool headlessAddEvent(const HeadlessEvent *event)
{
    // Delivered events still count towards the limit.
    if (scriptCount == HEADLESS_MAX_EVENTS)
        return false;
    // Delivery looks only at the next entry, so the order must hold: after an event at 200,
    // another at 200 is accepted and follows it, while one at 150 is refused.
    if (scriptCount > 0 && event->time < script[scriptCount - 1].time)
        return false;
    script[scriptCount++] = *event;
    // Reporting begins when the event is added, not when it falls due, so a pad that will connect
    // later is JOYSTICK_ABSENT until then.
    if (event->kind == HEADLESS_JOYSTICK_CONNECT || event->kind == HEADLESS_JOYSTICK_DISCONNECT)
        joysticksReported = true;
    return true;
}

bool headlessAddMessage(uint32_t time, const PlatformMessage *message)
{
    HeadlessEvent event{};
    event.time = time;
    event.kind = HEADLESS_MESSAGE;
    event.message = *message;
    return headlessAddEvent(&event);
}

uint32_t headlessTime()
{
    return virtualTime;
}
void headlessSetSeedTime(int64_t seconds)
{
    seedTime = seconds;
}

void headlessSetJoystickCount(int count)
{
    // Limited to the range 0 to HEADLESS_JOYSTICKS: a count of 20 becomes 16. With 3, pads 0, 1
    // and 2 are there and the rest are not, whatever connections the script made before; readings
    // and names are kept.
    joystickCount = count < 0 ? 0 : (count > HEADLESS_JOYSTICKS ? HEADLESS_JOYSTICKS : count);
    for (int id = 0; id < HEADLESS_JOYSTICKS; id++)
        joystickThere[id] = id < joystickCount;
}

void headlessReportJoysticks(bool report)
{
    joysticksReported = report;
}

void headlessSetJoystickName(int id, const char *name)
{
    if (id >= 0 && id < HEADLESS_JOYSTICKS)
        copyText(joystickNames[id], HEADLESS_PAD_NAME, name);
}

void headlessSetKeyName(int code, const char *name)
{
    if (code >= 0 && code < KEY_CODES)
        copyText(keyNames[code], KEY_NAME_SIZE, name);
}

const uint32_t *headlessScreen()
{
    // Before the first present this is the blank screen, even with keepFrames off.
    return keepFrames || lastPresented == nullptr ? screen : lastPresented;
}

void headlessKeepFrames(bool keep)
{
    keepFrames = keep;
}
int headlessPresentCount()
{
    return presentCount;
}

void headlessCheckChanges(bool on)
{
    // Switching either way clears the findings, so read them before switching off. The next
    // checked picture counts as the first, with every pixel changed.
    checkingChanges = on;
    havePrevious = false;
    changeCheck = HeadlessChangeCheck{};
}

const HeadlessChangeCheck *headlessChangeCheck()
{
    return &changeCheck;
}

bool headlessCursorShown()
{
    return cursorShown;
}

bool headlessCursorClipped(int *left, int *top, int *right, int *bottom)
{
    // Null pointers are skipped, and without a confinement none of the four values is written.
    if (cursorClipped) {
        if (left)
            *left = clipLeft;
        if (top)
            *top = clipTop;
        if (right)
            *right = clipRight;
        if (bottom)
            *bottom = clipBottom;
    }
    return cursorClipped;
}

bool headlessWindowShown()
{
    return windowShown;
}
bool headlessTrayIconShown()
{
    return trayIconShown;
}
bool headlessScreenSaverEnabled()
{
    return screenSaverOn;
}

int headlessVoiceEventCount()
{
    return voiceLogCount;
}

const HeadlessVoiceEvent *headlessVoiceEvent(int index)
{
    // An index outside the log gives null. The pointer otherwise leads into the log itself, whose
    // entries are overwritten by the voices of a later run.
    if (index < 0 || index >= voiceLogCount)
        return nullptr;
    return &voiceLog[index];
}

bool headlessVoicePlaying(int voice)
{
    if (!validVoice(voice) || !voiceStates[voice].sounding)
        return false;
    // The 32-bit difference stays right across the clock's wrap, and the wider type keeps the
    // product below from overflowing.
    uint64_t elapsed = virtualTime - voiceStates[voice].start;
    // Both sides are multiplied out to avoid rounding. A sound of 22050 samples gives 22050000 on
    // the right: at 1999 ms the left is 22038975 and it still plays, at 2000 ms the two are equal
    // and it is over.
    return elapsed * SAMPLES_PER_SECOND < (uint64_t)voiceStates[voice].length * 1000;
}

void headlessSetFrameHook(void (*hook)())
{
    frameHook = hook;
}
void headlessSetClockHook(void (*hook)(uint32_t now))
{
    clockHook = hook;
}

void headlessSetAlarm(bool set, uint32_t time)
{
    // Only waitForMessageTimeout looks at the alarm. It is not cleared when reached, but has no
    // effect from then on until a later time is set.
    alarmSet = set;
    alarmTime = time;
}
void headlessSetExitHook(void (*hook)(int code))
{
    exitHook = hook;
}

void headlessFailDisplay(bool fail)
{
    failDisplay = fail;
}
void headlessFailWindowCreation(bool fail)
{
    failWindow = fail;
}
bool headlessWindowExists()
{
    return windowExists;
}
const char *headlessWindowTitle()
{
    return windowTitle;
}
void headlessWindowSize(int *width, int *height)
{
    *width = windowWidth;
    *height = windowHeight;
}
int headlessErrorCount()
{
    return boxCount;
}
const char *headlessErrorText()
{
    return boxText;
}
const char *headlessErrorTitle()
{
    return errorTitle;
}
int headlessTrayMenuCount()
{
    return trayMenuCount;
}
int headlessQueueLength()
{
    // Does not deliver anything first: an event that is due but not yet moved into the queue
    // counts in headlessPendingEvents instead.
    return queue.length;
}
int headlessPendingEvents()
{
    return scriptCount - scriptNext;
}
int headlessSleepCount()
{
    // Counts calls to sleepMs and those to sleepUntil that had time left to sleep; waiting for
    // messages is not included.
    return sleepCount;
}
int headlessEmptyPollCount()
{
    return emptyPollCount;
}

// A program that never calls headlessReset still starts from the fresh state.
static const bool startsFresh = (headlessReset(), true);
