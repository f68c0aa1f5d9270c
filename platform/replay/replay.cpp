// The recording layer (forwards every call and writes what the game was told)
// and the replay layer (tells the game what the file says and checks that it
// asks the same things in the same order). Programs' mains start them.
#include "platform/replay/replay.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/key_names.h"
#include "platform/paths.h"
#include "platform/replay/replay_format.h"

#ifndef ORBELS_VERSION
#define ORBELS_VERSION "unknown"
#endif

// Room for a path as long as any the system takes, and the reason after it.
static char errorText[PATH_CAPACITY + 512];
static char warningText[PATH_CAPACITY + 256];

static bool openFailed;

const char *replayError()
{
    return errorText;
}
bool replayOpenFailed()
{
    return openFailed;
}
const char *replayWarning()
{
    return warningText;
}

// ---------------------------------------------------------------- recording

static const PlatformApi *inner;
static FILE *recordFile;
static bool recordFailed;
static char recordPath[PATH_CAPACITY];
static uint32_t recordCrc;
static uint64_t recordEvents;
static uint32_t recordFrames;
static ReplayStreamState recordState;
// The previous block stays in front of the current one, so a block may copy
// from the frames just before it.
static uint8_t recordWindow[2 * REPLAY_BLOCK];
static size_t recordPrevious;
static size_t recordCurrent;
static int recordBlockFrames;
static uint8_t recordPacked[2 * REPLAY_BLOCK + 64];
static bool recording;

// Set while the layer writes the file: a crash in there leaves it as it is.
static volatile sig_atomic_t recordWriting;

// The first failed write, flush or close says so at once (a full disk is
// better known while the game runs than after it); the recording stops there
// and the process ends with RECORD_EXIT_CODE where it would have ended well.
static void noteRecordFailure()
{
    if (recordFailed)
        return;
    recordFailed = true;
    fprintf(stderr, "orbels: the recording %s could not be written (%s); it stops here\n", recordPath, strerror(errno));
}

static void writeBytes(const uint8_t *bytes, size_t length)
{
    if (!recordFile || recordFailed)
        return;
    if (fwrite(bytes, 1, length, recordFile) != length) {
        noteRecordFailure();
        return;
    }
    recordCrc = replayCrc32(recordCrc, bytes, length);
}

static void writeVarint(uint64_t value)
{
    uint8_t bytes[10];
    size_t n = 0;
    while (value >= 0x80) {
        bytes[n++] = uint8_t(value | 0x80);
        value >>= 7;
    }
    bytes[n++] = uint8_t(value);
    writeBytes(bytes, n);
}

static void flushBlock()
{
    if (recordCurrent == 0)
        return;
    sig_atomic_t wasWriting = recordWriting;
    recordWriting = 1;
    size_t end = recordPrevious + recordCurrent;
    size_t packed = replayCompress(recordWindow, recordPrevious, end, recordPacked);
    uint8_t kind = 'D';
    writeBytes(&kind, 1);
    writeVarint(recordCurrent);
    writeVarint(packed);
    writeBytes(recordPacked, packed);
    if (recordFile && !recordFailed && fflush(recordFile) != 0)
        noteRecordFailure();
    memmove(recordWindow, recordWindow + recordPrevious, recordCurrent);
    recordPrevious = recordCurrent;
    recordCurrent = 0;
    recordBlockFrames = 0;
    recordWriting = wasWriting;
}

static void record(int call, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0, int64_t e = 0,
                   const char *text = nullptr)
{
    if (!recording)
        return;
    ReplayEvent event = {call, {a, b, c, d, e, 0}, {}};
    if (text != nullptr)
        snprintf(event.text, sizeof event.text, "%s", text);
    uint8_t bytes[REPLAY_MAX_EVENT];
    size_t length = replayEncodeEvent(&event, &recordState, bytes);
    // A block holds whole events, as many as fit.
    if (recordCurrent + length > REPLAY_BLOCK)
        flushBlock();
    memcpy(recordWindow + recordPrevious + recordCurrent, bytes, length);
    recordCurrent += length;
    recordEvents++;
    if (call == RCALL_END_FRAME) {
        recordFrames++;
        if (++recordBlockFrames == REPLAY_BLOCK_FRAMES)
            flushBlock();
    }
}

bool stopRecording()
{
    if (!recording)
        return false;
    recordWriting = 1;
    flushBlock();
    uint8_t kind = 'E';
    writeBytes(&kind, 1);
    writeVarint(recordEvents);
    writeVarint(recordFrames);
    uint32_t crc = recordCrc;
    uint8_t tail[4] = {uint8_t(crc), uint8_t(crc >> 8), uint8_t(crc >> 16), uint8_t(crc >> 24)};
    writeBytes(tail, 4);
    if (fclose(recordFile) != 0)
        noteRecordFailure();
    bool good = !recordFailed;
    recordFile = nullptr;
    recording = false;
    recordWriting = 0;
    return good;
}

// A game that crashes is the game most worth replaying: the recording is
// closed on the way down (best effort, the process is lost anyway), and its
// replay runs into the same crash.
const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

static void closeRecordingOnCrash(int signal)
{
    if (recording && !recordWriting)
        stopRecording();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

namespace recorder {

bool openDisplay()
{
    bool result = inner->openDisplay();
    record(RCALL_OPEN_DISPLAY, result);
    return result;
}

bool createWindow(const char *title, int width, int height)
{
    bool result = inner->createWindow(title, width, height);
    record(RCALL_CREATE_WINDOW, width, height, result);
    return result;
}

void showWindow(bool shown)
{
    record(RCALL_SHOW_WINDOW, shown);
    inner->showWindow(shown);
}

void activateWindow()
{
    record(RCALL_ACTIVATE_WINDOW);
    inner->activateWindow();
}

void destroyWindow()
{
    record(RCALL_DESTROY_WINDOW);
    inner->destroyWindow();
}

void passToDesktop(const PlatformMessage *message)
{
    record(RCALL_PASS_TO_DESKTOP, message->type, message->code);
    inner->passToDesktop(message);
}

void showError(const char *text, const char *title)
{
    record(RCALL_SHOW_ERROR);
    inner->showError(text, title);
}

bool pollMessage(PlatformMessage *message)
{
    bool result = inner->pollMessage(message);
    if (result)
        record(RCALL_POLL_MESSAGE, message->type, replayFileCode(message->type, message->code), message->repeat,
               message->x, message->y);
    else
        record(RCALL_POLL_EMPTY);
    return result;
}

// How long the wait took goes along, so a replay in a window can wait as
// long; the game itself never sees it.
void waitForMessage()
{
    uint32_t before = inner->timeMs();
    inner->waitForMessage();
    record(RCALL_WAIT_FOR_MESSAGE, inner->timeMs() - before);
}

void postMessage(const PlatformMessage *message)
{
    record(RCALL_POST_MESSAGE, message->type, message->code);
    inner->postMessage(message);
}

bool waitForMessageTimeout(uint32_t ms)
{
    uint32_t before = inner->timeMs();
    bool result = inner->waitForMessageTimeout(ms);
    record(RCALL_WAIT_TIMEOUT, ms, result, inner->timeMs() - before);
    return result;
}

void present(const uint32_t *pixels, const PlatformChanges *changes)
{
    record(RCALL_PRESENT);
    inner->present(pixels, changes);
}

uint32_t timeMs()
{
    uint32_t result = inner->timeMs();
    record(RCALL_TIME_MS, result);
    return result;
}

void sleepMs(uint32_t ms)
{
    record(RCALL_SLEEP_MS, ms);
    inner->sleepMs(ms);
}

void sleepUntil(uint32_t ms)
{
    record(RCALL_SLEEP_UNTIL, ms);
    inner->sleepUntil(ms);
}

int64_t timeSeconds()
{
    int64_t result = inner->timeSeconds();
    record(RCALL_TIME_SECONDS, result);
    return result;
}

void showCursor(bool shown)
{
    record(RCALL_SHOW_CURSOR, shown);
    inner->showCursor(shown);
}

void confineCursor(int left, int top, int right, int bottom)
{
    record(RCALL_CONFINE_CURSOR, left, top, right, bottom);
    inner->confineCursor(left, top, right, bottom);
}

void releaseCursor()
{
    record(RCALL_RELEASE_CURSOR);
    inner->releaseCursor();
}

void cursorPosition(int *x, int *y)
{
    inner->cursorPosition(x, y);
    record(RCALL_CURSOR_POSITION, *x, *y);
}

bool screenSaverEnabled()
{
    bool result = inner->screenSaverEnabled();
    record(RCALL_SCREEN_SAVER_ENABLED, result);
    return result;
}

void setScreenSaver(bool enabled)
{
    record(RCALL_SET_SCREEN_SAVER, enabled);
    inner->setScreenSaver(enabled);
}

void showTrayIcon(const char *tip)
{
    record(RCALL_SHOW_TRAY_ICON);
    inner->showTrayIcon(tip);
}

void hideTrayIcon()
{
    record(RCALL_HIDE_TRAY_ICON);
    inner->hideTrayIcon();
}

void popUpTrayMenu(int uniconifyCommand, int exitCommand)
{
    record(RCALL_POP_UP_TRAY_MENU, uniconifyCommand, exitCommand);
    inner->popUpTrayMenu(uniconifyCommand, exitCommand);
}

int joystickDeviceCount()
{
    int result = inner->joystickDeviceCount();
    record(RCALL_JOYSTICK_DEVICE_COUNT, result);
    return result;
}

bool readJoystick(int id, PlatformJoystick *reading)
{
    bool result = inner->readJoystick(id, reading);
    if (result)
        record(RCALL_READ_JOYSTICK, id, reading->x, reading->y, reading->buttons);
    else
        record(RCALL_JOYSTICK_ABSENT, id);
    return result;
}

int openVoice()
{
    int result = inner->openVoice();
    record(RCALL_OPEN_VOICE, result);
    return result;
}

void playVoice(int voice, const uint8_t *samples, uint32_t length)
{
    record(RCALL_PLAY_VOICE, voice, length);
    inner->playVoice(voice, samples, length);
}

void resetVoice(int voice)
{
    record(RCALL_RESET_VOICE, voice);
    inner->resetVoice(voice);
}

void closeVoice(int voice)
{
    record(RCALL_CLOSE_VOICE, voice);
    inner->closeVoice(voice);
}

void endFrame()
{
    record(RCALL_END_FRAME);
    inner->endFrame();
}

void exitProcess(int code)
{
    record(RCALL_EXIT_PROCESS, code);
    if (recording && !stopRecording()) {
        fprintf(stderr, "orbels: the recording is incomplete\n");
        // The game's own failure says more than the recording's.
        if (code == 0)
            code = RECORD_EXIT_CODE;
    }
    inner->exitProcess(code);
}

// The names are kept as long as a recording holds them, so the game sees
// the same cut name when it plays and when it is replayed.
bool keyName(int code, char *buffer, int size)
{
    char name[REPLAY_MAX_TEXT] = "";
    bool result = inner->keyName != nullptr && inner->keyName(code, name, sizeof name);
    name[sizeof name - 1] = 0;
    if (!result)
        name[0] = 0;
    record(RCALL_KEY_NAME, code, result, 0, 0, 0, name);
    if (buffer != nullptr && size > 0)
        snprintf(buffer, size_t(size), "%s", name);
    return result;
}

int joystickStatus(int id, char *buffer, int size)
{
    char name[REPLAY_MAX_TEXT] = "";
    int result = inner->joystickStatus != nullptr ? inner->joystickStatus(id, name, sizeof name) : JOYSTICK_UNREPORTED;
    name[sizeof name - 1] = 0;
    record(RCALL_JOYSTICK_STATUS, id, result, 0, 0, 0, name);
    if (buffer != nullptr && size > 0)
        snprintf(buffer, size_t(size), "%s", name);
    return result;
}

// Work alongside tells the game nothing, so nothing of it is written.
void runAlongside(void (*work)(int part), int parts)
{
    inner->runAlongside(work, parts);
}

void waitAlongside()
{
    inner->waitAlongside();
}

}  // namespace recorder

static const PlatformApi recordingPlatform = {
    recorder::openDisplay,
    recorder::createWindow,
    recorder::showWindow,
    recorder::activateWindow,
    recorder::destroyWindow,
    recorder::passToDesktop,
    recorder::showError,
    recorder::pollMessage,
    recorder::waitForMessage,
    recorder::postMessage,
    recorder::present,
    recorder::timeMs,
    recorder::sleepMs,
    recorder::timeSeconds,
    recorder::showCursor,
    recorder::confineCursor,
    recorder::releaseCursor,
    recorder::cursorPosition,
    recorder::screenSaverEnabled,
    recorder::setScreenSaver,
    recorder::showTrayIcon,
    recorder::hideTrayIcon,
    recorder::popUpTrayMenu,
    recorder::joystickDeviceCount,
    recorder::readJoystick,
    recorder::openVoice,
    recorder::playVoice,
    recorder::resetVoice,
    recorder::closeVoice,
    recorder::endFrame,
    recorder::exitProcess,
    recorder::keyName,
    recorder::joystickStatus,
    recorder::waitForMessageTimeout,
    recorder::sleepUntil,
    recorder::runAlongside,
    recorder::waitAlongside,
};

const PlatformApi *startRecording(const PlatformApi *innerPlatform, const char *path)
{
    if (recording)
        stopRecording();
    errorText[0] = 0;
    // Opened without blocking and emptied only once it is known to be a plain
    // file: a FIFO or a device named by mistake is refused, not written into.
    int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    struct stat info;
    // A FIFO with no reader (ENXIO) and a folder (EISDIR) fail the open itself.
    bool special = fd < 0 && (errno == ENXIO || errno == EISDIR || errno == ENODEV);
    if (special || (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)))) {
        if (fd >= 0)
            close(fd);
        snprintf(errorText, sizeof errorText, "cannot create the recording %s: it %s", path,
                 fileProblemText(FILE_NOT_REGULAR));
        return nullptr;
    }
    // A second game recording to the same file (started twice with the same
    // command) would empty the first one's recording and then write over it
    // at its own offsets, leaving a file neither can replay. The lock goes
    // with the file's closing, or with the process. A file system without
    // locks records as before.
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        snprintf(errorText, sizeof errorText, "cannot create the recording %s: another game is recording into it",
                 path);
        return nullptr;
    }
    if (fd < 0 || ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, 0) != 0 || !(recordFile = fdopen(fd, "wb"))) {
        snprintf(errorText, sizeof errorText, "cannot create the recording %s: %s", path, strerror(errno));
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    inner = innerPlatform;
    recordFailed = false;
    snprintf(recordPath, sizeof recordPath, "%s", path);
    recordCrc = 0;
    recordEvents = 0;
    recordFrames = 0;
    recordState = ReplayStreamState{};
    recordPrevious = 0;
    recordCurrent = 0;
    recordBlockFrames = 0;
    recordWriting = 0;
    recording = true;
    for (int signal : CRASH_SIGNALS)
        std::signal(signal, closeRecordingOnCrash);

    size_t versionLength = strlen(ORBELS_VERSION);
    if (versionLength > size_t(REPLAY_MAX_GAME_VERSION))
        versionLength = REPLAY_MAX_GAME_VERSION;
    uint8_t header[11] = {};
    memcpy(header, REPLAY_MAGIC, 8);
    header[8] = uint8_t(REPLAY_FORMAT_VERSION);
    header[9] = uint8_t(REPLAY_FORMAT_VERSION >> 8);
    header[10] = uint8_t(versionLength);
    writeBytes(header, sizeof header);
    writeBytes(reinterpret_cast<const uint8_t *>(ORBELS_VERSION), versionLength);

    // The settings file as the game is about to read it.
    uint8_t settings[REPLAY_MAX_SETTINGS + 1];
    uint8_t settingsLength = 0xFF;
    char settingsPath[PATH_CAPACITY];
    bool inCurrent;
    if (settingsReadPath(settingsPath, sizeof settingsPath, &inCurrent)) {
        int settingsFd = openRegularFile(settingsPath, -1, nullptr, nullptr);
        if (settingsFd >= 0) {
            ssize_t got = read(settingsFd, settings + 1, REPLAY_MAX_SETTINGS);
            settingsLength = uint8_t(got < 0 ? 0 : got);
            close(settingsFd);
        }
    }
    settings[0] = settingsLength;
    writeBytes(settings, settingsLength == 0xFF ? 1 : 1 + size_t(settingsLength));
    return &recordingPlatform;
}

// ------------------------------------------------------------------- replay

static const PlatformApi *outputs;
static int replayOptions;
static ReplayData replayData;
static size_t replayPos;
static ReplayStreamState replayState;
static uint32_t replayCallCount;
static uint32_t replayFrames;
static uint32_t replayClock;
static bool replaying;
// Voice handles as the recording knows them, and the output backend's own.
const int REPLAY_VOICE_MAP = 64;
static int voiceMap[REPLAY_VOICE_MAP];

uint32_t replayFrameCount()
{
    return replaying ? replayFrames : recordFrames;
}
uint32_t replayClockMs()
{
    return replayClock;
}
bool replayRunning()
{
    return replaying;
}

[[noreturn]] static void stopReplay()
{
    fprintf(stderr, "orbels: %s\n", errorText);
    outputs->exitProcess(REPLAY_EXIT_CODE);
    // A backend's exit routine does not return; should one do so, end here.
    exit(REPLAY_EXIT_CODE);
}

// The next recorded event, which must be a call of the routine asked for with
// the same arguments; anything else stops the replay naming frame and call.
static ReplayEvent expect(int function, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0)
{
    ReplayEvent asked = {function, {a, b, c, d, 0, 0}, {}};
    char askedText[160];
    ReplayEvent event;
    if (replayPos >= replayData.rawSize ||
        !replayDecodeEvent(replayData.raw, replayData.rawSize, &replayPos, &replayState, &event)) {
        replayDescribeEvent(&asked, false, askedText, sizeof askedText);
        snprintf(errorText, sizeof errorText, "replay ran out in frame %u (after %u calls): the program asked for %s",
                 replayFrames + 1, replayCallCount, askedText);
        stopReplay();
    }
    replayCallCount++;
    bool same = replayCalls[event.call].function == function;
    for (int i = 0; same && i < replayCalls[function].argumentCount; i++)
        same = event.field[i] == asked.field[i];
    if (!same) {
        replayDescribeEvent(&asked, false, askedText, sizeof askedText);
        char recordedText[160];
        replayDescribeEvent(&event, false, recordedText, sizeof recordedText);
        snprintf(errorText, sizeof errorText,
                 "replay diverged in frame %u (call %u): the program asked for %s, "
                 "the recording has %s",
                 replayFrames + 1, replayCallCount, askedText, recordedText);
        stopReplay();
    }
    return event;
}

// The call of the next recorded event, left where it is; -1 at the end.
static int nextCall()
{
    size_t pos = replayPos;
    ReplayStreamState state = replayState;
    ReplayEvent event;
    if (pos >= replayData.rawSize || !replayDecodeEvent(replayData.raw, replayData.rawSize, &pos, &state, &event))
        return -1;
    return event.call;
}

namespace player {

bool openDisplay()
{
    ReplayEvent event = expect(RCALL_OPEN_DISPLAY);
    // The output backend still needs its window; its own answer is not the game's.
    outputs->openDisplay();
    return event.field[0] != 0;
}

bool createWindow(const char *title, int width, int height)
{
    ReplayEvent event = expect(RCALL_CREATE_WINDOW, width, height);
    if (event.field[2])
        outputs->createWindow(title, width, height);
    return event.field[2] != 0;
}

void showWindow(bool shown)
{
    expect(RCALL_SHOW_WINDOW, shown);
    outputs->showWindow(shown);
}

void activateWindow()
{
    expect(RCALL_ACTIVATE_WINDOW);
    outputs->activateWindow();
}

void destroyWindow()
{
    expect(RCALL_DESTROY_WINDOW);
    outputs->destroyWindow();
}

// What the desktop did with an unhandled message belongs to the recorded
// session; doing it again could only post into a queue nobody reads.
void passToDesktop(const PlatformMessage *message)
{
    expect(RCALL_PASS_TO_DESKTOP, message->type, message->code);
}

void showError(const char *text, const char *title)
{
    expect(RCALL_SHOW_ERROR);
    outputs->showError(text, title);
}

// Keeps a real window alive during the replay; closing it stops the replay.
static void pumpOutputs()
{
    if (!(replayOptions & REPLAY_PUMP_OUTPUTS))
        return;
    PlatformMessage message;
    while (outputs->pollMessage(&message)) {
        if (message.type == PMSG_CLOSE || message.type == PMSG_QUIT) {
            fprintf(stderr, "orbels: replay closed by the user in frame %u\n", replayFrames + 1);
            outputs->exitProcess(0);
            exit(0);
        }
    }
}

bool pollMessage(PlatformMessage *message)
{
    pumpOutputs();
    ReplayEvent event = expect(RCALL_POLL_MESSAGE);
    if (event.call == RCALL_POLL_EMPTY)
        return false;
    message->type = int32_t(event.field[0]);
    message->code = replayGameCode(message->type, int32_t(event.field[1]));
    message->repeat = int32_t(event.field[2]);
    message->x = int32_t(event.field[3]);
    message->y = int32_t(event.field[4]);
    return true;
}

// The recorded wait already ended; the message that ended it comes next. A
// window waits as long as the recorded one did (a pause, a story screen),
// staying responsive meanwhile.
static void waitAsRecorded(uint32_t waited)
{
    if (!(replayOptions & REPLAY_PUMP_OUTPUTS))
        return;
    const uint32_t slice = 20;
    for (uint32_t slept = 0; slept < waited; slept += slice) {
        outputs->sleepMs(waited - slept < slice ? waited - slept : slice);
        pumpOutputs();
    }
}

// Recordings made while the waiting screens (the story screens, Esc held on
// the way to the menu) pumped in a loop hold no wait, only the pumps: the
// wait then returns at once, and the program's pumps between its waits take
// the recorded ones one by one, the empty ones included.
void waitForMessage()
{
    pumpOutputs();
    if (nextCall() != RCALL_WAIT_FOR_MESSAGE)
        return;
    waitAsRecorded(uint32_t(expect(RCALL_WAIT_FOR_MESSAGE).field[0]));
}

bool waitForMessageTimeout(uint32_t ms)
{
    pumpOutputs();
    if (nextCall() != RCALL_WAIT_TIMEOUT)
        return nextCall() == RCALL_POLL_MESSAGE;
    ReplayEvent event = expect(RCALL_WAIT_TIMEOUT, ms);
    waitAsRecorded(uint32_t(event.field[2]));
    return event.field[1] != 0;
}

void postMessage(const PlatformMessage *message)
{
    expect(RCALL_POST_MESSAGE, message->type, message->code);
}

void present(const uint32_t *pixels, const PlatformChanges *changes)
{
    expect(RCALL_PRESENT);
    outputs->present(pixels, changes);
}

// In a window the replay keeps the recorded pace: each timer reading is
// handed out no earlier than it was read in the recorded session, measured
// from the first one. Waiting here rather than in the sleeps keeps the pace
// free of the drift that sleeps overrunning would add up to.
static bool paceStarted;
static uint32_t paceRecordedStart, paceRealStart;

static void followRecordedClock(uint32_t recorded)
{
    if (!(replayOptions & REPLAY_PUMP_OUTPUTS))
        return;
    uint32_t now = outputs->timeMs();
    uint32_t target = paceRealStart + (recorded - paceRecordedStart);
    // A jump of the recorded clock (the machine slept) starts the count afresh.
    const int32_t LONGEST_WAIT = 5000;
    if (!paceStarted || int32_t(target - now) > LONGEST_WAIT) {
        paceStarted = true;
        paceRecordedStart = recorded;
        paceRealStart = now;
        return;
    }
    while (int32_t(target - now) > 0) {
        uint32_t left = target - now;
        outputs->sleepMs(left < 20 ? left : 20);
        pumpOutputs();
        now = outputs->timeMs();
    }
}

uint32_t timeMs()
{
    ReplayEvent event = expect(RCALL_TIME_MS);
    replayClock = uint32_t(event.field[0]);
    followRecordedClock(replayClock);
    return replayClock;
}

// The headless backend's clock moves with the sleeps (orbels-sim takes its
// timed shots there); a window keeps its pace by the timer readings instead.
void sleepMs(uint32_t ms)
{
    expect(RCALL_SLEEP_MS, ms);
    if (!(replayOptions & REPLAY_PUMP_OUTPUTS))
        outputs->sleepMs(ms);
}

// The pacing asks for this only after a timer reading short of the deadline.
// Recordings made while the pacing slept in steps hold those steps instead:
// they are served as the program that made them took them, sleeping all but
// the last millisecond and then yielding, a timer reading after each, until
// a reading reaches the deadline.
void sleepUntil(uint32_t ms)
{
    const int next = nextCall();
    if (next == RCALL_SLEEP_MS) {
        while (replayClock < ms) {
            const uint32_t remaining = ms - replayClock;
            sleepMs(remaining > 1 ? remaining - 1 : 0);
            timeMs();
        }
        return;
    }
    expect(RCALL_SLEEP_UNTIL, ms);
    const uint32_t from = replayClock;
    // The recorded timer reads at least the deadline now.
    if (ms > replayClock)
        replayClock = ms;
    if (replayOptions & REPLAY_PUMP_OUTPUTS)
        followRecordedClock(ms);
    else if (ms > from)
        outputs->sleepMs(ms - from);
}

int64_t timeSeconds()
{
    return expect(RCALL_TIME_SECONDS).field[0];
}

void showCursor(bool shown)
{
    expect(RCALL_SHOW_CURSOR, shown);
    outputs->showCursor(shown);
}

void confineCursor(int left, int top, int right, int bottom)
{
    expect(RCALL_CONFINE_CURSOR, left, top, right, bottom);
    outputs->confineCursor(left, top, right, bottom);
}

void releaseCursor()
{
    expect(RCALL_RELEASE_CURSOR);
    outputs->releaseCursor();
}

void cursorPosition(int *x, int *y)
{
    ReplayEvent event = expect(RCALL_CURSOR_POSITION);
    *x = int(event.field[0]);
    *y = int(event.field[1]);
}

bool screenSaverEnabled()
{
    return expect(RCALL_SCREEN_SAVER_ENABLED).field[0] != 0;
}

void setScreenSaver(bool enabled)
{
    expect(RCALL_SET_SCREEN_SAVER, enabled);
    outputs->setScreenSaver(enabled);
}

void showTrayIcon(const char *tip)
{
    expect(RCALL_SHOW_TRAY_ICON);
    outputs->showTrayIcon(tip);
}

void hideTrayIcon()
{
    expect(RCALL_HIDE_TRAY_ICON);
    outputs->hideTrayIcon();
}

// The menu is input: the recorded choice comes back through the queue.
void popUpTrayMenu(int uniconifyCommand, int exitCommand)
{
    expect(RCALL_POP_UP_TRAY_MENU, uniconifyCommand, exitCommand);
}

int joystickDeviceCount()
{
    return int(expect(RCALL_JOYSTICK_DEVICE_COUNT).field[0]);
}

bool readJoystick(int id, PlatformJoystick *reading)
{
    ReplayEvent event = expect(RCALL_READ_JOYSTICK, id);
    if (event.call == RCALL_JOYSTICK_ABSENT)
        return false;
    reading->x = uint32_t(event.field[1]);
    reading->y = uint32_t(event.field[2]);
    reading->buttons = uint32_t(event.field[3]);
    return true;
}

int openVoice()
{
    int voice = int(expect(RCALL_OPEN_VOICE).field[0]);
    if (voice >= 0 && voice < REPLAY_VOICE_MAP)
        voiceMap[voice] = outputs->openVoice();
    return voice;
}

static int outputVoice(int voice)
{
    return voice >= 0 && voice < REPLAY_VOICE_MAP ? voiceMap[voice] : -1;
}

void playVoice(int voice, const uint8_t *samples, uint32_t length)
{
    expect(RCALL_PLAY_VOICE, voice, length);
    if (outputVoice(voice) >= 0)
        outputs->playVoice(outputVoice(voice), samples, length);
}

void resetVoice(int voice)
{
    expect(RCALL_RESET_VOICE, voice);
    if (outputVoice(voice) >= 0)
        outputs->resetVoice(outputVoice(voice));
}

void closeVoice(int voice)
{
    expect(RCALL_CLOSE_VOICE, voice);
    if (outputVoice(voice) >= 0) {
        outputs->closeVoice(outputVoice(voice));
        voiceMap[voice] = -1;
    }
}

void endFrame()
{
    expect(RCALL_END_FRAME);
    replayFrames++;
    outputs->endFrame();
}

void exitProcess(int code)
{
    expect(RCALL_EXIT_PROCESS, code);
    if (replayPos != replayData.rawSize) {
        snprintf(errorText, sizeof errorText,
                 "replay diverged in frame %u (call %u): the program ended with code %d, "
                 "the recording goes on",
                 replayFrames + 1, replayCallCount, code);
        stopReplay();
    }
    outputs->exitProcess(code);
}

// Before recordings held names, the game named the keys as a US keyboard
// does and said nothing about pads: an old recording gets those answers.
bool keyName(int code, char *buffer, int size)
{
    if (replayData.formatVersion < 2)
        return usKeyName(code, buffer, size);
    ReplayEvent event = expect(RCALL_KEY_NAME, code);
    if (buffer != nullptr && size > 0)
        snprintf(buffer, size_t(size), "%s", event.text);
    return event.field[1] != 0;
}

int joystickStatus(int id, char *buffer, int size)
{
    if (buffer != nullptr && size > 0)
        buffer[0] = 0;
    if (replayData.formatVersion < 2)
        return JOYSTICK_UNREPORTED;
    ReplayEvent event = expect(RCALL_JOYSTICK_STATUS, id);
    if (buffer != nullptr && size > 0)
        snprintf(buffer, size_t(size), "%s", event.text);
    return int(event.field[1]);
}

// Nothing of it is in the file: the work is done by the desktop that shows the replay.
void runAlongside(void (*work)(int part), int parts)
{
    outputs->runAlongside(work, parts);
}

void waitAlongside()
{
    outputs->waitAlongside();
}

}  // namespace player

static const PlatformApi replayPlatform = {
    player::openDisplay,
    player::createWindow,
    player::showWindow,
    player::activateWindow,
    player::destroyWindow,
    player::passToDesktop,
    player::showError,
    player::pollMessage,
    player::waitForMessage,
    player::postMessage,
    player::present,
    player::timeMs,
    player::sleepMs,
    player::timeSeconds,
    player::showCursor,
    player::confineCursor,
    player::releaseCursor,
    player::cursorPosition,
    player::screenSaverEnabled,
    player::setScreenSaver,
    player::showTrayIcon,
    player::hideTrayIcon,
    player::popUpTrayMenu,
    player::joystickDeviceCount,
    player::readJoystick,
    player::openVoice,
    player::playVoice,
    player::resetVoice,
    player::closeVoice,
    player::endFrame,
    player::exitProcess,
    player::keyName,
    player::joystickStatus,
    player::waitForMessageTimeout,
    player::sleepUntil,
    player::runAlongside,
    player::waitAlongside,
};

const PlatformApi *startReplay(const PlatformApi *outputPlatform, const char *path, int options)
{
    errorText[0] = 0;
    warningText[0] = 0;
    openFailed = false;
    replayFreeData(&replayData);
    replaying = false;
    // One read of at most the limit tells an oversized file apart; a FIFO or
    // a folder is refused at once instead of waiting or reading as empty.
    uint8_t *bytes = static_cast<uint8_t *>(malloc(REPLAY_MAX_FILE));
    if (!bytes) {
        snprintf(errorText, sizeof errorText, "out of memory reading %s", path);
        return nullptr;
    }
    size_t size = 0;
    FileProblem problem;
    if (!readRegularFile(path, bytes, REPLAY_MAX_FILE, &size, &problem)) {
        free(bytes);
        openFailed = problem != FILE_TOO_LARGE;
        if (problem == FILE_TOO_LARGE)
            snprintf(errorText, sizeof errorText, "the recording %s is refused: it is larger than %zu bytes", path,
                     REPLAY_MAX_FILE);
        else
            snprintf(errorText, sizeof errorText, "cannot open the recording %s: it %s", path,
                     fileProblemText(problem));
        return nullptr;
    }
    char reason[384];
    bool good = replayDecodeFile(bytes, size, &replayData, reason, sizeof reason);
    free(bytes);
    if (!good) {
        snprintf(errorText, sizeof errorText, "the recording %s is refused: %s", path, reason);
        return nullptr;
    }
    if (strcmp(replayData.gameVersion, ORBELS_VERSION) != 0)
        snprintf(warningText, sizeof warningText, "the recording %s was made by Orbels %s, this is %s", path,
                 replayData.gameVersion, ORBELS_VERSION);
    outputs = outputPlatform;
    replayOptions = options;
    replayPos = 0;
    replayState = ReplayStreamState{};
    replayCallCount = 0;
    replayFrames = 0;
    replayClock = 0;
    for (int &voice : voiceMap)
        voice = -1;
    player::paceStarted = false;
    replaying = true;
    return &replayPlatform;
}

// The replay's own folder gets exactly the recorded file. Whatever had that
// name is removed first and the file is made new, so a link planted there is
// never written through.
bool replayInstallSettings()
{
    if (!replaying)
        return false;
    settingsInCurrentDirectoryOnly = true;
    struct stat info;
    if (lstat(SETTINGS_FILE_NAME, &info) == 0 && (S_ISDIR(info.st_mode) || unlink(SETTINGS_FILE_NAME) != 0))
        return false;
    if (!replayData.hasSettings)
        return true;
    int fd = open(SETTINGS_FILE_NAME, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool good = write(fd, replayData.settings, replayData.settingsLength) == (ssize_t)replayData.settingsLength;
    return close(fd) == 0 && good;
}
