// orbels-sim: the real program (same start-up, frame loop and shutdown) on the
// headless backend, driven by a script of timed input, taking pictures and
// state dumps on the way. The end-to-end tests and the benchmarks run it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/paths.h"
#include "platform/replay/replay.h"
#include "services/shutdown.h"
#include "app/startup.h"
#include "tools/lib/field_copy.h"
#include "tools/lib/input_script.h"
#include "tools/lib/picture_hash.h"
#include "tools/lib/png_writer.h"
#include "tools/lib/state_dump.h"

namespace {

const int MAX_CAPTURES = 256;
// A program that leaves its close message alone this long has lost its pump.
const int CLOSE_GRACE_PASSES = 25;

enum CaptureKind {
    SHOT_AT_PASS,
    SHOT_AT_TIME,
    DUMP_AT_PASS
};

struct Capture {
    int kind;
    unsigned long at;
    bool done;
    char path[PATH_CAPACITY];
};

Capture captures[MAX_CAPTURES];
int captureCount;

unsigned long frameLimit = 250;
unsigned long timeLimit = 600000;
long long seedSeconds = 1;
const char *directory = nullptr;
const char *inputPath = nullptr;
bool bench = false;
char recordPath[PATH_CAPACITY];
char replayPath[PATH_CAPACITY];
char hashPath[PATH_CAPACITY];
FILE *hashFile;
// The error of the first hash line that could not be written, 0 while all went.
int hashError;
char changeCheckPath[PATH_CAPACITY];
bool limitsGiven = false;
bool seedGiven = false;
// --key-name: labels of another keyboard layout, as a desktop would report them.
const int KEY_NAMES_GIVEN = 64;
int keyNameCodes[KEY_NAMES_GIVEN];
const char *keyNameLabels[KEY_NAMES_GIVEN];
int keyNameCount;

// Without --dir a replay plays in a folder of its own, as the game's replay
// does: the recorded settings go there, never over the current directory's.
char replayFolder[PATH_CAPACITY];

// Some output the user asked for could not be written: the run ends with 2.
bool outputFailed;
const int OUTPUT_EXIT_CODE = 2;

int passCount;
bool closePosted;
int passAtClose;
timespec startedAt;
// The ends of the first and of the latest pass: the time of a pass is taken
// between them, so the start-up (sprites, backgrounds, sounds) is left out.
timespec firstPassEnded, lastPassEnded;

const char USAGE[] = "Usage: orbels-sim [OPTION]...\n"
                     "Runs Orbels without a display or sound device, on a virtual clock that only\n"
                     "moves while the program waits, so a run takes almost no real time.\n"
                     "\n"
                     "Options:\n"
                     "  --seed N           the time in seconds the program sees at start-up (default 1);\n"
                     "                     it seeds the random generator, so it fixes the whole run\n"
                     "  --dir DIR          run in DIR: Orbels.cfg and sounds/ are found there\n"
                     "  --input FILE       the input script (below)\n"
                     "  --frames N         close the window after N passes of the frame loop (default 250)\n"
                     "  --until MS         close the window at virtual time MS (default 600000, ten minutes)\n"
                     "  --shot N:FILE.png  save the picture on screen at the end of pass N (repeatable)\n"
                     "  --shot-at MS:FILE.png  save the picture on screen at virtual time MS (repeatable)\n"
                     "  --dump N:FILE.json save the game's state at the end of pass N (repeatable)\n"
                     "  --bench            print the frames per second the run achieved in real time\n"
                     "  --hashes FILE      write the hash of the picture on screen at the end of every\n"
                     "                     pass to FILE, one \"PASS HASH\" line each, and \"end HASH\" at exit\n"
                     "  --check-changes FILE  check at every present that each pixel that differs from\n"
                     "                     the picture before lies in the parts the program named as maybe\n"
                     "                     changed; what was found goes to FILE at exit (\"short 0\": none missed)\n"
                     "  --key-name CODE=LABEL  the keyboard layout labels the key at scan code CODE\n"
                     "                     LABEL, as a desktop in another layout says (repeatable)\n"
                     "  --record FILE      record the run: every answer the program gets from outside\n"
                     "  --replay FILE      play a recording (of orbels-sim or orbels --record) instead\n"
                     "                     of a script; it ends where the recorded game ended, and stops\n"
                     "                     with exit code 3 if the program asks for anything else;\n"
                     "                     --shot-at and dumps then go by the recorded clock\n"
                     "  --version          print the version and exit\n"
                     "  --help             show this help\n"
                     "\n"
                     "A pass cut short by the pause does not count. When the program waits for\n"
                     "input and the script holds nothing more, the window is closed at once.\n"
                     "The exit code is the program's own; 2 means a bad option or script line,\n"
                     "a script or recording that is missing, unreadable or no regular file, a\n"
                     "replay whose folder or settings cannot be put in place, or, in a run that\n"
                     "otherwise ended with 0, a shot, dump, --hashes, --check-changes or --record\n"
                     "file, or the standard output, that could not be written (a full disk);\n"
                     "3 a recording that is refused or that the program departs from.\n"
                     "\n"
                     "The script holds one event per line, \"MS EVENT ...\", MS in virtual\n"
                     "milliseconds from start-up, in time order; '#' starts a comment:\n"
                     "  key down CODE | key up CODE   CODE a scan code 0-511 or esc enter kpenter\n"
                     "                                space up down left right lctrl rctrl lshift\n"
                     "                                rshift f12 pause a-z\n"
                     "  mouse X Y | button down | button up | wheel STEPS\n"
                     "  joy INDEX X Y BUTTONS         axes 0-65535, centre 32768\n"
                     "  joy INDEX connect [NAME]      a pad plugged in (then not there at start-up)\n"
                     "  joy INDEX disconnect          the pad pulled out\n"
                     "  focus lost | focus gained | tray dblclick | tray rclick\n"
                     "  tray menu uniconify | tray menu exit | close\n"
                     "\n"
                     "Example:\n"
                     "  printf '1000 key down enter\\n1100 key up enter\\n' > start.txt\n"
                     "  orbels-sim --input start.txt --frames 200 --shot 200:game.png\n";

[[noreturn]] void usageError(const char *format, const char *detail)
{
    std::fputs("orbels-sim: ", stderr);
    std::fprintf(stderr, format, detail);
    std::fputs("\nTry 'orbels-sim --help' for the options.\n", stderr);
    std::exit(2);
}

bool parseUnsigned(const char *text, unsigned long highest, unsigned long *value)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char *end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || v > highest)
        return false;
    *value = (unsigned long)v;
    return true;
}

// Output paths are made absolute before --dir moves the current directory,
// so they mean what they meant on the command line.
void absolutePath(const char *path, char *out, const char *option)
{
    int written;
    if (path[0] == '/') {
        written = std::snprintf(out, PATH_CAPACITY, "%s", path);
    } else {
        char cwd[PATH_CAPACITY];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            usageError("cannot read the current directory: %s", std::strerror(errno));
        written = std::snprintf(out, PATH_CAPACITY, "%s/%s", cwd, path);
    }
    if (written < 0 || written >= PATH_CAPACITY)
        usageError("the path of %s is too long", option);
}

void addCapture(int kind, const char *option, const char *value)
{
    if (captureCount == MAX_CAPTURES)
        usageError("too many shots and dumps (%s at most)", "256");
    const char *colon = value ? std::strchr(value, ':') : nullptr;
    if (colon == nullptr || colon[1] == '\0')
        usageError(kind == SHOT_AT_TIME   ? "%s wants MS:FILE, e.g. --shot-at 5000:title.png"
                   : kind == SHOT_AT_PASS ? "%s wants N:FILE, e.g. --shot 100:frame100.png"
                                          : "%s wants N:FILE, e.g. --dump 100:state100.json",
                   option);
    char number[32];
    size_t length = (size_t)(colon - value);
    if (length == 0 || length >= sizeof number)
        usageError("%s: the number before ':' is missing or too long", option);
    std::memcpy(number, value, length);
    number[length] = '\0';
    Capture &c = captures[captureCount];
    unsigned long lowest = kind == SHOT_AT_TIME ? 0 : 1;
    if (!parseUnsigned(number, 0xFFFFFFFFul, &c.at) || c.at < lowest)
        usageError(kind == SHOT_AT_TIME ? "%s: the time must be a number of virtual milliseconds"
                                        : "%s: the pass must be a number from 1 (the first pass)",
                   option);
    c.kind = kind;
    c.done = false;
    absolutePath(colon + 1, c.path, option);
    captureCount++;
}

void outputNotWritten(const char *path, int error)
{
    outputFailed = true;
    std::fprintf(stderr, "orbels-sim: cannot write %s: %s\n", path, std::strerror(error));
}

// Closes an output the run wrote into and gives the error of its first failed
// write, flush or close (a full disk shows only there), 0 when all of it went.
int closeOutput(FILE *f, int error)
{
    if (std::fflush(f) != 0 && error == 0)
        error = errno;
    if (std::ferror(f) && error == 0)
        error = EIO;
    if (std::fclose(f) != 0 && error == 0)
        error = errno;
    return error;
}

unsigned long long screenHash()
{
    return pictureHash(headlessScreen(), (size_t)PLATFORM_WIDTH * PLATFORM_HEIGHT);
}

// During a replay the game's time is the recorded clock, not the backend's.
uint32_t runClock()
{
    return replayRunning() ? replayClockMs() : headlessTime();
}

void takeCapture(Capture &c, int pass, uint32_t now)
{
    c.done = true;
    bool ok;
    if (c.kind == DUMP_AT_PASS)
        ok = writeStateDump(c.path, pass, now);
    else
        ok = writePng(c.path, headlessScreen(), PLATFORM_WIDTH, PLATFORM_HEIGHT);
    if (!ok)
        outputNotWritten(c.path, errno);
}

void postClose()
{
    closePosted = true;
    passAtClose = passCount;
    PlatformMessage close = {PMSG_CLOSE, 0, 0, 0, 0};
    // Straight into the backend's queue: the runner is not the game, and a
    // recording must hold only what the game itself did.
    headlessPlatform.postMessage(&close);
}

double secondsBetween(const timespec &from, const timespec &to)
{
    return (double)(to.tv_sec - from.tv_sec) + (to.tv_nsec - from.tv_nsec) / 1e9;
}

void onFrame()
{
    passCount++;
    if (bench) {
        clock_gettime(CLOCK_MONOTONIC, &lastPassEnded);
        if (passCount == 1)
            firstPassEnded = lastPassEnded;
    }
    if (hashFile && std::fprintf(hashFile, "%d %016llx\n", passCount, screenHash()) < 0 && hashError == 0)
        hashError = errno;
    for (int i = 0; i < captureCount; i++) {
        Capture &c = captures[i];
        if (!c.done && c.kind != SHOT_AT_TIME && c.at == (unsigned long)passCount)
            takeCapture(c, passCount, runClock());
    }
    // A replay ends where the recorded game ended.
    if (replayPath[0])
        return;
    if (!closePosted && (unsigned long)passCount >= frameLimit)
        postClose();
    else if (closePosted && passCount - passAtClose >= CLOSE_GRACE_PASSES) {
        std::fprintf(stderr,
                     "orbels-sim: the program left its close message unanswered for %d passes; "
                     "ending the run\n",
                     CLOSE_GRACE_PASSES);
        shutdownProgram(0);
    }
}

// The next moment the runner acts at, so that a wait stops there.
void setAlarm()
{
    // A replay's shots go by the recorded clock, which no alarm of the backend's stops at.
    if (replayPath[0]) {
        headlessSetAlarm(false, 0);
        return;
    }
    bool set = !closePosted;
    unsigned long at = timeLimit;
    for (int i = 0; i < captureCount; i++) {
        const Capture &c = captures[i];
        if (!c.done && c.kind == SHOT_AT_TIME && (!set || c.at < at)) {
            set = true;
            at = c.at;
        }
    }
    headlessSetAlarm(set, (uint32_t)at);
}

void onClock(uint32_t now)
{
    if (replayPath[0])
        now = replayClockMs();
    for (int i = 0; i < captureCount; i++) {
        Capture &c = captures[i];
        if (!c.done && c.kind == SHOT_AT_TIME && c.at <= now)
            takeCapture(c, passCount, now);
    }
    if (!closePosted && !replayPath[0] && now >= timeLimit)
        postClose();
    setAlarm();
}

// The check of the changed parts, one "NAME VALUE" line each.
void writeChangeCheck()
{
    FILE *f = openOutputFile(changeCheckPath);
    if (!f) {
        outputNotWritten(changeCheckPath, errno);
        return;
    }
    const HeadlessChangeCheck *c = headlessChangeCheck();
    int written =
        std::fprintf(f, "presents %d\nwhole %d\nnamed %ld\nchanged %ld\nshort %d\nfirst-short %d\nat-x %d\nat-y %d\n",
                     c->presents, c->wholePresents, c->namedPixels, c->changedPixels, c->shortPresents,
                     c->firstShortPresent, c->firstShortX, c->firstShortY);
    int error = closeOutput(f, written < 0 ? errno : 0);
    if (error != 0)
        outputNotWritten(changeCheckPath, error);
}

void onExit(int code)
{
    if (changeCheckPath[0])
        writeChangeCheck();
    if (hashFile) {
        if (std::fprintf(hashFile, "end %016llx\n", screenHash()) < 0 && hashError == 0)
            hashError = errno;
        int error = closeOutput(hashFile, hashError);
        hashFile = nullptr;
        if (error != 0)
            outputNotWritten(hashPath, error);
    }
    for (int i = 0; i < captureCount; i++) {
        const Capture &c = captures[i];
        if (c.done)
            continue;
        std::fprintf(stderr,
                     "orbels-sim: %s was not written: the run ended after %d passes at %u ms, "
                     "before %s %lu\n",
                     c.path, passCount, (unsigned)runClock(), c.kind == SHOT_AT_TIME ? "time" : "pass", c.at);
    }
    if (bench) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        double seconds = secondsBetween(startedAt, now);
        double rate = seconds > 0 ? passCount / seconds : 0;
        std::printf("orbels-sim: %d frames in %.3f s of real time, %.1f frames per second "
                    "(%u ms of virtual time, exit code %d)\n",
                    passCount, seconds, rate, (unsigned)runClock(), code);
        // The pass beside the anchor, a copy of the play field, timed now in
        // this process; a run of one pass has no pass without the start-up.
        const double anchor = fieldCopySeconds();
        const double perPass = passCount > 1 ? secondsBetween(firstPassEnded, lastPassEnded) / (passCount - 1) : 0;
        if (perPass > 0 && anchor > 0)
            std::printf("orbels-sim: %.1f us a pass, a memcpy of the play field %.1f us: %.2fx\n", perPass * 1e6,
                        anchor * 1e6, perPass / anchor);
    }
    // The --bench figures are an output asked for like the files.
    if (!standardOutputWritten())
        outputNotWritten("the standard output", errno);
    // A run that went well but left an output unwritten must not look like
    // one that wrote it (the recorder has already turned its own failure into
    // 2); a code of the program's own, such as a replay's 3, says more.
    if (outputFailed && code == 0)
        std::exit(OUTPUT_EXIT_CODE);
}

// The help and the version are the whole of what such a run was asked for:
// printed into a full disk or device, they are not a success.
[[noreturn]] void exitAfterPrinting()
{
    if (!standardOutputWritten()) {
        std::fprintf(stderr, "orbels-sim: cannot write the standard output: %s\n", std::strerror(errno));
        std::exit(OUTPUT_EXIT_CODE);
    }
    std::exit(0);
}

const char *optionValue(int argc, char **argv, int *i)
{
    if (*i + 1 >= argc)
        usageError("%s needs a value", argv[*i]);
    *i += 1;
    return argv[*i];
}

void parseOptions(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        const char *option = argv[i];
        unsigned long number;
        if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
            std::fputs(USAGE, stdout);
            exitAfterPrinting();
        } else if (std::strcmp(option, "--version") == 0) {
            std::printf("orbels-sim %s\n", ORBELS_VERSION);
            exitAfterPrinting();
        } else if (std::strcmp(option, "--seed") == 0) {
            const char *value = optionValue(argc, argv, &i);
            char *end = nullptr;
            errno = 0;
            seedSeconds = std::strtoll(value, &end, 10);
            if (errno != 0 || *value == '\0' || *end != '\0')
                usageError("--seed wants a whole number of seconds, not '%s'", value);
            seedGiven = true;
        } else if (std::strcmp(option, "--dir") == 0) {
            directory = optionValue(argc, argv, &i);
        } else if (std::strcmp(option, "--input") == 0) {
            inputPath = optionValue(argc, argv, &i);
        } else if (std::strcmp(option, "--frames") == 0) {
            const char *value = optionValue(argc, argv, &i);
            if (!parseUnsigned(value, INT_MAX, &number))
                usageError("--frames wants a number of passes, not '%s'", value);
            frameLimit = number;
            limitsGiven = true;
        } else if (std::strcmp(option, "--until") == 0) {
            const char *value = optionValue(argc, argv, &i);
            if (!parseUnsigned(value, 0xFFFFFFFFul, &number))
                usageError("--until wants virtual milliseconds, not '%s'", value);
            timeLimit = number;
            limitsGiven = true;
        } else if (std::strcmp(option, "--shot") == 0) {
            addCapture(SHOT_AT_PASS, option, optionValue(argc, argv, &i));
        } else if (std::strcmp(option, "--shot-at") == 0) {
            addCapture(SHOT_AT_TIME, option, optionValue(argc, argv, &i));
        } else if (std::strcmp(option, "--dump") == 0) {
            addCapture(DUMP_AT_PASS, option, optionValue(argc, argv, &i));
        } else if (std::strcmp(option, "--bench") == 0) {
            bench = true;
        } else if (std::strcmp(option, "--hashes") == 0) {
            absolutePath(optionValue(argc, argv, &i), hashPath, option);
        } else if (std::strcmp(option, "--check-changes") == 0) {
            absolutePath(optionValue(argc, argv, &i), changeCheckPath, option);
        } else if (std::strcmp(option, "--key-name") == 0) {
            const char *value = optionValue(argc, argv, &i);
            const char *equals = std::strchr(value, '=');
            char code[8] = "";
            size_t digits = equals ? size_t(equals - value) : 0;
            if (digits > 0 && digits < sizeof code)
                std::memcpy(code, value, digits);
            if (equals == nullptr || digits == 0 || digits >= sizeof code || !parseUnsigned(code, 511, &number) ||
                equals[1] == '\0')
                usageError("--key-name wants CODE=LABEL with CODE 0-511, not '%s'", value);
            if (keyNameCount == KEY_NAMES_GIVEN)
                usageError("too many --key-name options (at most 64), the last '%s'", value);
            keyNameCodes[keyNameCount] = int(number);
            keyNameLabels[keyNameCount++] = equals + 1;
        } else if (std::strcmp(option, "--record") == 0) {
            absolutePath(optionValue(argc, argv, &i), recordPath, option);
        } else if (std::strcmp(option, "--replay") == 0) {
            absolutePath(optionValue(argc, argv, &i), replayPath, option);
        } else {
            usageError("unknown option '%s'", option);
        }
    }
    // Given beside a replay, any of these would be left unused without a word
    // (the seed of 1 included, and the labels, which the recording answers).
    if (replayPath[0] && (recordPath[0] || inputPath || limitsGiven || seedGiven || keyNameCount > 0))
        usageError("%s: a replay takes its input, seed, key labels and end from the recording; "
                   "--input, --seed, --key-name, --frames, --until and --record do not go with it",
                   "--replay");
}

// A replay's hashes are opened, and so emptied, only once nothing else can
// stop the run before it starts: a script, a folder or a recording that fails
// leaves the hashes of an earlier run as they were.
bool openHashFile()
{
    if (hashPath[0] && (hashFile = openOutputFile(hashPath)) == nullptr) {
        std::fprintf(stderr, "orbels-sim: cannot write %s: %s\n", hashPath, std::strerror(errno));
        return false;
    }
    return true;
}

// A run that records makes its recording, which empties the file, after
// anything else that can stop it; the hashes must stop it too when they
// cannot be written, so they are opened before the recording and emptied
// only after it. Either failing then leaves the other as it was, and a
// hashes file made here for nothing is removed again.
bool hashFileMadeHere;

bool openHashFileUnemptied()
{
    if (hashPath[0] && (hashFile = openOutputFileUnemptied(hashPath, &hashFileMadeHere)) == nullptr) {
        std::fprintf(stderr, "orbels-sim: cannot write %s: %s\n", hashPath, std::strerror(errno));
        return false;
    }
    return true;
}

void dropUnemptiedHashFile()
{
    if (hashFile)
        std::fclose(hashFile);
    hashFile = nullptr;
    if (hashFileMadeHere)
        unlink(hashPath);
    hashFileMadeHere = false;
}

bool emptyHashFile()
{
    struct stat info;
    if (!hashFile || fstat(fileno(hashFile), &info) != 0 || !S_ISREG(info.st_mode) ||
        ftruncate(fileno(hashFile), 0) == 0)
        return true;
    std::fprintf(stderr, "orbels-sim: cannot write %s: %s\n", hashPath, std::strerror(errno));
    return false;
}

// The script as it was read, before --dir could change what its path names.
struct stat inputFile;
bool inputFileKnown;

// Compared as files, so a link or another spelling of the path is caught
// too; a device such as /dev/null may well serve two of the options.
bool sameRegularFile(const struct stat &one, const struct stat &other)
{
    return S_ISREG(one.st_mode) && one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

const char *captureOption(int kind)
{
    return kind == SHOT_AT_PASS ? "--shot" : kind == SHOT_AT_TIME ? "--shot-at" : "--dump";
}

// The shots, the dumps and the check's findings are written later, each a
// whole file at once: one on the recording or the script would leave it lost
// as surely. They are not compared among themselves: a shot may be meant to
// replace an earlier one of the same run, and whether that is refused must
// not hang on a file left by the run before.
bool apartFromLaterOutputs(const char *option, const struct stat &file)
{
    for (int k = 0; k <= captureCount; k++) {
        const char *later = k < captureCount ? captureOption(captures[k].kind) : "--check-changes";
        const char *path = k < captureCount ? captures[k].path : changeCheckPath;
        struct stat written;
        if (path[0] && stat(path, &written) == 0 && sameRegularFile(file, written)) {
            std::fprintf(stderr, "orbels-sim: %s and %s name the same file, %s\n", option, later, path);
            return false;
        }
    }
    return true;
}

// Two options naming one file would have the run write over what it reads,
// or the recording and the hashes over each other, and still end with 0: a
// slip such as --replay game.orr --hashes game.orr put hashes where the
// recording was.
bool filesApart()
{
    struct {
        const char *option, *path;
        struct stat file;
        bool known;
    } files[] = {{"--hashes", hashPath, {}, false},
                 {"--record", recordPath, {}, false},
                 {"--replay", replayPath, {}, false},
                 {"--input", inputPath, inputFile, inputFileKnown}};
    const int count = int(sizeof files / sizeof files[0]);
    for (int i = 0; i < count; i++) {
        if (files[i].path != inputPath)
            files[i].known = files[i].path[0] && stat(files[i].path, &files[i].file) == 0;
    }
    for (int i = 0; i < count; i++) {
        for (int j = i + 1; j < count; j++) {
            if (files[i].known && files[j].known && sameRegularFile(files[i].file, files[j].file)) {
                std::fprintf(stderr, "orbels-sim: %s and %s name the same file, %s\n", files[i].option, files[j].option,
                             files[i].path);
                return false;
            }
        }
        if (files[i].known && !apartFromLaterOutputs(files[i].option, files[i].file))
            return false;
    }
    return true;
}

// A recording, or a replay's hashes, made only now was no file to compare
// before: a later output on its path would write over it half-way through
// the run.
bool madeApart(const char *option, const char *path)
{
    struct stat made;
    return stat(path, &made) != 0 || apartFromLaterOutputs(option, made);
}

void removeReplayFolder()
{
    if (!replayFolder[0])
        return;
    removeFolderAndFiles(replayFolder);
    replayFolder[0] = '\0';
}

// A folder that cannot be made is no fault of the recording: the run ends
// with 2, as for a recording that cannot be read, not with a refusal's 3.
void enterReplayFolder()
{
    const char *tmp;
    if (!enterTemporaryFolder("orbels-sim-replay", replayFolder, sizeof replayFolder, &tmp)) {
        std::fprintf(stderr, "orbels-sim: cannot make a folder for the replay in %s: %s\n", tmp, std::strerror(errno));
        std::exit(2);
    }
    std::atexit(removeReplayFolder);
}

}  // namespace

int main(int argc, char **argv)
{
    keepStandardStreamsOpen();
    failWritesPastTheSizeLimit();
    parseOptions(argc, argv);

    headlessReset();
    headlessSetSeedTime(seedSeconds);
    for (int n = 0; n < keyNameCount; n++)
        headlessSetKeyName(keyNameCodes[n], keyNameLabels[n]);
    if (inputPath != nullptr) {
        static char error[1024];
        int joysticks = 0;
        if (!loadScriptFile(inputPath, &joysticks, error, sizeof error)) {
            std::fprintf(stderr, "orbels-sim: %s\n", error);
            return 2;
        }
        headlessSetJoystickCount(joysticks);
        inputFileKnown = stat(inputPath, &inputFile) == 0;
    }
    if (directory != nullptr && chdir(directory) != 0) {
        std::fprintf(stderr, "orbels-sim: cannot enter the directory %s: %s\n", directory, std::strerror(errno));
        return 2;
    }
    // --dir is the only place the run reads and writes its settings.
    if (directory != nullptr)
        settingsInCurrentDirectoryOnly = true;

    // Shots at a time may fall inside a frame; everything else looks at the
    // picture at the end of a pass or at the exit, where the program's
    // buffer holds what it last presented, so nothing need be copied.
    bool shotsAtTimes = false;
    for (int i = 0; i < captureCount; i++)
        shotsAtTimes = shotsAtTimes || captures[i].kind == SHOT_AT_TIME;
    headlessKeepFrames(shotsAtTimes);
    headlessSetFrameHook(onFrame);
    headlessSetClockHook(onClock);
    headlessSetExitHook(onExit);
    headlessCheckChanges(changeCheckPath[0] != '\0');
    platform = &headlessPlatform;
    if (!replayPath[0] && !openHashFileUnemptied())
        return 2;
    // Checked once the hashes file is there, so that one made just now for a
    // recording at the same path is seen as that file.
    if (!filesApart()) {
        dropUnemptiedHashFile();
        return 2;
    }
    if (recordPath[0]) {
        platform = startRecording(&headlessPlatform, recordPath);
        if (platform == nullptr) {
            std::fprintf(stderr, "orbels-sim: %s\n", replayError());
            dropUnemptiedHashFile();
            return 2;
        }
        // One there before was compared above, so a recording refused here
        // is the run's own and goes again.
        if (!madeApart("--record", recordPath)) {
            stopRecording();
            unlink(recordPath);
            dropUnemptiedHashFile();
            return 2;
        }
    }
    if (!replayPath[0] && !emptyHashFile())
        return 2;
    if (replayPath[0]) {
        platform = startReplay(&headlessPlatform, replayPath, REPLAY_OUTPUTS_ONLY);
        if (platform != nullptr && directory == nullptr)
            enterReplayFolder();
        if (platform == nullptr || !replayInstallSettings()) {
            std::fprintf(stderr, "orbels-sim: %s\n",
                         platform ? "cannot put the recorded Orbels.cfg in place" : replayError());
            return platform != nullptr || replayOpenFailed() ? 2 : REPLAY_EXIT_CODE;
        }
        if (!openHashFile())
            return 2;
        // Hashes there before were compared above, so hashes refused here
        // are a file of this run's own and go again.
        if (hashPath[0] && !madeApart("--hashes", hashPath)) {
            std::fclose(hashFile);
            hashFile = nullptr;
            unlink(hashPath);
            return 2;
        }
        if (replayWarning()[0])
            std::fprintf(stderr, "orbels-sim: warning: %s\n", replayWarning());
        clock_gettime(CLOCK_MONOTONIC, &startedAt);
        startProgram();
        return 0;
    }

    if (frameLimit == 0 || timeLimit == 0)
        postClose();
    onClock(0);
    clock_gettime(CLOCK_MONOTONIC, &startedAt);
    startProgram();
    return 0;
}
