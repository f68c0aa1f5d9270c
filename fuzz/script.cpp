// libFuzzer target: arbitrary text as orbels-sim script lines. The parser must
// never crash, and every event it accepts must be one the backend can deliver.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tools/lib/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ScriptReader reader;
    scriptReaderReset(&reader);
    // Lines as the file reader cuts them: at '\n' only, NUL bytes and all.
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && data[end] != '\n')
            end++;
        const char *line = reinterpret_cast<const char *>(data + start);
        size_t length = end - start;
        start = end + 1;

        uint32_t before = reader.lastTime;
        HeadlessEvent event;
        char error[256];
        error[0] = '\0';
        int result = parseScriptLine(&reader, line, length, &event, error, sizeof error);
        if (result == SCRIPT_ERROR && error[0] == '\0')
            std::abort();
        // Messages reach a terminal: no control byte may pass through.
        for (const char *c = error; *c; c++)
            if ((unsigned char)*c < 0x20 || *c == 0x7f)
                std::abort();
        if (result != SCRIPT_ERROR && (std::memchr(line, '\0', length) || length > (size_t)SCRIPT_MAX_LINE))
            std::abort();
        if (result != SCRIPT_EVENT)
            continue;
        if (event.time < before)
            std::abort();
        if (event.kind == HEADLESS_JOYSTICK) {
            if (event.joystick < 0 || event.joystick > 15 || event.reading.x > 65535 || event.reading.y > 65535)
                std::abort();
        } else if (event.kind == HEADLESS_JOYSTICK_CONNECT || event.kind == HEADLESS_JOYSTICK_DISCONNECT) {
            if (event.joystick < 0 || event.joystick > 15 || std::memchr(event.name, 0, sizeof event.name) == nullptr)
                std::abort();
        } else {
            const PlatformMessage &m = event.message;
            if (m.type <= PMSG_WAKE || m.type >= PMSG_TYPE_COUNT)
                std::abort();
            if ((m.type == PMSG_KEY_DOWN || m.type == PMSG_KEY_UP) && (m.code < 0 || m.code > 511))
                std::abort();
            if (m.x < 0 || m.x > 639 || m.y < 0 || m.y > 511)
                std::abort();
        }
    }
    return 0;
}
