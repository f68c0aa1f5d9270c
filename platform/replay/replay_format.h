// The recording file format: one event per platform call, packed into bytes,
// compressed in blocks and closed by a checksummed end record. The recording
// and replay layers (replay.cpp), the tests and the fuzz target call these.
// docs/replay-format.md describes the bytes.
#pragma once

#include <cstddef>
#include <cstdint>

const char REPLAY_MAGIC[9] = "ORBELSRP";
// Version 2 added the key and pad names; version 1 files are still read, and
// a replay of one answers those calls as the game of then saw them.
const int REPLAY_FORMAT_VERSION = 2;
const int REPLAY_OLDEST_FORMAT = 1;
const int REPLAY_MAX_GAME_VERSION = 32;
// The settings file the game read at start-up travels in the header: it is
// the one input that does not pass through the platform table.
const int REPLAY_MAX_SETTINGS = 64;

// Hard limits: a file bigger than this is refused before it is read, and the
// decompressed events may not grow past the second (about 20 hours of play).
const size_t REPLAY_MAX_FILE = 16u << 20;
const size_t REPLAY_MAX_RAW = 64u << 20;
// Raw event bytes per compressed block; the writer flushes the file at each
// block, and ends one after this many frames at the latest (ten seconds of
// play), so a recording cut short by a crash loses little.
const size_t REPLAY_BLOCK = 32u << 10;
const int REPLAY_BLOCK_FRAMES = 250;
// A name an answer may carry (a key's label, a pad's name), terminator included.
const int REPLAY_MAX_TEXT = 48;
// The longest encoding of one event (an opcode, six ten-byte varints and a name).
const size_t REPLAY_MAX_EVENT = 128;

// One value per platform call that reaches the recording. Calls with two
// shapes of answer (a message or none, a joystick reading or none) have two
// events that share the function of the first.
enum ReplayCall {
    RCALL_OPEN_DISPLAY,
    RCALL_CREATE_WINDOW,
    RCALL_SHOW_WINDOW,
    RCALL_ACTIVATE_WINDOW,
    RCALL_DESTROY_WINDOW,
    RCALL_PASS_TO_DESKTOP,
    RCALL_SHOW_ERROR,
    RCALL_POLL_MESSAGE,
    RCALL_POLL_EMPTY,
    RCALL_WAIT_FOR_MESSAGE,
    RCALL_POST_MESSAGE,
    RCALL_PRESENT,
    RCALL_TIME_MS,
    RCALL_SLEEP_MS,
    RCALL_TIME_SECONDS,
    RCALL_SHOW_CURSOR,
    RCALL_CONFINE_CURSOR,
    RCALL_RELEASE_CURSOR,
    RCALL_CURSOR_POSITION,
    RCALL_SCREEN_SAVER_ENABLED,
    RCALL_SET_SCREEN_SAVER,
    RCALL_SHOW_TRAY_ICON,
    RCALL_HIDE_TRAY_ICON,
    RCALL_POP_UP_TRAY_MENU,
    RCALL_JOYSTICK_DEVICE_COUNT,
    RCALL_READ_JOYSTICK,
    RCALL_JOYSTICK_ABSENT,
    RCALL_OPEN_VOICE,
    RCALL_PLAY_VOICE,
    RCALL_RESET_VOICE,
    RCALL_CLOSE_VOICE,
    RCALL_END_FRAME,
    RCALL_EXIT_PROCESS,
    RCALL_KEY_NAME,
    RCALL_JOYSTICK_STATUS,
    RCALL_WAIT_TIMEOUT,
    RCALL_SLEEP_UNTIL,
    RCALL_COUNT
};
// The first call that version 1 recordings cannot hold.
const int RCALL_FIRST_OF_VERSION_2 = RCALL_KEY_NAME;
// Builds that had the timed wait and the sleep to a deadline before the names
// came still wrote version 1, numbering those two calls as the names are
// numbered now: in a version 1 file these opcodes can mean nothing else.
const int RCALL_VERSION_1_WAIT_TIMEOUT = 33;
const int RCALL_VERSION_1_SLEEP_UNTIL = 34;

const int REPLAY_MAX_FIELDS = 6;

struct ReplayCallInfo {
    const char *name;  // the PlatformApi routine, as messages show it
    int function;      // the event whose routine this is (itself, or its twin)
    int fieldCount;
    int argumentCount;  // the first fields are the program's arguments, the rest its answer
    bool hasText;       // the answer ends in a name, stored after the fields
};

extern const ReplayCallInfo replayCalls[RCALL_COUNT];

struct ReplayEvent {
    int call;
    int64_t field[REPLAY_MAX_FIELDS];
    char text[REPLAY_MAX_TEXT];  // zero-terminated; empty for calls without a name
};

// The state an event stream carries from one event to the next: timer
// readings are stored as the difference to the previous one, and so are the
// mouse positions of the mouse's messages.
struct ReplayStreamState {
    uint32_t lastTime;
    int64_t lastX, lastY;
};

// Writes one event; returns its length (at most REPLAY_MAX_EVENT), 0 for an unknown call.
size_t replayEncodeEvent(const ReplayEvent *event, ReplayStreamState *state, uint8_t *out);
// Reads the event at *pos of raw[0..size); false (and *pos unchanged) on bad bytes.
bool replayDecodeEvent(const uint8_t *raw, size_t size, size_t *pos, ReplayStreamState *state, ReplayEvent *event);

// Compresses window[start..end), which may copy from anywhere in window[0..end).
// The compressor keeps two blocks of history: end may be at most
// 2 * REPLAY_BLOCK (this block and the one before it, as both writers pass),
// and the bytes of a longer window before its last two blocks are left out.
// out needs room for replayCompressBound(end - start) bytes. Returns the length.
size_t replayCompressBound(size_t length);
size_t replayCompress(const uint8_t *window, size_t start, size_t end, uint8_t *out);
// Decompresses in[0..inLength) into out[start..end) exactly, copying from out[0..].
bool replayDecompress(const uint8_t *in, size_t inLength, uint8_t *out, size_t start, size_t end);

uint32_t replayCrc32(uint32_t crc, const uint8_t *bytes, size_t length);

// A whole recording, checked and decompressed.
struct ReplayData {
    uint8_t *raw;  // the event bytes, malloc'd; replayFreeData releases them
    size_t rawSize;
    uint32_t eventCount;
    uint32_t frameCount;
    int formatVersion;
    char gameVersion[REPLAY_MAX_GAME_VERSION + 1];
    bool hasSettings;  // false: there was no settings file
    uint8_t settings[REPLAY_MAX_SETTINGS];
    size_t settingsLength;
};

// Checks every byte of a file image: header, blocks, end record, checksum,
// then every event. On failure data holds nothing and error says why.
bool replayDecodeFile(const uint8_t *file, size_t size, ReplayData *data, char *error, size_t errorSize);
void replayFreeData(ReplayData *data);

// The file image of data (header, blocks, end record), as the recording layer
// writes it: for tools and tests that edit recordings. Returns the length, 0
// when out (of capacity bytes) is too small, the events do not read, or a
// version 1 recording would hold the names, which that version cannot.
size_t replayBuildFile(const ReplayData *data, uint8_t *out, size_t capacity);

// Writes "name(arg, arg)" of an event into text, for messages.
void replayDescribeEvent(const ReplayEvent *event, bool withAnswer, char *text, size_t size);

// A message's code as recordings store it, and back. Recordings keep the codes
// of the first format: the tray's two events were 515 (activate) and 517
// (menu); every other code is stored as it is.
int32_t replayFileCode(int32_t type, int32_t code);
int32_t replayGameCode(int32_t type, int32_t code);
