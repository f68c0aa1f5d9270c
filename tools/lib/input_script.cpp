// Parser of orbels-sim's input scripts ("MS EVENT ..." per line, # comments)
// into headless events. Called by orbels-sim before start-up and by the tests.
#include "tools/lib/input_script.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "platform/files.h"
#include "services/window.h"

namespace {

// The names must be lower case and at most 15 characters, because scriptKeyCode lowers the word
// into a 16-byte buffer and compares it exactly. Codes must stay within 0-511, the range of the
// held-key bitmap.
struct KeyName {
    const char *name;
    int code;
};

// PC set-1 scan codes; extended keys carry 256 on top.
const KeyName KEY_NAMES[] = {
    {"esc", 1},     {"enter", 28}, {"kpenter", 284}, {"space", 57},  {"up", 328},    {"down", 336}, {"left", 331},
    {"right", 333}, {"lctrl", 29}, {"rctrl", 285},   {"lshift", 42}, {"rshift", 54}, {"f12", 88},   {"pause", 69},
    {"q", 16},      {"w", 17},     {"e", 18},        {"r", 19},      {"t", 20},      {"y", 21},     {"u", 22},
    {"i", 23},      {"o", 24},     {"p", 25},        {"a", 30},      {"s", 31},      {"d", 32},     {"f", 33},
    {"g", 34},      {"h", 35},     {"j", 36},        {"k", 37},      {"l", 38},      {"z", 44},     {"x", 45},
    {"c", 46},      {"v", 47},     {"b", 48},        {"n", 49},      {"m", 50},
};

// Counts the time and the event word too. The longest fixed form, a joystick reading, takes six
// words; a pad name starts at the fifth and so has at most four.
const int MAX_WORDS = 8;

// A word of a bad line goes into the message with its control and non-ASCII
// bytes written as \xNN, so a message never sends raw bytes to a terminal.
void fail(char *error, size_t size, const char *format, const char *detail)
{
    // The format needs exactly one %s. Fixed messages pass through as the detail, so they too must
    // be printable ASCII without a backslash, or they come out escaped.
    char shown[256];
    escapeScriptBytes(detail, std::strlen(detail), shown, sizeof shown);
    std::snprintf(error, size, format, shown);
}

// A whole word as an unsigned number within [0, highest]: decimal, or hex
// after 0x. Zeros in front keep it decimal ("0100" is a hundred, as a
// zero-padded time means), where strtoull's base 0 would read octal.
bool parseNumber(const char *word, unsigned long highest, unsigned long *value)
{
    // strtoull accepts a sign and would wrap "-1" round to a huge value, so signed words are
    // refused first.
    if (word == nullptr || *word == '\0' || *word == '-' || *word == '+')
        return false;
    const bool hex = word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    char *end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(word, &end, hex ? 16 : 10);
    // errno catches a number too big for strtoull, and *end catches trailing characters and words
    // without digits: "12ab" stops at 'a', a bare "0x" at 'x'. The range is tested before
    // narrowing, and *value is left alone on failure.
    if (errno != 0 || *end != '\0' || v > highest)
        return false;
    *value = (unsigned long)v;
    return true;
}

// Decimal only, with an optional sign; both bounds are inclusive. Like parseNumber, it writes
// *value only when the whole word is accepted.
bool parseSigned(const char *word, long lowest, long highest, long *value)
{
    if (word == nullptr || *word == '\0')
        return false;
    char *end = nullptr;
    errno = 0;
    long long v = std::strtoll(word, &end, 10);
    if (errno != 0 || *end != '\0' || v < lowest || v > highest)
        return false;
    *value = (long)v;
    return true;
}

// One bit per scan code: the byte is code / 8, the bit code % 8. Code 333 (right) is bit 5 of byte
// 41, and 511 is the last bit of byte 63. The code is not checked here, so callers must pass
// 0-511.
bool keyHeld(const ScriptReader *reader, int code)
{
    return (reader->keysDown[code >> 3] >> (code & 7)) & 1;
}

void setKeyHeld(ScriptReader *reader, int code, bool held)
{
    if (held)
        reader->keysDown[code >> 3] |= (unsigned char)(1 << (code & 7));
    else
        reader->keysDown[code >> 3] &= (unsigned char)~(1 << (code & 7));
}

// Clears the message fields after the code, so a handler only adds what its event needs: repeat
// for keys, x and y for the mouse.
void setMessage(HeadlessEvent *event, int type, int code)
{
    event->kind = HEADLESS_MESSAGE;
    event->message = PlatformMessage{type, code, 0, 0, 0};
}

}  // namespace

// Must run before the first line is parsed. All zeros means no key held, the mouse at 0,0, no pads
// seen, and a last time of 0 that lets the first event have any time.
void scriptReaderReset(ScriptReader *reader)
{
    std::memset(reader, 0, sizeof *reader);
}

// Numbers are tried before names, so "1" is scan code 1 (esc), not the key marked 1, and "0x1c" is
// 28 (enter). A number above 511 falls through to the name search and ends as -1.
int scriptKeyCode(const char *name)
{
    unsigned long number;
    if (parseNumber(name, 511, &number))
        return (int)number;
    char lower[16];
    size_t n = 0;
    for (; name[n] != '\0' && n + 1 < sizeof lower; n++) {
        char c = name[n];
        lower[n] = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
    }
    // The word did not fit in the buffer, so it is longer than any name in the table.
    if (name[n] != '\0')
        return -1;
    lower[n] = '\0';
    for (const KeyName &key : KEY_NAMES) {
        if (std::strcmp(key.name, lower) == 0)
            return key.code;
    }
    return -1;
}

// Takes a length, so a NUL among the bytes is shown as \x00 rather than ending the text. The
// output is terminated unless capacity is 0, when nothing is written.
void escapeScriptBytes(const char *bytes, size_t length, char *out, size_t capacity)
{
    static const char HEX[] = "0123456789abcdef";
    if (capacity == 0)
        return;
    size_t n = 0;
    for (size_t i = 0; i < length; i++) {
        unsigned char c = (unsigned char)bytes[i];
        // The backslash is escaped too, so that a \xNN in the output can only stand for a byte and
        // not for those four characters typed in the input.
        bool plain = c >= 0x20 && c < 0x7f && c != '\\';
        size_t need = plain ? 1 : 4;
        // The 4 keeps room for "..." and the NUL after every byte written, so a cut can still be
        // marked. With capacity 8, four plain characters fit whole; a fifth gives "abcd...",
        // although five and a NUL would have fitted. Below capacity 4 the result is an empty
        // string.
        if (n + need + 4 > capacity) {
            // Cut short, and shown to be: "..." stands for the rest.
            if (n + 4 <= capacity) {
                std::memcpy(out + n, "...", 3);
                n += 3;
            }
            break;
        }
        if (plain) {
            out[n++] = (char)c;
        } else {
            out[n++] = '\\';
            out[n++] = 'x';
            out[n++] = HEX[c >> 4];
            out[n++] = HEX[c & 15];
        }
    }
    out[n] = '\0';
}

int parseScriptLine(ScriptReader *reader, const char *line, HeadlessEvent *event, char *error, size_t errorSize)
{
    return parseScriptLine(reader, line, std::strlen(line), event, error, errorSize);
}

// Checks the line, splits it into words, then picks a branch by the second word. Each branch
// changes the reader only after its own checks, so a line that fails leaves the reader as it was,
// though *event may already be overwritten. A blank line touches neither.
int parseScriptLine(ScriptReader *reader, const char *line, size_t length, HeadlessEvent *event, char *error,
                    size_t errorSize)
{
    // A private copy, since strtok writes into its text and the caller's bytes need not end in a
    // NUL.
    char text[SCRIPT_MAX_LINE + 1];
    if (length > (size_t)SCRIPT_MAX_LINE) {
        std::snprintf(error, errorSize, "line too long (%d characters at most)", SCRIPT_MAX_LINE);
        return SCRIPT_ERROR;
    }
    // A NUL would end the line for every call below and hide what follows it.
    if (std::memchr(line, '\0', length) != nullptr) {
        fail(error, errorSize, "%s", "a NUL byte in the line: a script is text");
        return SCRIPT_ERROR;
    }
    std::memcpy(text, line, length);
    text[length] = '\0';
    // Cuts at the first '#' wherever it stands, even inside a pad name, and before the words are
    // counted.
    char *comment = std::strchr(text, '#');
    if (comment != nullptr)
        *comment = '\0';

    // Entries past the last word stay null, so a1 to a4 below can be null. The branches test the
    // argument count before they compare any of them with strcmp.
    const char *words[MAX_WORDS + 1] = {};
    int count = 0;
    for (char *word = std::strtok(text, " \t\r\n"); word != nullptr; word = std::strtok(nullptr, " \t\r\n")) {
        if (count == MAX_WORDS) {
            fail(error, errorSize, "%s", "too many words on the line");
            return SCRIPT_ERROR;
        }
        words[count++] = word;
    }
    if (count == 0)
        return SCRIPT_BLANK;

    unsigned long time;
    if (!parseNumber(words[0], 0xFFFFFFFFul, &time)) {
        fail(error, errorSize,
             "'%s' is not a time: a line starts with the virtual milliseconds "
             "from start-up, e.g. \"1000 key down space\"",
             words[0]);
        return SCRIPT_ERROR;
    }
    // Equal times pass, so several events can share one millisecond.
    if (time < reader->lastTime) {
        std::snprintf(error, errorSize,
                      "time %lu is earlier than the event before it (%lu): "
                      "events must come in time order",
                      time, (unsigned long)reader->lastTime);
        return SCRIPT_ERROR;
    }
    if (count < 2) {
        fail(error, errorSize, "%s", "a time without an event");
        return SCRIPT_ERROR;
    }

    *event = HeadlessEvent{};
    event->time = (uint32_t)time;
    const char *what = words[1];
    int arguments = count - 2;
    const char *a1 = words[2], *a2 = words[3], *a3 = words[4], *a4 = words[5];

    if (std::strcmp(what, "key") == 0) {
        bool down = arguments == 2 && std::strcmp(a1, "down") == 0;
        bool up = arguments == 2 && std::strcmp(a1, "up") == 0;
        if (!down && !up) {
            fail(error, errorSize, "%s", "expected \"key down CODE\" or \"key up CODE\"");
            return SCRIPT_ERROR;
        }
        // The result is either -1 or within 0-511, which keyHeld and setKeyHeld rely on.
        int code = scriptKeyCode(a2);
        if (code < 0) {
            fail(error, errorSize,
                 "unknown key '%s': give a scan code 0-511 or a name "
                 "(esc enter kpenter space up down left right lctrl rctrl lshift rshift f12 pause a-z)",
                 a2);
            return SCRIPT_ERROR;
        }
        setMessage(event, down ? PMSG_KEY_DOWN : PMSG_KEY_UP, code);
        // The held state must be read before it is updated: two "key down a" lines in a row give
        // repeat 0, then 1. Updating first would mark every press as a repeat.
        if (down)
            event->message.repeat = keyHeld(reader, code) ? 1 : 0;
        setKeyHeld(reader, code, down);
    } else if (std::strcmp(what, "mouse") == 0) {
        unsigned long x, y;
        if (arguments != 2 || !parseNumber(a1, 639, &x) || !parseNumber(a2, 511, &y)) {
            fail(error, errorSize, "%s", "expected \"mouse X Y\" with X 0-639 and Y 0-511");
            return SCRIPT_ERROR;
        }
        setMessage(event, PMSG_MOUSE_MOVE, 0);
        event->message.x = reader->mouseX = (int)x;
        event->message.y = reader->mouseY = (int)y;
    } else if (std::strcmp(what, "button") == 0) {
        bool down = arguments == 1 && std::strcmp(a1, "down") == 0;
        bool up = arguments == 1 && std::strcmp(a1, "up") == 0;
        if (!down && !up) {
            fail(error, errorSize, "%s", "expected \"button down\" or \"button up\"");
            return SCRIPT_ERROR;
        }
        setMessage(event, down ? PMSG_LBUTTON_DOWN : PMSG_LBUTTON_UP, 0);
        // A button line has no position of its own; it takes that of the last mouse line, or 0,0
        // when there was none.
        event->message.x = reader->mouseX;
        event->message.y = reader->mouseY;
    } else if (std::strcmp(what, "wheel") == 0) {
        long steps;
        // Each notch becomes 120 in the message, so the limit of 273 gives 32760, still within a
        // signed 16-bit number.
        if (arguments != 1 || !parseSigned(a1, -273, 273, &steps) || steps == 0) {
            fail(error, errorSize, "%s",
                 "expected \"wheel STEPS\", STEPS a non-zero number of notches "
                 "(positive away from the user)");
            return SCRIPT_ERROR;
        }
        setMessage(event, PMSG_MOUSE_WHEEL, (int)(steps * 120));
    } else if (std::strcmp(what, "joy") == 0 && arguments >= 2 &&
               (std::strcmp(a2, "connect") == 0 || std::strcmp(a2, "disconnect") == 0)) {
        unsigned long index;
        bool connect = std::strcmp(a2, "connect") == 0;
        // This branch stands before the plain reading, which would reject "connect" as an X value.
        // Only connect may have words after it.
        if (!parseNumber(a1, 15, &index) || (!connect && arguments != 2)) {
            fail(error, errorSize, "%s",
                 "expected \"joy INDEX connect [NAME]\" or \"joy INDEX disconnect\", "
                 "INDEX 0-15");
            return SCRIPT_ERROR;
        }
        event->kind = connect ? HEADLESS_JOYSTICK_CONNECT : HEADLESS_JOYSTICK_DISCONNECT;
        event->joystick = (int)index;
        // The rest of the line is the pad's name.
        for (int w = 4; w < count; w++) {
            // Appends at the end of what is there, which relies on the event having been cleared
            // above. Words are joined by one space whatever the script had between them, and a
            // name too long for the field is cut.
            size_t used = std::strlen(event->name);
            std::snprintf(event->name + used, sizeof event->name - used, "%s%s", w > 4 ? " " : "", words[w]);
        }
        // A pad first seen being plugged in is not there at start-up.
        if (!(reader->padsReadAtStart & (1u << index)))
            reader->padsPlugged |= 1u << index;
    } else if (std::strcmp(what, "joy") == 0) {
        unsigned long index, x, y, buttons;
        if (arguments != 4 || !parseNumber(a1, 15, &index) || !parseNumber(a2, 65535, &x) ||
            !parseNumber(a3, 65535, &y) || !parseNumber(a4, 0xFFFFFFFFul, &buttons)) {
            fail(error, errorSize, "%s",
                 "expected \"joy INDEX X Y BUTTONS\": INDEX 0-15, X and Y 0-65535 "
                 "(centre 32768), BUTTONS a bit mask; or \"joy INDEX connect [NAME]\", \"joy INDEX disconnect\"");
            return SCRIPT_ERROR;
        }
        event->kind = HEADLESS_JOYSTICK;
        event->joystick = (int)index;
        event->reading = PlatformJoystick{(uint32_t)x, (uint32_t)y, (uint32_t)buttons};
        // Whichever kind of line names a pad first decides for good; later lines do not move it to
        // the other mask. A first reading of pad 2 makes the count 3, even if pads 0 and 1 never
        // appear. Readings of a pad that was plugged in first leave the count alone.
        if (!(reader->padsPlugged & (1u << index))) {
            reader->padsReadAtStart |= 1u << index;
            if ((int)index + 1 > reader->joystickCount)
                reader->joystickCount = (int)index + 1;
        }
    } else if (std::strcmp(what, "focus") == 0) {
        bool lost = arguments == 1 && std::strcmp(a1, "lost") == 0;
        bool gained = arguments == 1 && std::strcmp(a1, "gained") == 0;
        if (!lost && !gained) {
            fail(error, errorSize, "%s", "expected \"focus lost\" or \"focus gained\"");
            return SCRIPT_ERROR;
        }
        setMessage(event, PMSG_FOCUS, lost ? FOCUS_LOST : FOCUS_GAINED);
    } else if (std::strcmp(what, "tray") == 0) {
        // Each form is matched with its exact number of arguments, so "tray menu" alone reaches
        // the error without comparing a missing word.
        if (arguments == 1 && std::strcmp(a1, "dblclick") == 0) {
            setMessage(event, PMSG_TRAY, TRAY_ACTIVATE);
        } else if (arguments == 1 && std::strcmp(a1, "rclick") == 0) {
            setMessage(event, PMSG_TRAY, TRAY_MENU);
        } else if (arguments == 2 && std::strcmp(a1, "menu") == 0 && std::strcmp(a2, "uniconify") == 0) {
            setMessage(event, PMSG_MENU_ITEM, COMMAND_UNICONIFY);
        } else if (arguments == 2 && std::strcmp(a1, "menu") == 0 && std::strcmp(a2, "exit") == 0) {
            setMessage(event, PMSG_MENU_ITEM, COMMAND_EXIT);
        } else {
            fail(error, errorSize, "%s",
                 "expected \"tray dblclick\", \"tray rclick\", "
                 "\"tray menu uniconify\" or \"tray menu exit\"");
            return SCRIPT_ERROR;
        }
    } else if (std::strcmp(what, "close") == 0) {
        if (arguments != 0) {
            fail(error, errorSize, "%s", "\"close\" takes nothing after it");
            return SCRIPT_ERROR;
        }
        setMessage(event, PMSG_CLOSE, 0);
    } else {
        fail(error, errorSize, "unknown event '%s' (key, mouse, button, wheel, joy, focus, tray, close)", what);
        return SCRIPT_ERROR;
    }
    // Reached only by accepted events, so a rejected line does not move the time that later lines
    // are held to.
    reader->lastTime = event->time;
    return SCRIPT_EVENT;
}

// Reads the file in chunks, gathers each line and passes its event to headlessAddEvent at once.
// Events from lines before a bad one have therefore already been added when this returns false,
// and the joystick count covers only the lines read so far.
bool loadScriptFile(const char *path, int *joystickCount, char *error, size_t errorSize)
{
    *joystickCount = 0;
    char shownPath[512];
    escapeScriptBytes(path, std::strlen(path), shownPath, sizeof shownPath);
    FileProblem problem;
    int fd = openRegularFile(path, -1, nullptr, &problem);
    if (fd < 0) {
        std::snprintf(error, errorSize, "%s: cannot read the input script: it %s", shownPath, fileProblemText(problem));
        return false;
    }
    // Being static, it still holds the keys, pads and last time of an earlier call until the reset
    // clears them.
    static ScriptReader reader;
    scriptReaderReset(&reader);
    // Bytes, not C strings: lines end at '\n' only, so a NUL or an overlong
    // line is caught on the line where it is, and counted lines stay right.
    char line[SCRIPT_MAX_LINE + 2];
    // Kept outside the read loop, together with the overlong flag, because a line may be split
    // between two chunks.
    size_t lineLength = 0;
    bool overlong = false;
    char chunk[4096];
    char reason[384];
    int number = 1;
    bool ok = true;
    bool atEnd = false;
    while (ok && !atEnd) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any data came; trying again loses nothing.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            std::snprintf(error, errorSize, "%s:%d: the input script cannot be read: %s", shownPath, number,
                          std::strerror(errno));
            ok = false;
            break;
        }
        // At the end the loop below runs once with no new byte, to finish a pending line. chunk[0]
        // is stale then, but atEnd is tested first and it is never looked at.
        atEnd = got == 0;
        // At the end, a last line without its newline still counts.
        size_t count = atEnd ? 1 : (size_t)got;
        for (size_t i = 0; ok && i < count; i++) {
            bool lineEnds = atEnd || chunk[i] == '\n';
            if (!lineEnds) {
                if (lineLength < sizeof line)
                    line[lineLength++] = chunk[i];
                else
                    overlong = true;
                continue;
            }
            // Nothing is pending when the file ended with a newline or was empty. An empty script
            // is therefore accepted, with no events.
            if (atEnd && lineLength == 0 && !overlong)
                break;
            // Both tests are needed: the buffer holds 513 bytes, so lines of 512 and 513 bytes are
            // stored whole yet exceed the limit of 511, while longer ones only set the flag.
            if (overlong || lineLength > (size_t)SCRIPT_MAX_LINE) {
                std::snprintf(error, errorSize, "%s:%d: line too long (%d characters at most)", shownPath, number,
                              SCRIPT_MAX_LINE);
                ok = false;
                break;
            }
            HeadlessEvent event;
            int result = parseScriptLine(&reader, line, lineLength, &event, reason, sizeof reason);
            if (result == SCRIPT_ERROR) {
                std::snprintf(error, errorSize, "%s:%d: %s", shownPath, number, reason);
                ok = false;
            } else if (result == SCRIPT_EVENT && !headlessAddEvent(&event)) {
                std::snprintf(error, errorSize, "%s:%d: the script holds more than %d events", shownPath, number,
                              HEADLESS_MAX_EVENTS);
                ok = false;
            }
            lineLength = 0;
            overlong = false;
            // Blank and comment lines count too, so the number matches what an editor shows.
            number++;
        }
    }
    // Failures after opening leave the loops by break or through ok instead of returning, so the
    // descriptor is closed on those paths as well.
    close(fd);
    *joystickCount = reader.joystickCount;
    return ok;
}
