// The recording and replay layers against a fake backend of our own: the
// round trip of every kind of answer, the refusal of damaged files, divergence
// detection with its frame and call, and the size of long recordings.
#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/replay/replay.h"
#include "platform/headless/headless.h"
#include "platform/replay/replay_format.h"

namespace {

// ------------------------------------------------------------ fake backend
// Answers come from a small generator, so two fakes with the same seed agree
// and a recording of one has something to say in every field.
struct Fake {
    uint32_t random;
    uint32_t clock;
    int presents, sleeps, frames, voicesPlayed, shownCursor, clipped, waitsAlongside;
    uint64_t sleptMs;
    uint64_t spansNamed;  // the words of every present's changed spans, added up
    int lastExit;
};

Fake fake;
jmp_buf exitJump;

uint32_t nextRandom()
{
    fake.random = fake.random * 1103515245u + 12345u;
    return fake.random >> 16;
}

bool fRegister()
{
    return true;
}
bool fCreate(const char *, int, int)
{
    return true;
}
void fShow(bool) {}
void fNothing() {}
void fMessage(const PlatformMessage *) {}
void fBox(const char *, const char *) {}
bool fPeek(PlatformMessage *m)
{
    fake.clock += 1;
    if (nextRandom() % 4 != 0)
        return false;
    m->type = int32_t(1 + nextRandom() % (PMSG_TYPE_COUNT - 1));
    m->code = int32_t(nextRandom() % 512) - 100;
    m->repeat = int32_t(nextRandom() % 2);
    m->x = int32_t(nextRandom() % 640);
    m->y = int32_t(nextRandom() % 512);
    return true;
}
void fPresent(const uint32_t *, const PlatformChanges *changes)
{
    fake.presents++;
    for (int y = 0; changes && y < PLATFORM_HEIGHT; y++)
        fake.spansNamed += changes->spans[y][0] + changes->spans[y][1];
}
uint32_t fTime()
{
    // Sometimes a big jump, sometimes backwards across the 32-bit wrap.
    uint32_t r = nextRandom() % 16;
    fake.clock += r == 0 ? 70000 : r == 1 ? uint32_t(-5) : r;
    return fake.clock;
}
void fSleep(uint32_t ms)
{
    fake.sleeps++;
    fake.sleptMs += ms;
}
void fSleepUntil(uint32_t ms)
{
    fake.sleeps++;
    fake.sleptMs += ms - fake.clock;
}
void fRunAlongside(void (*work)(int), int parts)
{
    for (int part = 0; part < parts; part++)
        work(part);
}
void fWaitAlongside()
{
    fake.waitsAlongside++;
}
bool fWaitTimeout(uint32_t ms)
{
    fake.clock += ms;
    return nextRandom() % 2;
}
int64_t fSeconds()
{
    return 1766370000LL + 5000000000LL;
}
void fShowCursor(bool)
{
    fake.shownCursor++;
}
void fClip(int, int, int, int)
{
    fake.clipped++;
}
void fCursor(int *x, int *y)
{
    *x = int(nextRandom() % 640);
    *y = -int(nextRandom() % 10);
}
bool fSaver()
{
    return nextRandom() % 2;
}
void fSetSaver(bool) {}
void fTip(const char *) {}
void fTray(int, int) {}
int fJoyCount()
{
    return 16;
}
bool fReadJoy(int, PlatformJoystick *j)
{
    if (nextRandom() % 3 == 0)
        return false;
    j->x = nextRandom() * 2;
    j->y = 65535;
    j->buttons = 0xFFFFFFFFu;
    return true;
}
int fOpenVoice()
{
    return int(nextRandom() % 3) - 1;
}
void fPlay(int, const uint8_t *, uint32_t)
{
    fake.voicesPlayed++;
}
void fVoice(int) {}
void fEndFrame()
{
    fake.frames++;
}
void fExit(int code)
{
    fake.lastExit = code;
    longjmp(exitJump, 1);
}

// Names as desktops give them: none, a letter, or longer than a recording keeps.
const char LONG_NAME[] = "Manette \xc3\xa9tendue de la marque tr\xc3\xa8s longue, mod\xc3\xa8le 2026";
bool fKeyName(int, char *buffer, int size)
{
    uint32_t r = nextRandom() % 3;
    if (r == 0)
        return false;
    snprintf(buffer, size_t(size), "%s", r == 1 ? "z" : LONG_NAME);
    return true;
}
int fJoyStatus(int, char *buffer, int size)
{
    int status = int(nextRandom() % 3);
    snprintf(buffer, size_t(size), "%s", status == JOYSTICK_PRESENT ? LONG_NAME : "");
    return status;
}

const PlatformApi fakePlatform = {
    fRegister,  fCreate,      fShow,       fNothing,      fNothing,       fMessage,  fBox,        fPeek,
    fNothing,   fMessage,     fPresent,    fTime,         fSleep,         fSeconds,  fShowCursor, fClip,
    fNothing,   fCursor,      fSaver,      fSetSaver,     fTip,           fNothing,  fTray,       fJoyCount,
    fReadJoy,   fOpenVoice,   fPlay,       fVoice,        fVoice,         fEndFrame, fExit,       fKeyName,
    fJoyStatus, fWaitTimeout, fSleepUntil, fRunAlongside, fWaitAlongside,
};

void resetFake(uint32_t seed)
{
    memset(&fake, 0, sizeof fake);
    fake.random = seed;
    fake.lastExit = -1;
}

// ------------------------------------------------------- a program to record
// Every routine of the table, in the shape of start-up and the frame loop.
// What the program is told goes into a log, so runs can be compared.
struct Variant {
    int frames;
    int divergeFrame;  // the frame in which this run asks for something else
    int divergeKind;   // 0 sleeps another time, 1 calls another routine, 2 exits early
    int exitCode;
};

std::vector<int64_t> told;

// Programs from before the key and pad names never asked for them.
bool programAsksNames = true;
// Nor did programs from before the waits with an end and the sleeps to a deadline.
bool programWaitsAndSleeps = true;

// What the work alongside did: each part leaves a mark of its own.
int alongsideDone[3];

void workAlongside(int part)
{
    alongsideDone[part] = part * part + 1;
}

void runProgram(const PlatformApi *api, const Variant &variant)
{
    told.clear();
    told.push_back(api->timeSeconds());
    // Work alongside is no input: recordings from before it replay with it.
    std::memset(alongsideDone, 0, sizeof alongsideDone);
    api->runAlongside(workAlongside, 3);
    told.push_back(api->openDisplay());
    told.push_back(api->createWindow("Orbels", 640, 512));
    api->waitAlongside();
    told.insert(told.end(), alongsideDone, alongsideDone + 3);
    api->showWindow(true);
    api->activateWindow();
    told.push_back(api->screenSaverEnabled());
    api->setScreenSaver(false);
    int joysticks = api->joystickDeviceCount();
    told.push_back(joysticks);
    for (int i = 0; i < 3; i++)
        told.push_back(api->openVoice());
    static uint32_t pixels[PLATFORM_WIDTH * PLATFORM_HEIGHT];
    for (int frame = 1; frame <= variant.frames; frame++) {
        bool diverge = frame == variant.divergeFrame;
        PlatformMessage m;
        while (api->pollMessage(&m)) {
            told.insert(told.end(), {m.type, m.code, m.repeat, m.x, m.y});
            if (m.type == PMSG_ALT_KEY_DOWN)
                api->passToDesktop(&m);
        }
        for (int id = 0; id < 2; id++) {
            PlatformJoystick j = {1, 2, 3};
            bool ok = api->readJoystick(id, &j);
            told.insert(told.end(), {ok, j.x, j.y, j.buttons});
        }
        if (frame % 7 == 0) {
            int x = -1, y = -1;
            api->cursorPosition(&x, &y);
            told.insert(told.end(), {x, y});
            api->showCursor(frame % 2);
            api->confineCursor(0, 0, 640, 460);
            api->releaseCursor();
            api->showTrayIcon("Orbels");
            api->popUpTrayMenu(40002, 40003);
            api->hideTrayIcon();
            PlatformMessage wake = {PMSG_WAKE, 0, 0, 0, 0};
            api->postMessage(&wake);
            api->waitForMessage();
            if (programWaitsAndSleeps)
                told.push_back(api->waitForMessageTimeout(uint32_t(frame % 30)));
            if (programAsksNames) {
                char name[64];
                told.push_back(api->keyName(frame % 512, name, sizeof name));
                told.insert(told.end(), name, name + strlen(name));
                told.push_back(api->joystickStatus(frame % 4, name, sizeof name));
                told.insert(told.end(), name, name + strlen(name));
            }
        }
        if (frame % 5 == 0) {
            static const uint8_t samples[4] = {128, 0, 255, 128};
            api->playVoice(frame % 3, samples, 4);
            api->resetVoice(1);
        }
        if (diverge && variant.divergeKind == 1)
            api->present(pixels, nullptr);
        uint32_t now = api->timeMs();
        told.push_back(now);
        if (diverge && variant.divergeKind == 2)
            api->exitProcess(variant.exitCode);
        // The spans named go through to the backend as they are; some presents name none.
        static PlatformChanges changes;
        if (frame == 1)
            memset(&changes, 0, sizeof changes);
        changes.spans[frame % PLATFORM_HEIGHT][frame % 2] = (uint64_t)frame * 0x9E3779B97F4A7C15ull;
        api->present(pixels, frame % 3 ? &changes : nullptr);
        api->sleepMs(diverge && variant.divergeKind == 0 ? 999 : now % 40);
        if (frame % 3 == 0 && programWaitsAndSleeps)
            api->sleepUntil(now + uint32_t(frame % 50));
        api->endFrame();
    }
    api->closeVoice(0);
    api->destroyWindow();
    api->exitProcess(variant.exitCode);
}

// Per process: other builds may run these tests at the same time. The files
// go when the tests end.
std::vector<std::string> tempFiles;

struct RemoveTempFiles : ::testing::Environment {
    void TearDown() override
    {
        for (const std::string &path : tempFiles)
            std::remove(path.c_str());
    }
};
::testing::Environment *const removeTempFiles = ::testing::AddGlobalTestEnvironment(new RemoveTempFiles);

std::string tempPath(const char *name)
{
    std::string path = std::string(::testing::TempDir()) + "orbels_replay_" + std::to_string(getpid()) + "_" + name;
    tempFiles.push_back(path);
    return path;
}

std::vector<uint8_t> readFile(const std::string &path)
{
    std::vector<uint8_t> bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    int c;
    while ((c = fgetc(f)) != EOF)
        bytes.push_back(uint8_t(c));
    fclose(f);
    return bytes;
}

void writeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Records the program on the fake; returns what the program was told.
std::vector<int64_t> recordProgram(const std::string &path, const Variant &variant)
{
    resetFake(7);
    const PlatformApi *api = startRecording(&fakePlatform, path.c_str());
    EXPECT_NE(api, nullptr) << replayError();
    if (!api)
        return {};
    if (setjmp(exitJump) == 0)
        runProgram(api, variant);
    return told;
}

// Replays the program; returns the exit code it ended with.
int replayProgram(const std::string &path, const Variant &variant)
{
    resetFake(99);
    const PlatformApi *api = startReplay(&fakePlatform, path.c_str(), REPLAY_OUTPUTS_ONLY);
    EXPECT_NE(api, nullptr) << replayError();
    if (!api)
        return -1;
    if (setjmp(exitJump) == 0)
        runProgram(api, variant);
    return fake.lastExit;
}

// -------------------------------------------------------------------- tests

TEST(replayLayers, RoundTripTellsTheProgramTheSameThings)
{
    std::string path = tempPath("roundtrip.orr");
    Variant variant = {3000, 0, 0, 42};
    std::vector<int64_t> recorded = recordProgram(path, variant);
    ASSERT_EQ(fake.lastExit, 42);
    ASSERT_GT(recorded.size(), 3000u);
    int recordedPresents = fake.presents;
    uint64_t recordedSpans = fake.spansNamed;
    uint64_t recordedSleep = fake.sleptMs;
    EXPECT_EQ(fake.waitsAlongside, 1);

    EXPECT_EQ(replayProgram(path, variant), 42) << replayError();
    EXPECT_EQ(told, recorded);
    // The outputs still reach the backend: pictures, sleeps, frames and the work alongside.
    EXPECT_EQ(fake.waitsAlongside, 1);
    EXPECT_EQ(fake.presents, recordedPresents);
    EXPECT_NE(recordedSpans, 0u);
    EXPECT_EQ(fake.spansNamed, recordedSpans);
    EXPECT_EQ(fake.sleptMs, recordedSleep);
    EXPECT_EQ(fake.frames, 3000);
    EXPECT_EQ(replayFrameCount(), 3000u);
    EXPECT_STREQ(replayWarning(), "");
}

TEST(replayFormat, ABuiltFileIsByteForByteTheRecordedOne)
{
    // Several blocks, so block cuts and the window across blocks are covered.
    std::string path = tempPath("rebuild.orr");
    recordProgram(path, {20000, 0, 0, 0});
    std::vector<uint8_t> file = readFile(path);
    ReplayData data;
    char error[256];
    ASSERT_TRUE(replayDecodeFile(file.data(), file.size(), &data, error, sizeof error)) << error;
    EXPECT_GT(data.rawSize, 3 * REPLAY_BLOCK);
    std::vector<uint8_t> built(file.size() + 4096);
    size_t length = replayBuildFile(&data, built.data(), built.size());
    replayFreeData(&data);
    ASSERT_EQ(length, file.size());
    built.resize(length);
    EXPECT_TRUE(built == file);
    EXPECT_EQ(replayBuildFile(&data, built.data(), 10), 0u);
}

TEST(replayLayers, ReplayStopsAtTheFirstDivergenceNamingFrameAndCall)
{
    std::string path = tempPath("diverge.orr");
    recordProgram(path, {60, 0, 0, 0});
    struct Case {
        Variant variant;
        const char *expected[3];
    };
    const Case cases[] = {
        {{60, 17, 0, 0}, {"diverged in frame 17", "asked for sleepMs(999)", "has sleepMs("}},
        {{60, 5, 1, 0}, {"diverged in frame 5", "asked for present()", "has timeMs()"}},
        {{60, 30, 2, 0}, {"diverged in frame 30", "asked for exitProcess(0)", "has present()"}},
        {{60, 0, 0, 9}, {"diverged in frame 61", "exitProcess(9)", "exitProcess(0)"}},
        {{80, 0, 0, 0}, {"diverged in frame 61", "asked for pollMessage()", "closeVoice(0)"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(replayProgram(path, c.variant), REPLAY_EXIT_CODE);
        for (const char *part : c.expected)
            EXPECT_NE(strstr(replayError(), part), nullptr) << "expected \"" << part << "\" in: " << replayError();
    }
}

// A recording edited to go on past the program's exit: the exit itself is
// as recorded, but what follows it was never played.
TEST(replayLayers, AnExitBeforeTheRecordingsEndIsADivergence)
{
    std::string path = tempPath("longer.orr");
    recordProgram(path, {60, 0, 0, 0});
    std::vector<uint8_t> file = readFile(path);
    ReplayData data;
    char error[256];
    ASSERT_TRUE(replayDecodeFile(file.data(), file.size(), &data, error, sizeof error)) << error;
    uint8_t extra[REPLAY_MAX_EVENT];
    ReplayStreamState state = {};
    const ReplayEvent sleep = {RCALL_SLEEP_MS, {5}, {}};
    const size_t extraLength = replayEncodeEvent(&sleep, &state, extra);
    ASSERT_GT(extraLength, 0u);
    uint8_t *longer = (uint8_t *)realloc(data.raw, data.rawSize + extraLength);
    ASSERT_NE(longer, nullptr);
    memcpy(longer + data.rawSize, extra, extraLength);
    data.raw = longer;
    data.rawSize += extraLength;
    data.eventCount++;
    std::vector<uint8_t> built(file.size() + 4096);
    const size_t length = replayBuildFile(&data, built.data(), built.size());
    replayFreeData(&data);
    ASSERT_GT(length, 0u);
    built.resize(length);
    writeFile(path, built);
    EXPECT_EQ(replayProgram(path, {60, 0, 0, 0}), REPLAY_EXIT_CODE);
    EXPECT_NE(strstr(replayError(), "ended with code 0, the recording goes on"), nullptr) << replayError();
}

TEST(replayLayers, ReplayThatRunsOutStopsWithItsFrame)
{
    // A recording stopped by hand has no exit: the program asks past its end.
    std::string path = tempPath("short.orr");
    resetFake(3);
    const PlatformApi *api = startRecording(&fakePlatform, path.c_str());
    ASSERT_NE(api, nullptr);
    api->timeSeconds();
    api->openDisplay();
    ASSERT_TRUE(stopRecording());
    EXPECT_EQ(replayProgram(path, {10, 0, 0, 0}), REPLAY_EXIT_CODE);
    EXPECT_NE(strstr(replayError(), "ran out in frame 1"), nullptr) << replayError();
    EXPECT_NE(strstr(replayError(), "createWindow(640, 512)"), nullptr) << replayError();
}

TEST(replayLayersDeathTest, ACrashClosesTheRecording)
{
    std::string path = tempPath("crash.orr");
    EXPECT_DEATH(
        {
            resetFake(11);
            const PlatformApi *api = startRecording(&fakePlatform, path.c_str());
            for (int frame = 0; frame < 600 && api; frame++) {
                api->timeMs();
                api->endFrame();
            }
            abort();
        },
        "");
    // Complete, with every frame the program had ended when it died.
    std::vector<uint8_t> file = readFile(path);
    ReplayData data;
    char error[256];
    ASSERT_TRUE(replayDecodeFile(file.data(), file.size(), &data, error, sizeof error)) << error;
    EXPECT_EQ(data.frameCount, 600u);
    replayFreeData(&data);
}

// The game started twice with the same --record: the second one must neither
// empty the first one's recording nor write into it, or neither replays.
TEST(replayLayers, ASecondRecorderOfTheSameFileIsRefusedAndSpoilsNothing)
{
    std::string path = tempPath("twice.orr");
    int ready[2], finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    const uint32_t FRAMES = REPLAY_BLOCK_FRAMES + 50;
    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        resetFake(3);
        const PlatformApi *api = startRecording(&fakePlatform, path.c_str());
        // Past a block, so that part of the recording is in the file already.
        for (uint32_t frame = 0; frame < FRAMES && api; frame++) {
            api->timeMs();
            api->endFrame();
        }
        char byte = api ? 1 : 0;
        if (write(ready[1], &byte, 1) != 1 || read(finish[0], &byte, 1) != 1)
            _exit(2);
        _exit(stopRecording() ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1) << "the first recording started";
    const std::vector<uint8_t> before = readFile(path);
    EXPECT_FALSE(before.empty());
    resetFake(4);
    EXPECT_EQ(startRecording(&fakePlatform, path.c_str()), nullptr);
    EXPECT_NE(strstr(replayError(), "another game is recording into it"), nullptr) << replayError();
    EXPECT_EQ(readFile(path), before) << "the first game's recording was touched";
    ASSERT_EQ(write(finish[1], &byte, 1), 1);
    int status = -1;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int fd : {ready[0], ready[1], finish[0], finish[1]})
        close(fd);
    std::vector<uint8_t> file = readFile(path);
    ReplayData data;
    char error[256];
    ASSERT_TRUE(replayDecodeFile(file.data(), file.size(), &data, error, sizeof error)) << error;
    EXPECT_EQ(data.frameCount, FRAMES);
    replayFreeData(&data);
    // Once the first game is done with it, the file may be recorded again.
    EXPECT_NE(startRecording(&fakePlatform, path.c_str()), nullptr) << replayError();
    EXPECT_TRUE(stopRecording());
    unlink(path.c_str());
}

// A small but complete recording for the file-level cases.
// A file size limit stands in for a full disk: past it every write to a file
// fails (EFBIG) instead of ending the process.
struct FileSizeLimit {
    rlimit saved;
    void (*savedHandler)(int);
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        savedHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {bytes, saved.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, savedHandler);
    }
};

// What goes to stderr meanwhile, through a pipe, which the limit leaves alone.
struct StderrPipe {
    int ends[2];
    int savedStderr;
    StderrPipe()
    {
        fflush(stderr);
        EXPECT_EQ(pipe(ends), 0);
        savedStderr = dup(2);
        dup2(ends[1], 2);
        close(ends[1]);
    }
    std::string text()
    {
        fflush(stderr);
        dup2(savedStderr, 2);
        close(savedStderr);
        std::string said;
        char buffer[1024];
        ssize_t n;
        while ((n = read(ends[0], buffer, sizeof buffer)) > 0)
            said.append(buffer, size_t(n));
        close(ends[0]);
        return said;
    }
};

size_t countOf(const std::string &text, const char *part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        count++;
    return count;
}

// A disk that fills up at the first byte, inside a block, or at the last byte
// (which only the close writes): the first failure is said once, at once, and
// a game that ended well ends with RECORD_EXIT_CODE; one that ended with a
// code of its own keeps it. A recording that just fits is the same file.
TEST(replayLayers, ARecordingThatCannotBeWrittenChangesAGoodExitCode)
{
    std::string path = tempPath("full.orr");
    struct Case {
        int programExit;
        double share;  // of the file there is room for
        size_t less;   // bytes fewer than that
        int expectedExit;
    };
    const Case cases[] = {
        {0, 1.0, 0, 0},
        {42, 1.0, 0, 42},
        {0, 1.0, 1, RECORD_EXIT_CODE},
        {0, 0.5, 0, RECORD_EXIT_CODE},
        {0, 0.0, 0, RECORD_EXIT_CODE},
        {42, 0.0, 0, 42},
    };
    for (const Case &c : cases) {
        recordProgram(path, {3000, 0, 0, c.programExit});
        ASSERT_EQ(fake.lastExit, c.programExit);
        const std::vector<uint8_t> whole = readFile(path);
        ASSERT_GT(whole.size(), 3u * BUFSIZ) << "several flushes on the way";
        size_t room = size_t(double(whole.size()) * c.share) - c.less;
        SCOPED_TRACE("room for " + std::to_string(room) + " of " + std::to_string(whole.size()) +
                     " bytes, the program exits with " + std::to_string(c.programExit));
        std::string said;
        {
            StderrPipe capture;
            FileSizeLimit limit(room);
            recordProgram(path, {3000, 0, 0, c.programExit});
            said = capture.text();
        }
        EXPECT_EQ(fake.lastExit, c.expectedExit);
        std::vector<uint8_t> file = readFile(path);
        if (room == whole.size()) {
            EXPECT_TRUE(file == whole) << "the file differs from the one recorded without a limit";
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_EQ(file.size(), room);
        EXPECT_EQ(countOf(said, "could not be written"), 1u) << said;
        EXPECT_EQ(countOf(said, path.c_str()), 1u) << said;
        EXPECT_NE(said.find("the recording is incomplete"), std::string::npos) << said;
    }
}

std::vector<uint8_t> smallRecording()
{
    std::string path = tempPath("small.orr");
    recordProgram(path, {12, 0, 0, 0});
    return readFile(path);
}

TEST(replayFormat, EveryTruncationAndEveryFlippedByteIsRefused)
{
    std::vector<uint8_t> file = smallRecording();
    ASSERT_GT(file.size(), 40u);
    ReplayData data;
    char error[256];
    ASSERT_TRUE(replayDecodeFile(file.data(), file.size(), &data, error, sizeof error)) << error;
    EXPECT_EQ(data.frameCount, 12u);
    replayFreeData(&data);
    for (size_t length = 0; length < file.size(); length++) {
        error[0] = 0;
        EXPECT_FALSE(replayDecodeFile(file.data(), length, &data, error, sizeof error))
            << "accepted a file cut to " << length << " bytes";
        EXPECT_NE(error[0], 0);
        EXPECT_EQ(data.raw, nullptr);
    }
    for (size_t at = 0; at < file.size(); at++) {
        for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            std::vector<uint8_t> bad = file;
            bad[at] ^= flip;
            error[0] = 0;
            EXPECT_FALSE(replayDecodeFile(bad.data(), bad.size(), &data, error, sizeof error))
                << "accepted a flip of byte " << at;
            EXPECT_NE(error[0], 0);
        }
    }
    std::vector<uint8_t> longer = file;
    longer.push_back(0);
    EXPECT_FALSE(replayDecodeFile(longer.data(), longer.size(), &data, error, sizeof error));
}

TEST(replayFormat, BadFilesAreRefusedByTheReplayLayerWithAClearReason)
{
    std::vector<uint8_t> file = smallRecording();
    std::vector<uint8_t> wrongMagic = file;
    wrongMagic[0] = 'X';
    std::vector<uint8_t> wrongVersion = file;
    wrongVersion[8] = 3;
    std::vector<uint8_t> truncated(file.begin(), file.end() - 3);
    std::vector<uint8_t> damaged = file;
    damaged[file.size() / 2] ^= 0x10;
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        const char *reason;
    };
    const Case cases[] = {
        {"magic", wrongMagic, "not an Orbels recording"},
        {"version", wrongVersion, "format version 3; this build reads versions 1 to 2"},
        {"truncated", truncated, "truncated"},
        {"damaged", damaged, "damaged"},
        {"empty", {}, "not an Orbels recording"},
    };
    // Also deep in folders: a long path must leave room for the reason after it.
    std::vector<std::string> folders = {tempPath("deep")};
    ASSERT_EQ(mkdir(folders.back().c_str(), 0700), 0) << folders.back();
    for (int level = 0; level < 8; level++) {
        folders.push_back(folders.back() + "/" + std::string(200, 'd'));
        ASSERT_EQ(mkdir(folders.back().c_str(), 0700), 0) << folders.back();
    }
    const std::string folder = folders.back();
    for (const std::string &where : {std::string(::testing::TempDir()), folder + "/"}) {
        for (const Case &c : cases) {
            std::string path = where + "orbels_replay_" + std::to_string(getpid()) + "_" + c.name;
            writeFile(path, c.bytes);
            EXPECT_EQ(startReplay(&fakePlatform, path.c_str(), 0), nullptr) << c.name;
            EXPECT_NE(strstr(replayError(), c.reason), nullptr) << c.name << ": " << replayError();
            EXPECT_NE(strstr(replayError(), path.c_str()), nullptr) << replayError();
            unlink(path.c_str());
        }
        std::string missing = where + "missing/recording.orr";
        EXPECT_EQ(startReplay(&fakePlatform, missing.c_str(), 0), nullptr);
        EXPECT_NE(strstr(replayError(), "cannot open"), nullptr);
        EXPECT_NE(strstr(replayError(), "it does not exist"), nullptr) << replayError();
        EXPECT_EQ(startRecording(&fakePlatform, missing.c_str()), nullptr);
        EXPECT_NE(strstr(replayError(), ": No such file or directory"), nullptr) << replayError();
    }
    for (size_t k = folders.size(); k-- > 0;)
        rmdir(folders[k].c_str());
}

// The game version in the header is printable ASCII: a byte on either side
// of it is refused as no text, before the checksum is looked at.
TEST(replayFormat, AGameVersionOutsidePrintableAsciiIsRefused)
{
    const std::vector<uint8_t> file = smallRecording();
    ASSERT_GT(file.size(), 12u);
    ASSERT_GT(file[10], 0) << "the recording names its game version";
    for (uint8_t byte : {uint8_t(0x1F), uint8_t(0x7F), uint8_t(0x80)}) {
        std::vector<uint8_t> bad = file;
        bad[11] = byte;
        ReplayData data;
        char error[200] = "";
        EXPECT_FALSE(replayDecodeFile(bad.data(), bad.size(), &data, error, sizeof error)) << int(byte);
        EXPECT_NE(strstr(error, "the game version is not text"), nullptr) << int(byte) << ": " << error;
    }
}

// Hand-made streams of the compressor's tokens: literals (a count less one
// below 0x80, then the bytes) and copies (0x80 and the length past three,
// then how far back). A copy must start at a byte already written: one from
// zero bytes back would read the byte it is about to write.
TEST(replayFormat, ACopyFromNowhereIsRefused)
{
    const struct {
        const char *what;
        std::vector<uint8_t> stream;
        const char *unpacked;  // null when refused
    } cases[] = {
        {"literals", {0x01, 'a', 'b'}, "ab"},
        {"a copy overlapping what it makes", {0x01, 'a', 'b', 0x81, 0x02}, "ababab"},
        {"a copy from zero bytes back", {0x01, 'a', 'b', 0x81, 0x00}, nullptr},
        {"a copy from before the start", {0x01, 'a', 'b', 0x81, 0x03}, nullptr},
        {"a copy with no distance", {0x01, 'a', 'b', 0x81}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t length = c.unpacked ? strlen(c.unpacked) : 6;
        uint8_t out[8];
        memset(out, '?', sizeof out);
        const bool unpacked = replayDecompress(c.stream.data(), c.stream.size(), out, 0, length);
        EXPECT_EQ(unpacked, c.unpacked != nullptr);
        if (unpacked && c.unpacked) {
            EXPECT_EQ(std::string((const char *)out, length), c.unpacked);
        }
    }
}

TEST(replayFormat, EventsAndCompressionRoundTrip)
{
    // Every call with extreme field values, through packing and the compressor.
    std::vector<ReplayEvent> events;
    const int64_t extremes[] = {0, 1, -1, 63, 64, 2147483647LL, -2147483647LL - 1, 4294967295LL};
    for (int call = 0; call < RCALL_COUNT; call++) {
        for (int64_t value : extremes) {
            ReplayEvent e = {call, {}, {}};
            for (int i = 0; i < replayCalls[call].fieldCount; i++)
                e.field[i] = value;
            if (call == RCALL_TIME_MS || call == RCALL_SLEEP_UNTIL)
                e.field[0] = uint32_t(value);
            if (call == RCALL_TIME_SECONDS)
                e.field[0] = value * 1000000007LL;
            events.push_back(e);
        }
    }
    // The mouse's messages store their position as a difference to the last one.
    const int64_t positions[] = {0, 639, -2147483647LL - 1, 2147483647LL, 5, -2147483647LL - 1};
    for (int type : {PMSG_MOUSE_MOVE, PMSG_LBUTTON_DOWN, PMSG_LBUTTON_UP}) {
        for (int64_t x : positions) {
            events.push_back({RCALL_POLL_MESSAGE, {type, 1, 0, x, -1 - x, 0}, {}});
            events.push_back({RCALL_POLL_MESSAGE, {PMSG_KEY_DOWN, 30, 1, 0, 0, 0}, {}});
        }
    }
    std::vector<uint8_t> raw(events.size() * REPLAY_MAX_EVENT);
    ReplayStreamState state = {};
    size_t n = 0;
    for (const ReplayEvent &e : events) {
        size_t length = replayEncodeEvent(&e, &state, raw.data() + n);
        ASSERT_GT(length, 0u);
        ASSERT_LE(length, REPLAY_MAX_EVENT);
        n += length;
    }
    std::vector<uint8_t> packed(replayCompressBound(n));
    size_t packedLength = replayCompress(raw.data(), 0, n, packed.data());
    std::vector<uint8_t> unpacked(n);
    ASSERT_TRUE(replayDecompress(packed.data(), packedLength, unpacked.data(), 0, n));
    ASSERT_EQ(memcmp(unpacked.data(), raw.data(), n), 0);
    EXPECT_FALSE(replayDecompress(packed.data(), packedLength, unpacked.data(), 0, n - 1));
    state = {};
    size_t pos = 0;
    for (const ReplayEvent &e : events) {
        ReplayEvent back;
        ASSERT_TRUE(replayDecodeEvent(unpacked.data(), n, &pos, &state, &back));
        EXPECT_EQ(back.call, e.call);
        for (int i = 0; i < replayCalls[e.call].fieldCount; i++)
            EXPECT_EQ(back.field[i], e.field[i]) << replayCalls[e.call].name;
    }
    EXPECT_EQ(pos, n);
}

// Bytes that hardly repeat make the compressor's output longer than its
// input: copies of three bytes from far back cost four. Its bound must hold
// for them, and a file built of such events must read back as they were.
TEST(replayFormat, IncompressibleEventsStayInTheCompressorsBound)
{
    struct Case {
        const char *name;
        int lowest;  // the bytes are lowest .. lowest + range - 1
        int range;
        size_t before;  // bytes of window in front of the block
    };
    const Case cases[] = {
        {"one-byte timer readings and sleeps after a block", 64, 128, REPLAY_BLOCK},
        {"one-byte timer readings and sleeps alone", 64, 128, 0},
        {"any bytes after a block", 0, 256, REPLAY_BLOCK},
        {"few distinct bytes after a block", 64, 32, REPLAY_BLOCK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> window(c.before + REPLAY_BLOCK);
        uint32_t random = 12345;
        for (uint8_t &byte : window) {
            random = random * 1103515245u + 12345u;
            byte = uint8_t(c.lowest + (random >> 16) % uint32_t(c.range));
        }
        std::vector<uint8_t> packed(4 * REPLAY_BLOCK);
        size_t packedLength = replayCompress(window.data(), c.before, window.size(), packed.data());
        EXPECT_LE(packedLength, replayCompressBound(REPLAY_BLOCK));
        std::vector<uint8_t> unpacked(window.begin(), window.begin() + c.before);
        unpacked.resize(window.size());
        ASSERT_TRUE(replayDecompress(packed.data(), packedLength, unpacked.data(), c.before, window.size()));
        EXPECT_TRUE(unpacked == window);

        if (c.lowest < 64 || c.lowest + c.range > 192)
            continue;
        ReplayData data = {};
        data.raw = window.data();
        data.rawSize = window.size();
        data.formatVersion = REPLAY_FORMAT_VERSION;
        std::vector<uint8_t> file(2 * window.size() + 4096);
        size_t length = replayBuildFile(&data, file.data(), file.size());
        ASSERT_GT(length, 0u);
        ReplayData back;
        char error[256];
        ASSERT_TRUE(replayDecodeFile(file.data(), length, &back, error, sizeof error)) << error;
        EXPECT_EQ(back.rawSize, window.size());
        EXPECT_TRUE(back.rawSize == window.size() && memcmp(back.raw, window.data(), back.rawSize) == 0);
        replayFreeData(&back);
    }
}

// ---------------------------------------------------------------- sizes
// The frame loop's calls on a desktop: a poll or two, the picture, then the
// pacing loop of sleeps and timer readings, with a real clock's jitter.
struct DesktopClock {
    uint32_t now;
    uint32_t random;
    uint32_t next(uint32_t range)
    {
        random = random * 1103515245u + 12345u;
        return (random >> 16) % range;
    }
};

DesktopClock desk;
int deskMessagesPending;
bool deskMouse;  // a mouse player: the mouse moves a little every frame
int deskMouseX, deskMouseY;

bool dPeek(PlatformMessage *m)
{
    if (deskMessagesPending == 0)
        return false;
    deskMessagesPending--;
    memset(m, 0, sizeof *m);
    if (deskMouse && deskMessagesPending == 0) {
        deskMouseX = (deskMouseX + int(desk.next(21)) - 10 + 640) % 640;
        deskMouseY = (deskMouseY + int(desk.next(21)) - 10 + 512) % 512;
        m->type = PMSG_MOUSE_MOVE;
        m->x = deskMouseX;
        m->y = deskMouseY;
    } else if (desk.next(3) == 0) {
        m->type = PMSG_MOUSE_MOVE;
        m->x = int32_t(desk.next(640));
        m->y = int32_t(desk.next(512));
    } else {
        m->type = desk.next(2) ? PMSG_KEY_DOWN : PMSG_KEY_UP;
        m->code = int32_t(0x48 + 256 * desk.next(2));
    }
    return true;
}
uint32_t dTime()
{
    return desk.now;
}
void dSleep(uint32_t ms)
{
    desk.now += ms + desk.next(ms ? 3 : 2);
}
// A wake-up lands on the deadline's millisecond or just after it.
void dSleepUntil(uint32_t ms)
{
    desk.now = ms + desk.next(2);
}

size_t recordDesktopSession(const char *name, int frames, bool jitter, bool mouse)
{
    deskMouse = mouse;
    deskMouseX = 320;
    deskMouseY = 230;
    PlatformApi deskPlatform = fakePlatform;
    deskPlatform.pollMessage = dPeek;
    deskPlatform.timeMs = dTime;
    deskPlatform.sleepMs = dSleep;
    deskPlatform.sleepUntil = dSleepUntil;
    if (!jitter)
        deskPlatform.sleepUntil = [](uint32_t ms) { desk.now = ms; };
    desk = {1000, 5};
    std::string path = tempPath(name);
    const PlatformApi *api = startRecording(&deskPlatform, path.c_str());
    EXPECT_NE(api, nullptr);
    uint32_t deadline = 0;
    for (int frame = 0; frame < frames; frame++) {
        // A few keys and mouse moves a second, as a player makes them.
        if (desk.next(4) == 0)
            deskMessagesPending = 1 + int(desk.next(2));
        if (mouse)
            deskMessagesPending++;
        PlatformMessage m;
        while (api->pollMessage(&m)) {}
        desk.now += jitter ? 2 + desk.next(6) : 3;
        api->present(nullptr, nullptr);
        deadline += 40;
        if (api->timeMs() > deadline)
            deadline = api->timeMs();
        if (api->timeMs() < deadline)
            api->sleepUntil(deadline);
        api->endFrame();
    }
    EXPECT_TRUE(stopRecording());
    size_t size = readFile(path).size();
    std::remove(path.c_str());
    return size;
}

// A field's number takes ten bytes at most, the tenth only for the top bit:
// bits past the sixty-fourth would be dropped, and a hostile recording could
// pass a number as another.
TEST(replayFormat, AFieldCarryingBitsPastSixtyFourIsRefused)
{
    const struct {
        const char *what;
        std::vector<uint8_t> number;
        bool accepted;
    } cases[] = {
        {"zero in one byte", {0x00}, true},
        {"zero spread over ten bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, true},
        {"a tenth byte past the top bit", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x02}, false},
        {"an eleventh byte", {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> raw = {uint8_t(RCALL_SLEEP_MS)};
        raw.insert(raw.end(), c.number.begin(), c.number.end());
        ReplayStreamState state = {};
        ReplayEvent event;
        size_t pos = 0;
        EXPECT_EQ(replayDecodeEvent(raw.data(), raw.size(), &pos, &state, &event), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(event.call, RCALL_SLEEP_MS);
            EXPECT_EQ(event.field[0], 0);
            EXPECT_EQ(pos, raw.size());
        } else {
            EXPECT_EQ(pos, 0u);
        }
    }
}

TEST(replaySize, AnHourOnTheDesktopStaysUnderOneMegabyte)
{
    size_t size = recordDesktopSession("hour.orr", 25 * 3600, true, false);
    printf("an hour of 25 frames a second with timer jitter: %zu bytes\n", size);
    EXPECT_LT(size, 1000000u);
    size = recordDesktopSession("mouse.orr", 25 * 3600, true, true);
    printf("the same with the mouse moving every frame: %zu bytes\n", size);
    EXPECT_LT(size, 1000000u);
}

TEST(replaySize, TenScriptedMinutesStayUnder200Kilobytes)
{
    size_t size = recordDesktopSession("ten.orr", 25 * 600, false, false);
    printf("ten minutes on a virtual clock: %zu bytes\n", size);
    EXPECT_LT(size, 200000u);
}

}  // namespace

// ------------------------------------------- recordings of the polling loops
// The game used to wait for the player by pumping in a loop and to pace by
// sleeping in steps; it now blocks on the queue and sleeps once. Recordings
// made the old way must still replay to the same game.
namespace {

struct Waiter {
    bool waits;  // the new way: block instead of pumping in a loop
    int joysticks;
    std::vector<int64_t> log;
    uint32_t deadline;
};

Waiter waiter;
jmp_buf waiterExit;

void waiterExitHook(int code)
{
    longjmp(waiterExit, code + 1);
}

// Drains the queue and reads the joysticks; true on a key press or a held button.
bool waiterPump(const PlatformApi *api)
{
    bool input = false;
    PlatformMessage m;
    while (api->pollMessage(&m)) {
        waiter.log.insert(waiter.log.end(), {m.type, m.code});
        input = input || m.type == PMSG_KEY_DOWN;
    }
    for (int id = 0; id < waiter.joysticks; id++) {
        PlatformJoystick j = {0, 0, 0};
        if (api->readJoystick(id, &j) && j.buttons != 0)
            input = true;
    }
    return input;
}

void waiterPace(const PlatformApi *api)
{
    waiter.deadline += 40;
    if (api->timeMs() > waiter.deadline)
        waiter.deadline = api->timeMs();
    if (waiter.waits) {
        if (api->timeMs() < waiter.deadline)
            api->sleepUntil(waiter.deadline);
        return;
    }
    for (;;) {
        uint32_t now = api->timeMs();
        if (now >= waiter.deadline)
            break;
        uint32_t remaining = waiter.deadline - now;
        api->sleepMs(remaining > 1 ? remaining - 1 : 0);
    }
}

// Frames with a screen every tenth frame that waits for a key or a button.
void waiterProgram(const PlatformApi *api)
{
    waiter.deadline = 0;
    for (int frame = 1; frame <= 60; frame++) {
        waiterPump(api);
        if (frame % 10 == 0) {
            while (!waiterPump(api)) {
                if (!waiter.waits)
                    continue;
                if (waiter.joysticks > 0)
                    api->waitForMessageTimeout(10);
                else
                    api->waitForMessage();
            }
            waiter.log.push_back(-frame);
        }
        waiterPace(api);
        waiter.log.push_back(api->timeMs());
        api->endFrame();
    }
    api->exitProcess(0);
}

// Runs the program on the headless backend with a key press (or, with
// joysticks, a button press) every 700 ms and mouse moves between them.
int runWaiter(const PlatformApi *api)
{
    int code = setjmp(waiterExit);
    if (code == 0)
        waiterProgram(api);
    return code - 1;
}

void scriptWaiter(int joysticks, bool buttons)
{
    headlessReset();
    headlessSetJoystickCount(joysticks);
    headlessSetExitHook(waiterExitHook);
    for (uint32_t t = 350; t < 60000; t += 700) {
        PlatformMessage move = {PMSG_MOUSE_MOVE, 0, 0, int32_t(t % 640), 5};
        headlessAddMessage(t - 200, &move);
        if (buttons) {
            HeadlessEvent press = {};
            press.time = t;
            press.kind = HEADLESS_JOYSTICK;
            press.joystick = joysticks - 1;
            press.reading = {0x8000, 0x8000, 4};
            headlessAddEvent(&press);
            HeadlessEvent release = press;
            release.time = t + 30;
            release.reading.buttons = 0;
            headlessAddEvent(&release);
        } else {
            PlatformMessage down = {PMSG_KEY_DOWN, 30, 0, 0, 0};
            PlatformMessage up = {PMSG_KEY_UP, 30, 0, 0, 0};
            headlessAddMessage(t, &down);
            headlessAddMessage(t + 30, &up);
        }
    }
}

}  // namespace

TEST(replayLayers, RecordingsOfPollingLoopsReplayToAProgramThatBlocks)
{
    struct Case {
        const char *name;
        int joysticks;
        bool buttons;
        int fewerPolls;  // at least this many times fewer empty polls
    };
    // A connected joystick is looked at every 10 ms instead of every 1 ms.
    const Case cases[] = {
        {"keys, no joystick", 0, false, 20},
        {"keys, two joysticks", 2, false, 5},
        {"a joystick button", 2, true, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string oldWay = tempPath("polled.orr"), newWay = tempPath("blocked.orr");
        // Made the old way, and the new way, on the same script.
        scriptWaiter(c.joysticks, c.buttons);
        waiter = {false, c.joysticks, {}, 0};
        ASSERT_EQ(runWaiter(startRecording(&headlessPlatform, oldWay.c_str())), 0);
        std::vector<int64_t> polled = waiter.log;
        uint32_t polledClock = headlessTime();
        int polledEmpty = headlessEmptyPollCount();
        scriptWaiter(c.joysticks, c.buttons);
        waiter = {true, c.joysticks, {}, 0};
        ASSERT_EQ(runWaiter(startRecording(&headlessPlatform, newWay.c_str())), 0);
        EXPECT_EQ(waiter.log, polled) << "blocking changed what the program was told";
        EXPECT_EQ(headlessTime(), polledClock) << "the virtual clock moved otherwise";
        EXPECT_LT(headlessEmptyPollCount() * c.fewerPolls, polledEmpty) << "the new way still spins";
        // Either recording replays to the program that blocks.
        for (const std::string &path : {oldWay, newWay}) {
            SCOPED_TRACE(path);
            scriptWaiter(c.joysticks, c.buttons);
            waiter = {true, c.joysticks, {}, 0};
            EXPECT_EQ(runWaiter(startReplay(&headlessPlatform, path.c_str(), REPLAY_OUTPUTS_ONLY)), 0) << replayError();
            EXPECT_EQ(waiter.log, polled);
        }
    }
}

TEST(replayFormat, NamesTravelCutToWhatARecordingHolds)
{
    ReplayEvent event = {RCALL_JOYSTICK_STATUS, {3, JOYSTICK_PRESENT}, {}};
    memcpy(event.text, LONG_NAME, sizeof event.text - 1);
    uint8_t bytes[REPLAY_MAX_EVENT];
    ReplayStreamState state = {};
    size_t length = replayEncodeEvent(&event, &state, bytes);
    ASSERT_GT(length, 0u);
    ASSERT_LE(length, REPLAY_MAX_EVENT);
    ReplayEvent back;
    size_t pos = 0;
    state = {};
    ASSERT_TRUE(replayDecodeEvent(bytes, length, &pos, &state, &back));
    EXPECT_EQ(pos, length);
    EXPECT_EQ(back.field[0], 3);
    EXPECT_EQ(back.field[1], JOYSTICK_PRESENT);
    EXPECT_EQ(std::string(back.text), std::string(LONG_NAME).substr(0, REPLAY_MAX_TEXT - 1));

    // A name that says it is longer than the event, or holds a zero, is refused.
    std::vector<uint8_t> longer(bytes, bytes + length);
    longer[3] = uint8_t(REPLAY_MAX_TEXT);
    pos = 0;
    EXPECT_FALSE(replayDecodeEvent(longer.data(), longer.size(), &pos, &state, &back));
    std::vector<uint8_t> zero(bytes, bytes + length);
    zero[5] = 0;
    pos = 0;
    EXPECT_FALSE(replayDecodeEvent(zero.data(), zero.size(), &pos, &state, &back));
}

TEST(replayLayers, AVersionOneRecordingReplaysWithTheNamesOfItsTime)
{
    // Recorded by a program that never asked for names, stored as version 1.
    std::string recorded = tempPath("old.orr");
    Variant variant = {400, 0, 0, 5};
    programWaitsAndSleeps = false;
    programAsksNames = false;
    recordProgram(recorded, variant);
    programAsksNames = true;
    std::vector<uint8_t> file = readFile(recorded);
    ReplayData data;
    char error[256];
    ASSERT_TRUE(replayDecodeFile(file.data(), file.size(), &data, error, sizeof error)) << error;
    EXPECT_EQ(data.formatVersion, REPLAY_FORMAT_VERSION);
    data.formatVersion = 1;
    std::vector<uint8_t> built(file.size() + 4096);
    size_t length = replayBuildFile(&data, built.data(), built.size());
    replayFreeData(&data);
    ASSERT_GT(length, 0u);
    built.resize(length);
    EXPECT_EQ(built[8], 1);
    std::string old = tempPath("old-v1.orr");
    writeFile(old, built);

    // Today's program asks; the old recording answers as a US keyboard and
    // a backend that told nothing of pads, and still plays to its end.
    resetFake(99);
    const PlatformApi *api = startReplay(&fakePlatform, old.c_str(), REPLAY_OUTPUTS_ONLY);
    ASSERT_NE(api, nullptr) << replayError();
    char name[32] = "?";
    EXPECT_TRUE(api->keyName(17, name, sizeof name));
    EXPECT_STREQ(name, "W");
    EXPECT_EQ(api->joystickStatus(0, name, sizeof name), JOYSTICK_UNREPORTED);
    EXPECT_STREQ(name, "");
    if (setjmp(exitJump) == 0)
        runProgram(api, variant);
    EXPECT_EQ(fake.lastExit, 5) << replayError();

    // A version 1 file cannot hold the names' events: none is written.
    std::string withNames = tempPath("names.orr");
    recordProgram(withNames, variant);
    file = readFile(withNames);
    ASSERT_TRUE(replayDecodeFile(file.data(), file.size(), &data, error, sizeof error)) << error;
    data.formatVersion = 1;
    built.assign(file.size() + 4096, 0);
    EXPECT_EQ(replayBuildFile(&data, built.data(), built.size()), 0u);
    replayFreeData(&data);
    programWaitsAndSleeps = true;
}

// The builds that had the timed wait and the sleep to a deadline before the
// names wrote version 1 with those calls as 33 and 34, where the names are now.
TEST(replayLayers, AVersionOneRecordingOfAProgramThatWaitsReplays)
{
    std::string recorded = tempPath("waits.orr");
    Variant variant = {400, 0, 0, 6};
    programAsksNames = false;
    const std::vector<int64_t> recordedTold = recordProgram(recorded, variant);
    std::vector<uint8_t> file = readFile(recorded);
    ReplayData data;
    char error[256];
    ASSERT_TRUE(replayDecodeFile(file.data(), file.size(), &data, error, sizeof error)) << error;
    ReplayStreamState state = {};
    ReplayEvent event;
    int waits = 0, sleeps = 0;
    for (size_t pos = 0; replayDecodeEvent(data.raw, data.rawSize, &pos, &state, &event);) {
        waits += event.call == RCALL_WAIT_TIMEOUT;
        sleeps += event.call == RCALL_SLEEP_UNTIL;
    }
    ASSERT_GT(waits, 0);
    ASSERT_GT(sleeps, 0);
    const std::vector<uint8_t> raw(data.raw, data.raw + data.rawSize);
    data.formatVersion = 1;
    std::vector<uint8_t> built(file.size() + 4096);
    size_t length = replayBuildFile(&data, built.data(), built.size());
    replayFreeData(&data);
    ASSERT_GT(length, 0u);
    built.resize(length);
    EXPECT_EQ(built[8], 1);

    // Read back, it holds the same events under today's numbers and replays.
    ASSERT_TRUE(replayDecodeFile(built.data(), built.size(), &data, error, sizeof error)) << error;
    EXPECT_TRUE(std::vector<uint8_t>(data.raw, data.raw + data.rawSize) == raw);
    replayFreeData(&data);
    std::string old = tempPath("waits-v1.orr");
    writeFile(old, built);
    resetFake(99);
    const PlatformApi *api = startReplay(&fakePlatform, old.c_str(), REPLAY_OUTPUTS_ONLY);
    ASSERT_NE(api, nullptr) << replayError();
    if (setjmp(exitJump) == 0)
        runProgram(api, variant);
    EXPECT_EQ(fake.lastExit, 6) << replayError();
    EXPECT_TRUE(told == recordedTold);

    // The numbers those calls have now were never written in version 1.
    std::vector<uint8_t> renumbered = file;
    renumbered[8] = 1;
    uint32_t crc = replayCrc32(0, renumbered.data(), renumbered.size() - 4);
    for (int i = 0; i < 4; i++)
        renumbered[renumbered.size() - 4 + i] = uint8_t(crc >> (8 * i));
    EXPECT_FALSE(replayDecodeFile(renumbered.data(), renumbered.size(), &data, error, sizeof error));
    EXPECT_NE(strstr(error, "later format"), nullptr) << error;
    programAsksNames = true;
}
