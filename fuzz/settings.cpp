// libFuzzer target: arbitrary bytes as the settings file. Whatever the bytes,
// every field must come out inside the range the rest of the game relies on.
#include <cstdint>
#include <cstdlib>

#include "services/settings.h"

static void requireRange(int value, int lowest, int highest)
{
    if (value < lowest || value > highest)
        std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    setDefaultSettings();
    bool taken = parseSettings(data, size);
    if (taken != (size >= (size_t)SETTINGS_FILE_SIZE && data[0] >= SETTINGS_VERSION))
        std::abort();
    requireRange(playerCount, 1, 5);
    for (int i = 0; i < 5; i++)
        requireRange(controls[i], 0, 10);
    requireRange(gameMode, 0, 1);
    requireRange(difficulty, 0, 4);
    requireRange(soundOn, 0, 1);
    requireRange(startLevel, 0, maxLevel);
    requireRange(cursorVisible, 0, 1);
    requireRange(spareByte, 0, 255);
    requireRange(background, 0, 2);
    // What is written back must parse to the same fields.
    unsigned char bytes[SETTINGS_FILE_SIZE];
    buildSettingsBytes(bytes);
    int before[13] = {playerCount, controls[0], controls[1], controls[2],   controls[3], controls[4], gameMode,
                      difficulty,  soundOn,     startLevel,  cursorVisible, spareByte,   background};
    if (!parseSettings(bytes, sizeof bytes))
        std::abort();
    int after[13] = {playerCount, controls[0], controls[1], controls[2],   controls[3], controls[4], gameMode,
                     difficulty,  soundOn,     startLevel,  cursorVisible, spareByte,   background};
    for (int i = 0; i < 13; i++) {
        if (before[i] != after[i])
            std::abort();
    }
    return 0;
}
