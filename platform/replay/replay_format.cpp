// Bytes of a recording: event packing, the block compressor, the checksum and
// the checked reading of a whole file. Used by the recording and replay layers,
// the replay tests and the fuzz target; it never ends the process.
#include "platform/replay/replay_format.h"

#include "platform/platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns recorded platform calls into bytes and back, and packs those bytes into a whole file image
// or unpacks and checks one. This table, indexed by opcode, tells the encoder, decoder and
// describer how many fields an event has and whether a name follows. Events pass through a
// ReplayStreamState that both directions must start at zero and advance in the same order, since
// times and mouse positions are stored as differences. Building cuts the event bytes into blocks,
// compresses each against the one before, and ends with counts and a checksum; decoding undoes
// this and then reads back every event.
const ReplayCallInfo replayCalls[RCALL_COUNT] = {
    {"openDisplay", RCALL_OPEN_DISPLAY, 1, 0, false},
    {"createWindow", RCALL_CREATE_WINDOW, 3, 2, false},
    {"showWindow", RCALL_SHOW_WINDOW, 1, 1, false},
    {"activateWindow", RCALL_ACTIVATE_WINDOW, 0, 0, false},
    {"destroyWindow", RCALL_DESTROY_WINDOW, 0, 0, false},
    {"passToDesktop", RCALL_PASS_TO_DESKTOP, 2, 2, false},
    {"showError", RCALL_SHOW_ERROR, 0, 0, false},
    {"pollMessage", RCALL_POLL_MESSAGE, 5, 0, false},
    {"pollMessage", RCALL_POLL_MESSAGE, 0, 0, false},
    {"waitForMessage", RCALL_WAIT_FOR_MESSAGE, 1, 0, false},
    {"postMessage", RCALL_POST_MESSAGE, 2, 2, false},
    {"present", RCALL_PRESENT, 0, 0, false},
    {"timeMs", RCALL_TIME_MS, 1, 0, false},
    {"sleepMs", RCALL_SLEEP_MS, 1, 1, false},
    {"timeSeconds", RCALL_TIME_SECONDS, 1, 0, false},
    {"showCursor", RCALL_SHOW_CURSOR, 1, 1, false},
    {"confineCursor", RCALL_CONFINE_CURSOR, 4, 4, false},
    {"releaseCursor", RCALL_RELEASE_CURSOR, 0, 0, false},
    {"cursorPosition", RCALL_CURSOR_POSITION, 2, 0, false},
    {"screenSaverEnabled", RCALL_SCREEN_SAVER_ENABLED, 1, 0, false},
    {"setScreenSaver", RCALL_SET_SCREEN_SAVER, 1, 1, false},
    {"showTrayIcon", RCALL_SHOW_TRAY_ICON, 0, 0, false},
    {"hideTrayIcon", RCALL_HIDE_TRAY_ICON, 0, 0, false},
    {"popUpTrayMenu", RCALL_POP_UP_TRAY_MENU, 2, 2, false},
    {"joystickDeviceCount", RCALL_JOYSTICK_DEVICE_COUNT, 1, 0, false},
    {"readJoystick", RCALL_READ_JOYSTICK, 4, 1, false},
    {"readJoystick", RCALL_READ_JOYSTICK, 1, 1, false},
    {"openVoice", RCALL_OPEN_VOICE, 1, 0, false},
    {"playVoice", RCALL_PLAY_VOICE, 2, 2, false},
    {"resetVoice", RCALL_RESET_VOICE, 1, 1, false},
    {"closeVoice", RCALL_CLOSE_VOICE, 1, 1, false},
    {"endFrame", RCALL_END_FRAME, 0, 0, false},
    {"exitProcess", RCALL_EXIT_PROCESS, 1, 1, false},
    {"keyName", RCALL_KEY_NAME, 2, 1, true},
    {"joystickStatus", RCALL_JOYSTICK_STATUS, 2, 1, true},
    {"waitForMessageTimeout", RCALL_WAIT_TIMEOUT, 3, 1, false},
    {"sleepUntil", RCALL_SLEEP_UNTIL, 1, 1, false},
};

// Timer readings and sleeps are most of a recording; their small values ride
// in the opcode byte itself.
const int OP_SHORT_TIME = 64;
// The first byte of an event falls in one of three ranges: below RCALL_COUNT it is a plain opcode,
// 64 to 127 a timer reading 0 to 63 ms after the last, 128 to 191 a sleep of 0 to 63 ms.
// RCALL_COUNT must therefore stay at or below 64.
const int OP_SHORT_SLEEP = 128;
const int OP_SHORT_LIMIT = 192;
const int SHORT_RANGE = 64;

// Every field must fit the int32_t or uint32_t it is copied into, except the seed time.
const int64_t FIELD_MIN = -2147483647LL - 1;
const int64_t FIELD_MAX = 4294967295LL;

// Seven bits go into each byte, lowest first, with the top bit set on every byte but the last: 300
// becomes AC 02. A 64-bit value takes at most ten bytes; the caller must have room for them.
static size_t putVarint(uint8_t *out, uint64_t value)
{
    size_t n = 0;
    while (value >= 0x80) {
        out[n++] = uint8_t(value | 0x80);
        value >>= 7;
    }
    out[n++] = uint8_t(value);
    return n;
}

// Reads what putVarint wrote. The value and the position are stored only on success, so a caller
// that fails still holds the old position.
static bool getVarint(const uint8_t *in, size_t size, size_t *pos, uint64_t *value)
{
    uint64_t result = 0;
    size_t p = *pos;
    for (int shift = 0; shift < 64; shift += 7) {
        if (p >= size)
            return false;
        uint8_t byte = in[p++];
        // The tenth byte may only carry the top bit of a 64-bit value.
        if (shift == 63 && byte > 1)
            return false;
        result |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) {
            *value = result;
            *pos = p;
            return true;
        }
    }
    return false;
}

// Interleaves the signs so that small negative values stay short as varints: 0, -1, 1, -2 become
// 0, 1, 2, 3. Without it, -1 would fill all ten bytes.
static uint64_t zigzag(int64_t value)
{
    return (uint64_t(value) << 1) ^ uint64_t(value >> 63);
}

// The low bit holds the sign: 3 gives 1 ^ -1, which is -2.
static int64_t unzigzag(uint64_t value)
{
    return int64_t(value >> 1) ^ -int64_t(value & 1);
}

static const int32_t FILE_TRAY_ACTIVATE = 515;
static const int32_t FILE_TRAY_MENU = 517;

// The type must match too, since a code of 515 or 517 in a message of another type is left as it
// is.
int32_t replayFileCode(int32_t type, int32_t code)
{
    if (type == PMSG_TRAY && code == TRAY_ACTIVATE)
        return FILE_TRAY_ACTIVATE;
    if (type == PMSG_TRAY && code == TRAY_MENU)
        return FILE_TRAY_MENU;
    return code;
}

int32_t replayGameCode(int32_t type, int32_t code)
{
    if (type == PMSG_TRAY && code == FILE_TRAY_ACTIVATE)
        return TRAY_ACTIVATE;
    if (type == PMSG_TRAY && code == FILE_TRAY_MENU)
        return TRAY_MENU;
    return code;
}

// The mouse's messages: a player on the mouse sends one nearly every frame,
// each a few pixels from the last.
static bool carriesPosition(int64_t type)
{
    return type == PMSG_MOUSE_MOVE || type == PMSG_LBUTTON_DOWN || type == PMSG_LBUTTON_UP;
}

// Changes state only for timer readings and mouse messages, so every event of a stream must pass
// through here once and in order. An unknown call returns 0 before state is touched. The field
// values are not checked against the range the decoder accepts.
size_t replayEncodeEvent(const ReplayEvent *event, ReplayStreamState *state, uint8_t *out)
{
    if (event->call < 0 || event->call >= RCALL_COUNT)
        return 0;
    if (event->call == RCALL_TIME_MS) {
        uint32_t now = uint32_t(event->field[0]);
        // Unsigned subtraction carries the difference over the wrap of the 32-bit timer: from
        // 4294967290 to 4 is 10, written as the single byte 74. A timer that steps back gives a
        // negative delta and takes the long form.
        int32_t delta = int32_t(now - state->lastTime);
        state->lastTime = now;
        if (delta >= 0 && delta < SHORT_RANGE) {
            out[0] = uint8_t(OP_SHORT_TIME + delta);
            return 1;
        }
        out[0] = uint8_t(RCALL_TIME_MS);
        return 1 + putVarint(out + 1, zigzag(delta));
    }
    // Sleeps outside 0 to 63 fall through to the general form below, under the plain opcode.
    if (event->call == RCALL_SLEEP_MS && event->field[0] >= 0 && event->field[0] < SHORT_RANGE) {
        out[0] = uint8_t(OP_SHORT_SLEEP + event->field[0]);
        return 1;
    }
    // The differences go into a copy, so the caller's event keeps its absolute values.
    int64_t field[REPLAY_MAX_FIELDS];
    memcpy(field, event->field, sizeof field);
    // A deadline lies a few milliseconds past the last timer reading.
    if (event->call == RCALL_SLEEP_UNTIL)
        field[0] = int32_t(uint32_t(event->field[0]) - state->lastTime);
    // In a polled message, field 0 is the type and fields 3 and 4 the position. Other message
    // types store these two as they are and leave lastX and lastY alone.
    if (event->call == RCALL_POLL_MESSAGE && carriesPosition(field[0])) {
        field[3] = event->field[3] - state->lastX;
        field[4] = event->field[4] - state->lastY;
        state->lastX = event->field[3];
        state->lastY = event->field[4];
    }
    size_t n = 0;
    out[n++] = uint8_t(event->call);
    for (int i = 0; i < replayCalls[event->call].fieldCount; i++)
        n += putVarint(out + n, zigzag(field[i]));
    if (replayCalls[event->call].hasText) {
        // Cuts the name to 47 bytes, because the decoder refuses a length that leaves no room for
        // the terminator.
        size_t length = strnlen(event->text, REPLAY_MAX_TEXT - 1);
        n += putVarint(out + n, length);
        memcpy(out + n, event->text, length);
        n += length;
    }
    return n;
}

// Works on a local position and writes state only after the last check that can fail, so a false
// return leaves both *pos and state unchanged. The event itself is cleared early and may be left
// half filled.
bool replayDecodeEvent(const uint8_t *raw, size_t size, size_t *pos, ReplayStreamState *state, ReplayEvent *event)
{
    size_t p = *pos;
    if (p >= size)
        return false;
    int op = raw[p++];
    memset(event, 0, sizeof *event);
    if (op >= OP_SHORT_TIME && op < OP_SHORT_SLEEP) {
        event->call = RCALL_TIME_MS;
        // The sum wraps at 32 bits just as the encoder's subtraction did, and the field receives
        // the absolute reading as a value from 0 to 4294967295.
        state->lastTime += uint32_t(op - OP_SHORT_TIME);
        event->field[0] = state->lastTime;
        *pos = p;
        return true;
    }
    if (op >= OP_SHORT_SLEEP && op < OP_SHORT_LIMIT) {
        event->call = RCALL_SLEEP_MS;
        event->field[0] = op - OP_SHORT_SLEEP;
        *pos = p;
        return true;
    }
    // Refuses the unassigned bytes, from RCALL_COUNT to 63 and from 192 up, before the byte is
    // used as an index into replayCalls.
    if (op >= RCALL_COUNT)
        return false;
    event->call = op;
    for (int i = 0; i < replayCalls[op].fieldCount; i++) {
        uint64_t value;
        if (!getVarint(raw, size, &p, &value))
            return false;
        event->field[i] = unzigzag(value);
        bool position = op == RCALL_POLL_MESSAGE && i >= 3 && carriesPosition(event->field[0]);
        // Field 0 is already decoded when i reaches 3, so the message type is known in time.
        if (position) {
            // A difference of two 32-bit values; what it gives must be one.
            const int64_t widest = int64_t(1) << 33;
            // Bounding the difference first keeps the 64-bit addition below from overflowing. With
            // lastX at 400, a stored -3 gives 397.
            if (event->field[i] < -widest || event->field[i] > widest)
                return false;
            event->field[i] += i == 3 ? state->lastX : state->lastY;
            if (event->field[i] < FIELD_MIN || event->field[i] > 2147483647LL)
                return false;
        } else if (op != RCALL_TIME_SECONDS && (event->field[i] < FIELD_MIN || event->field[i] > FIELD_MAX)) {
            return false;
        }
    }
    if (replayCalls[op].hasText) {
        uint64_t length;
        // The length is checked against both the text buffer and the bytes left; size - p cannot
        // go below zero because getVarint never moves p past size.
        if (!getVarint(raw, size, &p, &length) || length >= uint64_t(REPLAY_MAX_TEXT) || length > size - p)
            return false;
        memcpy(event->text, raw + p, size_t(length));
        // A zero inside the name would make the string in memory shorter than its stored length,
        // and encoding it again would give different bytes.
        if (memchr(event->text, 0, size_t(length)) != nullptr)
            return false;
        event->text[length] = '\0';
        p += size_t(length);
    }
    if (op == RCALL_POLL_MESSAGE && carriesPosition(event->field[0])) {
        state->lastX = event->field[3];
        state->lastY = event->field[4];
    }
    if (op == RCALL_TIME_MS) {
        // The general range check lets values up to 4294967295 through; a difference must fit
        // int32_t, or the cast below would change it.
        if (event->field[0] > 2147483647LL)
            return false;
        state->lastTime += uint32_t(int32_t(event->field[0]));
        event->field[0] = state->lastTime;
    }
    if (op == RCALL_SLEEP_UNTIL) {
        if (event->field[0] > 2147483647LL)
            return false;
        // The deadline is made absolute without moving lastTime, as in the encoder: after a
        // reading of 1000, a stored 4 means 1004, and the next timer reading still counts from
        // 1000.
        event->field[0] = state->lastTime + uint32_t(int32_t(event->field[0]));
    }
    *pos = p;
    return true;
}

// The compressor: literal runs and copies from earlier bytes, found through
// chains of positions that share their first three bytes.
const int LZ_HASH_BITS = 15;
const size_t LZ_WINDOW = 2 * REPLAY_BLOCK;
// Limits how many earlier positions are tried per byte, so repetitive input with long chains
// cannot make the search slow. A higher value finds longer copies at the cost of time; the format
// does not depend on it.
const int LZ_CHAIN_DEPTH = 48;
const size_t LZ_MIN_MATCH = 3;
const size_t LZ_MAX_MATCH = 1u << 16;
// A literal token is the run length less one and must stay below 0x80, the bit that marks a copy.
const int LZ_MAX_LITERALS = 128;

// Newest position for each hash, relative to base, with -1 for none. Both tables are shared by all
// calls of replayCompress, so two calls must not run at the same time.
static int32_t lzHead[1 << LZ_HASH_BITS];
// For each position, the one before it with the same hash. It needs no clearing: an entry is
// written when its position is inserted, and a chain only leads to inserted positions.
static int32_t lzPrevious[LZ_WINDOW];

// Reads three bytes, so p must have that many left. Different triples can share a hash; the search
// compares the bytes themselves.
static uint32_t lzHash(const uint8_t *p)
{
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return (v * 2654435761u) >> (32 - LZ_HASH_BITS);
}

// Bytes that do not compress cost a token for every run of literals, but the
// copies can cost more than they save: a copy of three bytes from the far
// half of the window takes four (its token and a three-byte offset), and a
// single literal between two such copies two, six bytes for every four.
size_t replayCompressBound(size_t length)
{
    return length + length / 2 + 16;
}

// Splits a long run into pieces of at most 128, each behind its own token: 300 bytes become runs
// of 128, 128 and 44, 303 bytes in all. A count of zero writes nothing.
static size_t putLiterals(uint8_t *out, const uint8_t *from, size_t count)
{
    size_t n = 0;
    while (count > 0) {
        size_t run = count < size_t(LZ_MAX_LITERALS) ? count : size_t(LZ_MAX_LITERALS);
        out[n++] = uint8_t(run - 1);
        memcpy(out + n, from, run);
        n += run;
        from += run;
        count -= run;
    }
    return n;
}

// Takes the longest copy found at each position at once, without looking whether waiting a byte
// would give a better one. Bytes without a copy stay pending from literalStart until a copy or the
// end of the block flushes them.
size_t replayCompress(const uint8_t *window, size_t start, size_t end, uint8_t *out)
{
    // Positions are kept relative to base so the chains stay within LZ_WINDOW.
    size_t base = end > LZ_WINDOW ? end - LZ_WINDOW : 0;
    if (start < base)
        start = base;
    for (int32_t &head : lzHead)
        head = -1;
    // The last two positions have fewer than three bytes after them and are skipped, or the hash
    // would read past end.
    auto insert = [&](size_t at) {
        if (at + LZ_MIN_MATCH > end)
            return;
        uint32_t h = lzHash(window + at);
        lzPrevious[at - base] = lzHead[h];
        lzHead[h] = int32_t(at - base);
    };
    // Enters the history first, so that the new block can copy from it from its first byte on.
    for (size_t at = base; at < start; at++)
        insert(at);

    size_t n = 0;
    size_t literalStart = start;
    size_t pos = start;
    while (pos < end) {
        size_t bestLength = 0, bestOffset = 0;
        if (pos + LZ_MIN_MATCH <= end) {
            // Keeps a copy inside the block and within the longest length allowed.
            size_t limit = end - pos < LZ_MAX_MATCH ? end - pos : LZ_MAX_MATCH;
            int32_t candidate = lzHead[lzHash(window + pos)];
            for (int depth = 0; candidate >= 0 && depth < LZ_CHAIN_DEPTH; depth++) {
                size_t from = base + size_t(candidate);
                size_t length = 0;
                // The source may run on into the bytes being matched, since from lies before pos.
                // Eight equal bytes thus become one literal and a copy of length 7 at offset 1.
                while (length < limit && window[from + length] == window[pos + length])
                    length++;
                // Chains run from the newest position to the oldest, so requiring a strictly
                // longer match keeps the nearest of equals, whose offset is the smallest to store.
                if (length > bestLength) {
                    bestLength = length;
                    bestOffset = pos - from;
                    if (length == limit)
                        break;
                }
                candidate = lzPrevious[candidate];
            }
        }
        if (bestLength >= LZ_MIN_MATCH) {
            n += putLiterals(out + n, window + literalStart, pos - literalStart);
            size_t extra = bestLength - LZ_MIN_MATCH;
            // Lengths 3 to 129 fit in the token. From 130 on the token is 0xFF and a varint
            // carries the rest: 130 is FF 00, and 200 is FF followed by 70.
            if (extra < 0x7F) {
                out[n++] = uint8_t(0x80 | extra);
            } else {
                out[n++] = 0xFF;
                n += putVarint(out + n, extra - 0x7F);
            }
            n += putVarint(out + n, bestOffset);
            // Positions inside the copy are entered as well, so later bytes can match from the
            // middle of it.
            for (size_t i = 0; i < bestLength; i++)
                insert(pos + i);
            pos += bestLength;
            literalStart = pos;
        } else {
            insert(pos);
            pos++;
        }
    }
    n += putLiterals(out + n, window + literalStart, pos - literalStart);
    return n;
}

// Needs start to be no greater than end. Bytes may already have been written to out when it
// returns false, so the caller must then discard the block.
bool replayDecompress(const uint8_t *in, size_t inLength, uint8_t *out, size_t start, size_t end)
{
    size_t p = 0, o = start;
    while (p < inLength) {
        uint8_t token = in[p++];
        if (token < 0x80) {
            size_t count = size_t(token) + 1;
            // Compares with the space left rather than adding to p or o, so the check cannot
            // overflow.
            if (count > inLength - p || count > end - o)
                return false;
            memcpy(out + o, in + p, count);
            p += count;
            o += count;
            continue;
        }
        uint64_t length = (token & 0x7F) + LZ_MIN_MATCH;
        if ((token & 0x7F) == 0x7F) {
            uint64_t extra;
            // Bounding extra here keeps the addition to length from wrapping before the full
            // length is checked.
            if (!getVarint(in, inLength, &p, &extra) || extra > end - o)
                return false;
            length += extra;
        }
        uint64_t offset;
        // An offset of zero would copy a byte onto itself, and one above o would read before out.
        // Offsets that reach below start are valid: they point into earlier blocks.
        if (!getVarint(in, inLength, &p, &offset) || offset == 0 || offset > o)
            return false;
        if (length > end - o)
            return false;
        // Byte by byte: a copy may overlap the bytes it is producing.
        for (uint64_t i = 0; i < length; i++, o++)
            out[o] = out[o - offset];
    }
    // Input that runs out early must not pass, or the end of the block would hold bytes that were
    // never written.
    return o == end;
}

// Pass 0 to begin. Because the value is inverted on entry and on return, the result for one piece
// can be passed in as crc for the next and gives the checksum of both together.
uint32_t replayCrc32(uint32_t crc, const uint8_t *bytes, size_t length)
{
    static uint32_t table[256];
    static bool tableReady = false;
    // The table is filled on the first call, one entry for each value of a byte, so the loop below
    // handles eight bits per step.
    if (!tableReady) {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        tableReady = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < length; i++)
        crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Always returns false, so a caller can report and return in one statement. With an errorSize of 0
// nothing is written.
static bool fail(char *error, size_t errorSize, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    if (errorSize > 0)
        vsnprintf(error, errorSize, format, args);
    va_end(args);
    return false;
}

// Checks the header, then unpacks every block into one growing buffer, then decodes all events
// from it. It overwrites data without freeing it, so an earlier recording must be released first;
// after success the caller owns data->raw.
bool replayDecodeFile(const uint8_t *file, size_t size, ReplayData *data, char *error, size_t errorSize)
{
    memset(data, 0, sizeof *data);
    const size_t magicLength = 8;
    if (size > REPLAY_MAX_FILE)
        return fail(error, errorSize, "the file is larger than the %zu MB a recording may have", REPLAY_MAX_FILE >> 20);
    if (size < magicLength || memcmp(file, REPLAY_MAGIC, magicLength) != 0)
        return fail(error, errorSize, "not an Orbels recording (the file does not start with %s)", REPLAY_MAGIC);
    size_t pos = magicLength;
    // Covers the two version bytes and the length of the name, which are read without further
    // checks.
    if (size - pos < 3)
        return fail(error, errorSize, "truncated: the header ends early");
    int version = file[pos] | file[pos + 1] << 8;
    pos += 2;
    if (version < REPLAY_OLDEST_FORMAT || version > REPLAY_FORMAT_VERSION)
        return fail(error, errorSize, "recording format version %d; this build reads versions %d to %d", version,
                    REPLAY_OLDEST_FORMAT, REPLAY_FORMAT_VERSION);
    size_t nameLength = file[pos++];
    if (nameLength > size_t(REPLAY_MAX_GAME_VERSION))
        return fail(error, errorSize, "damaged header: a game version of %zu characters", nameLength);
    if (size - pos < nameLength)
        return fail(error, errorSize, "truncated: the header ends early");
    for (size_t i = 0; i < nameLength; i++)
        if (file[pos + i] < 0x20 || file[pos + i] > 0x7E)
            return fail(error, errorSize, "damaged header: the game version is not text");
    memcpy(data->gameVersion, file + pos, nameLength);
    data->gameVersion[nameLength] = 0;
    data->formatVersion = version;
    pos += nameLength;
    if (size - pos < 1)
        return fail(error, errorSize, "truncated: the header ends early");
    size_t settingsLength = file[pos++];
    // 0xFF means there was no settings file, while 0 means an empty one. REPLAY_MAX_SETTINGS must
    // stay below 0xFF to keep the two apart.
    if (settingsLength != 0xFF) {
        if (settingsLength > size_t(REPLAY_MAX_SETTINGS))
            return fail(error, errorSize, "damaged header: settings of %zu bytes", settingsLength);
        if (size - pos < settingsLength)
            return fail(error, errorSize, "truncated: the header ends early");
        data->hasSettings = true;
        data->settingsLength = settingsLength;
        memcpy(data->settings, file + pos, settingsLength);
        pos += settingsLength;
    }

    uint8_t *raw = nullptr;
    size_t rawSize = 0, rawCapacity = 0;
    uint64_t eventCount = 0, frameCount = 0;
    // Once the header is read, failures go through here, so that the buffer is released and the
    // header fields already filled are cleared. Each format passed in must take exactly one %zu.
    auto failFree = [&](const char *format, size_t at) {
        free(raw);
        memset(data, 0, sizeof *data);
        return fail(error, errorSize, format, at);
    };
    for (;;) {
        if (pos >= size)
            return failFree("truncated after byte %zu: the end record is missing", size);
        size_t recordAt = pos;
        uint8_t kind = file[pos++];
        if (kind == 'E') {
            if (!getVarint(file, size, &pos, &eventCount) || !getVarint(file, size, &pos, &frameCount))
                return failFree("truncated in the end record at byte %zu", recordAt);
            if (size - pos < 4)
                return failFree("truncated in the end record at byte %zu", recordAt);
            uint32_t stored = uint32_t(file[pos]) | uint32_t(file[pos + 1]) << 8 | uint32_t(file[pos + 2]) << 16 |
                              uint32_t(file[pos + 3]) << 24;
            // The checksum covers everything from the first byte of the file through the two
            // counts; pos stands just before the four stored bytes.
            if (replayCrc32(0, file, pos) != stored)
                return failFree("damaged: the checksum of the %zu bytes does not match", pos);
            pos += 4;
            if (pos != size)
                return failFree("damaged: bytes follow the end record at byte %zu", recordAt);
            break;
        }
        if (kind != 'D')
            return failFree("damaged: unknown record at byte %zu", recordAt);
        uint64_t length, packed;
        if (!getVarint(file, size, &pos, &length) || !getVarint(file, size, &pos, &packed))
            return failFree("truncated in the block header at byte %zu", recordAt);
        // Bounds the length before it is used in the sums below, which therefore cannot overflow.
        if (length == 0 || length > REPLAY_BLOCK)
            return failFree("damaged: the block at byte %zu has an impossible length", recordAt);
        if (packed > size - pos)
            return failFree("truncated in the block at byte %zu", recordAt);
        if (rawSize + length > REPLAY_MAX_RAW)
            return failFree("the recording holds more than the limit of events (block at byte %zu)", recordAt);
        if (rawSize + length > rawCapacity) {
            // Starts at four blocks, 128 KB, and doubles; a fifth full block raises it to 256 KB.
            size_t capacity = rawCapacity ? rawCapacity : 4 * REPLAY_BLOCK;
            while (capacity < rawSize + length)
                capacity *= 2;
            // The result goes into its own pointer because a failed realloc leaves the old buffer
            // allocated, and failFree still has to release it.
            uint8_t *grown = static_cast<uint8_t *>(realloc(raw, capacity));
            if (!grown)
                return failFree("out of memory reading the block at byte %zu", recordAt);
            raw = grown;
            rawCapacity = capacity;
        }
        // The whole buffer is passed, not just the new part, since copies may reach back into
        // blocks already unpacked.
        if (!replayDecompress(file + pos, size_t(packed), raw, rawSize, rawSize + size_t(length)))
            return failFree("damaged: the block at byte %zu does not unpack", recordAt);
        rawSize += size_t(length);
        pos += size_t(packed);
    }

    // Every event must read back, and the counts of the end record must agree.
    ReplayStreamState state = {};
    ReplayEvent event;
    uint64_t events = 0, frames = 0;
    // One state runs through all blocks, as time and position differences continue across block
    // borders.
    for (size_t at = 0; at < rawSize;) {
        size_t eventAt = at;
        // A version 1 file's timed waits and sleeps to a deadline take today's
        // numbers here, the ones the replay layer reads.
        bool renumbered =
            version < 2 && (raw[at] == RCALL_VERSION_1_WAIT_TIMEOUT || raw[at] == RCALL_VERSION_1_SLEEP_UNTIL);
        // Has to happen before decoding, which picks the field layout by opcode: 33 becomes 35 and
        // 34 becomes 36, so they are not read as names.
        if (renumbered)
            raw[at] = raw[at] == RCALL_VERSION_1_WAIT_TIMEOUT ? RCALL_WAIT_TIMEOUT : RCALL_SLEEP_UNTIL;
        if (!replayDecodeEvent(raw, rawSize, &at, &state, &event))
            return failFree("damaged: a bad event at byte %zu of the unpacked events", eventAt);
        // Opcodes 33 and 34 were renumbered above, so in a version 1 file this catches a raw 35 or
        // 36, which that version never used.
        if (version < 2 && event.call >= RCALL_FIRST_OF_VERSION_2 && !renumbered)
            return failFree("damaged: a call of a later format at byte %zu of the unpacked events", eventAt);
        events++;
        if (event.call == RCALL_END_FRAME)
            frames++;
    }
    if (events != eventCount || frames != frameCount)
        return failFree("damaged: the end record does not match the %zu events", size_t(events));
    // Ownership of the buffer passes to data. The counts fit 32 bits, since each event takes at
    // least one byte and the buffer is limited to 64 MB.
    data->raw = raw;
    data->rawSize = rawSize;
    data->eventCount = uint32_t(events);
    data->frameCount = uint32_t(frames);
    return true;
}

// Clearing the struct leaves raw null, so a second call does no harm.
void replayFreeData(ReplayData *data)
{
    free(data->raw);
    memset(data, 0, sizeof *data);
}

// snprintf returns the length it wanted, so n can pass size once text is cut off; each later step
// checks n < size before computing size - n. A cursor position with its answer reads
// "cursorPosition() -> 10, 20".
void replayDescribeEvent(const ReplayEvent *event, bool withAnswer, char *text, size_t size)
{
    if (size == 0)
        return;
    if (event->call < 0 || event->call >= RCALL_COUNT) {
        snprintf(text, size, "an unknown call");
        return;
    }
    const ReplayCallInfo &info = replayCalls[event->call];
    size_t n = snprintf(text, size, "%s(", info.name);
    for (int i = 0; i < info.argumentCount && n < size; i++)
        n += snprintf(text + n, size - n, i ? ", %lld" : "%lld", (long long)event->field[i]);
    if (n < size)
        n += snprintf(text + n, size - n, ")");
    if (withAnswer && info.fieldCount > info.argumentCount && n < size) {
        n += snprintf(text + n, size - n, " -> ");
        for (int i = info.argumentCount; i < info.fieldCount && n < size; i++)
            n += snprintf(text + n, size - n, i > info.argumentCount ? ", %lld" : "%lld", (long long)event->field[i]);
        if (info.hasText && n < size)
            snprintf(text + n, size - n, ", \"%s\"", event->text);
    } else if (withAnswer && event->call == RCALL_POLL_EMPTY && n < size) {
        snprintf(text + n, size - n, " -> nothing");
    } else if (withAnswer && event->call == RCALL_JOYSTICK_ABSENT && n < size) {
        snprintf(text + n, size - n, " -> no answer");
    }
}

// Decodes the events again to find where blocks may end and to count events and frames; the counts
// in data are not used. On a return of 0, out may already hold part of a file.
size_t replayBuildFile(const ReplayData *data, uint8_t *out, size_t capacity)
{
    size_t versionLength = strlen(data->gameVersion);
    size_t n = 0;
    auto room = [&](size_t bytes) { return bytes <= capacity - n; };
    // The 12 are the magic, two version bytes and the two length bytes. Room for the largest
    // settings is asked for even when there are none.
    if (versionLength > size_t(REPLAY_MAX_GAME_VERSION) || !room(12 + versionLength + REPLAY_MAX_SETTINGS))
        return 0;
    memcpy(out, REPLAY_MAGIC, 8);
    // An edited recording keeps its version, and with it how a replay answers.
    int formatVersion = data->formatVersion >= REPLAY_OLDEST_FORMAT ? data->formatVersion : REPLAY_FORMAT_VERSION;
    out[8] = uint8_t(formatVersion);
    out[9] = uint8_t(formatVersion >> 8);
    out[10] = uint8_t(versionLength);
    n = 11;
    memcpy(out + n, data->gameVersion, versionLength);
    n += versionLength;
    if (data->hasSettings) {
        if (data->settingsLength > size_t(REPLAY_MAX_SETTINGS))
            return 0;
        out[n++] = uint8_t(data->settingsLength);
        memcpy(out + n, data->settings, data->settingsLength);
        n += data->settingsLength;
    } else {
        out[n++] = 0xFF;
    }
    // A version 1 file gets the numbers of its time back for the timed wait and
    // the sleep to a deadline; the names it cannot hold at all.
    uint8_t *renumbered = nullptr;
    if (formatVersion < 2 && data->rawSize > 0) {
        renumbered = static_cast<uint8_t *>(malloc(data->rawSize));
        if (!renumbered)
            return 0;
        memcpy(renumbered, data->raw, data->rawSize);
        ReplayStreamState state = {};
        ReplayEvent event;
        for (size_t at = 0; at < data->rawSize;) {
            size_t eventAt = at;
            // Decoding reads data->raw, which holds today's numbers, while only the copy is
            // changed. The two names are refused because their opcodes mean the timed calls in
            // version 1.
            if (!replayDecodeEvent(data->raw, data->rawSize, &at, &state, &event) || event.call == RCALL_KEY_NAME ||
                event.call == RCALL_JOYSTICK_STATUS) {
                free(renumbered);
                return 0;
            }
            if (event.call == RCALL_WAIT_TIMEOUT)
                renumbered[eventAt] = RCALL_VERSION_1_WAIT_TIMEOUT;
            else if (event.call == RCALL_SLEEP_UNTIL)
                renumbered[eventAt] = RCALL_VERSION_1_SLEEP_UNTIL;
        }
    }
    // Only opcode bytes differ between the copy and data->raw, so positions found by decoding one
    // hold in the other.
    const uint8_t *stream = renumbered ? renumbered : data->raw;
    // Blocks end on event boundaries, as the recording layer cuts them.
    ReplayStreamState state = {};
    ReplayEvent event;
    uint64_t events = 0, frames = 0;
    size_t previousStart = 0, blockStart = 0, pos = 0;
    while (blockStart < data->rawSize) {
        size_t blockEnd = blockStart;
        int blockFrames = 0;
        // A block ends after REPLAY_BLOCK_FRAMES frames or before the event that would take it
        // past REPLAY_BLOCK bytes. An event is far shorter than a block, so each block holds at
        // least one.
        while (blockEnd < data->rawSize && blockFrames < REPLAY_BLOCK_FRAMES) {
            pos = blockEnd;
            // Decoding advances the state, so it is saved in case this event is left for the next
            // block.
            ReplayStreamState before = state;
            if (!replayDecodeEvent(data->raw, data->rawSize, &pos, &state, &event)) {
                free(renumbered);
                return 0;
            }
            if (pos - blockStart > REPLAY_BLOCK) {
                // This event opens the next block and is read again there.
                state = before;
                break;
            }
            blockEnd = pos;
            events++;
            if (event.call == RCALL_END_FRAME) {
                frames++;
                blockFrames++;
            }
        }
        size_t length = blockEnd - blockStart;
        uint8_t *packed = static_cast<uint8_t *>(malloc(replayCompressBound(length)));
        if (!packed) {
            free(renumbered);
            return 0;
        }
        // The same window as the recording layer's: this block and the one before.
        size_t packedLength =
            replayCompress(stream + previousStart, blockStart - previousStart, blockEnd - previousStart, packed);
        // Room for the record letter, two varints of up to ten bytes and the packed bytes.
        if (!room(1 + 20 + packedLength)) {
            free(packed);
            free(renumbered);
            return 0;
        }
        out[n++] = 'D';
        n += putVarint(out + n, length);
        n += putVarint(out + n, packedLength);
        memcpy(out + n, packed, packedLength);
        n += packedLength;
        free(packed);
        // Slides the window on by one block. Offsets count back from the current byte, so they
        // stay correct for a reader that keeps all earlier blocks.
        previousStart = blockStart;
        blockStart = blockEnd;
    }
    free(renumbered);
    if (!room(1 + 20 + 4))
        return 0;
    out[n++] = 'E';
    n += putVarint(out + n, events);
    n += putVarint(out + n, frames);
    // Taken after the record letter and counts are written, so it covers them, and stored lowest
    // byte first, as replayDecodeFile puts it together.
    uint32_t crc = replayCrc32(0, out, n);
    for (int i = 0; i < 4; i++)
        out[n++] = uint8_t(crc >> (8 * i));
    return n;
}
