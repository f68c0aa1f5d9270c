// libFuzzer target: arbitrary bytes through the recording decoder. The file
// reader must refuse them with a reason, never crash; the inner layers are fed
// directly too, since the checksum would otherwise shield them from the fuzzer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/replay/replay_format.h"

static void decodeWhole(const uint8_t *bytes, size_t size)
{
    ReplayData data;
    char error[256];
    if (replayDecodeFile(bytes, size, &data, error, sizeof error)) {
        // An accepted file must read event by event to its end.
        ReplayStreamState state = {};
        ReplayEvent event;
        size_t pos = 0;
        while (pos < data.rawSize)
            if (!replayDecodeEvent(data.raw, data.rawSize, &pos, &state, &event))
                abort();
        replayFreeData(&data);
    } else if (error[0] == 0 || data.raw != nullptr) {
        abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    decodeWhole(bytes, size);

    // The same bytes with a correct checksum in their last four, so mutations
    // reach the block and event checks behind it.
    if (size >= 4 && size <= REPLAY_MAX_FILE) {
        uint8_t *patched = static_cast<uint8_t *>(malloc(size));
        memcpy(patched, bytes, size);
        uint32_t crc = replayCrc32(0, patched, size - 4);
        for (int i = 0; i < 4; i++)
            patched[size - 4 + i] = uint8_t(crc >> (8 * i));
        decodeWhole(patched, size);
        free(patched);
    }

    // The decompressor into a window whose first bytes are already there.
    static uint8_t window[1 << 16];
    if (size >= 2) {
        size_t start = bytes[0] * 4u;
        size_t end = start + bytes[1] * 64u;
        replayDecompress(bytes + 2, size - 2, window, start, end);
    }

    // The event reader on raw bytes, each event described as messages do.
    ReplayStreamState state = {};
    ReplayEvent event;
    size_t pos = 0;
    char text[200];
    while (replayDecodeEvent(bytes, size, &pos, &state, &event))
        replayDescribeEvent(&event, true, text, sizeof text);
    return 0;
}
