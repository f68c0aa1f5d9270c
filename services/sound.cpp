// The seven sound effects and the 24 voices they play on. Start-up calls
// loadSounds, the world and the flow call playSound, Ctrl+S and the menu's
// sound entry call switchSound, and the shutdown calls closeSounds.
#include "services/sound.h"

#include "platform/files.h"
#include "platform/platform.h"
#include "services/settings.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int soundSize[SOUND_COUNT];
unsigned char *soundData[SOUND_COUNT];
Voice voices[VOICE_COUNT];
int lastVoice = VOICE_COUNT - 1;
bool soundToggleArmed = true;
char programFolder[SOUND_PATH_CAPACITY];
#ifndef ORBELS_DATA_DIR
#define ORBELS_DATA_DIR "/usr/local/share/orbels"
#endif
#ifndef ORBELS_DATA_RELATIVE
#define ORBELS_DATA_RELATIVE "share/orbels"
#endif
char installedFolder[SOUND_PATH_CAPACITY] = ORBELS_DATA_DIR "/";

static const char *const soundFileNames[SOUND_COUNT] = {
    "start.wav", "end.wav", "collide.wav", "destroy1.wav", "destroy2.wav", "creator1.wav", "creator2.wav",
};

void clearSoundState()
{
    for (int id = 0; id < SOUND_COUNT; id++) {
        soundSize[id] = 0;
        soundData[id] = nullptr;
    }
    for (int v = 0; v < VOICE_COUNT; v++) {
        voices[v].handle = -1;
        voices[v].open = false;
        voices[v].busy = false;
    }
    lastVoice = VOICE_COUNT - 1;
    soundToggleArmed = true;
}

uint32_t fileSizeOrZero(const char *name)
{
    // Only a plain file has a size to play: a folder, a FIFO or a device in a
    // sound's place is no sound, and opening it never waits for a writer.
    long long size = 0;
    int fd = openRegularFile(name, SOUND_MAX_BYTES, &size, nullptr);
    if (fd < 0)
        return 0;
    close(fd);
    return (uint32_t)size;
}

static void readProgramFolder()
{
    char target[SOUND_PATH_CAPACITY];
    ssize_t length = readlink("/proc/self/exe", target, sizeof target - 1);
    if (length <= 0 || length >= (ssize_t)sizeof target - 1)
        return;  // unknown or possibly cut short: look in the current directory only
    target[length] = 0;
    ssize_t slash = length - 1;
    while (slash >= 0 && target[slash] != '/')
        slash--;
    if (slash < 0)
        return;
    for (ssize_t i = 0; i <= slash; i++)
        programFolder[i] = target[i];
    programFolder[slash + 1] = 0;
}

bool findSoundFile(const char *name, char *path, int capacity)
{
    if (programFolder[0] == 0)
        readProgramFolder();
    // The current directory comes first, so a sounds/ folder there overrides the
    // one the build puts beside the executable; the installed game's data folder
    // serves whoever starts it from anywhere else.
    // An install copied to another prefix finds its own data folder from the
    // executable's, <prefix>/bin/../share/orbels/, before the configured one.
    char relocatedFolder[SOUND_PATH_CAPACITY] = "";
    if (programFolder[0] != 0) {
        int length =
            std::snprintf(relocatedFolder, sizeof relocatedFolder, "%s../%s/", programFolder, ORBELS_DATA_RELATIVE);
        if (length <= 0 || length >= (int)sizeof relocatedFolder)
            relocatedFolder[0] = 0;
    }
    const char *const folders[] = {"", programFolder, relocatedFolder, installedFolder};
    for (const char *folder : folders) {
        if (folder != folders[0] && folder[0] == 0)
            continue;
        int length = std::snprintf(path, capacity, "%ssounds/%s", folder, name);
        if (length > 0 && length < capacity && fileSizeOrZero(path) != 0)
            return true;
    }
    if (capacity > 0)
        path[0] = 0;
    return false;
}

void loadSounds()
{
    char path[SOUND_PATH_CAPACITY];
    for (int id = 0; id < SOUND_COUNT; id++) {
        soundSize[id] = 0;
        soundData[id] = nullptr;
        if (!findSoundFile(soundFileNames[id], path, sizeof path))
            continue;
        uint32_t size = fileSizeOrZero(path);
        soundSize[id] = (int)size;
        // A file of no more than its header has no samples; playing it would
        // hand the voice a block that starts past the buffer, so it stays silent.
        if (size <= (uint32_t)WAVE_HEADER_SIZE)
            continue;
        unsigned char *block = (unsigned char *)std::malloc(size);
        // A file that shrank or grew since it was sized would leave the block
        // part unwritten or cut; such a sound is dropped rather than played as noise.
        size_t length = 0;
        if (block && readRegularFile(path, block, size, &length, nullptr) && length == size)
            soundData[id] = block;
        else
            std::free(block);
    }
    // Every voice counts as open, whether or not the platform gave it a device.
    for (int v = 0; v < VOICE_COUNT; v++) {
        voices[v].handle = platform->openVoice();
        voices[v].open = true;
        voices[v].busy = false;
    }
}

static void resetVoice(int v)
{
    platform->resetVoice(voices[v].handle);
    voices[v].busy = false;
}

void playSound(int id)
{
    if (!soundOn || id < 0 || id >= SOUND_COUNT || !soundData[id])
        return;
    lastVoice = lastVoice == VOICE_COUNT - 1 ? 0 : lastVoice + 1;
    int v = lastVoice;
    if (!voices[v].open)
        return;
    // Strict rotation: whatever this voice still plays is cut off.
    if (voices[v].busy)
        resetVoice(v);
    platform->playVoice(voices[v].handle, soundData[id] + WAVE_HEADER_SIZE,
                        (uint32_t)(soundSize[id] - WAVE_HEADER_SIZE));
    voices[v].busy = true;
}

void stopAllSounds()
{
    for (int v = 0; v < VOICE_COUNT; v++)
        if (voices[v].busy)
            resetVoice(v);
}

void switchSound()
{
    soundOn = !soundOn;
    if (!soundOn)
        stopAllSounds();
}

void closeSounds()
{
    stopAllSounds();
    for (int v = 0; v < VOICE_COUNT; v++) {
        if (voices[v].open) {
            platform->closeVoice(voices[v].handle);
            voices[v].open = false;
        }
    }
    for (int id = 0; id < SOUND_COUNT; id++) {
        std::free(soundData[id]);
        soundData[id] = nullptr;
        soundSize[id] = 0;
    }
}
