// The seven sound effects, read whole at start-up and played fire-and-forget
// on 24 voices taken in strict rotation. Ctrl+S and the menu switch them.
#pragma once

#include <cstdint>

enum SoundId {
    SND_START = 0,
    SND_END = 1,
    SND_COLLIDE = 2,
    SND_DESTROY1 = 3,
    SND_DESTROY2 = 4,
    SND_CREATOR1 = 5,
    SND_CREATOR2 = 6,
    SOUND_COUNT = 7
};

const int VOICE_COUNT = 24;
const int WAVE_HEADER_SIZE = 44;
// The longest effect is a couple of seconds (tens of kilobytes); a file past
// this is no sound of ours and is never read into memory.
const int SOUND_MAX_BYTES = 8 * 1024 * 1024;

struct Voice {
    int handle;
    bool open;
    bool busy;
};

extern int soundSize[SOUND_COUNT];
extern unsigned char *soundData[SOUND_COUNT];
extern Voice voices[VOICE_COUNT];
extern int lastVoice;
extern bool soundToggleArmed;

// Room for a sound file's path, folder included.
const int SOUND_PATH_CAPACITY = 4096;

// The folder that holds the running executable, with its trailing '/'; read
// from /proc/self/exe by the first lookup that finds it empty (a test may set it).
extern char programFolder[SOUND_PATH_CAPACITY];
// The installed data folder (with its trailing slash), searched after programFolder.
extern char installedFolder[SOUND_PATH_CAPACITY];

// Forgets every voice and buffer without touching the platform: the first
// thing start-up does, so a failure after it has nothing to release.
void clearSoundState();
void loadSounds();
// Writes into path the first place where the sound file `name` (e.g. "start.wav")
// can be opened: sounds/ under the current directory, then sounds/ beside the
// executable, then under <executable's folder>/../share/orbels/, then under
// installedFolder. False, with path empty, when none has it.
bool findSoundFile(const char *name, char *path, int capacity);
// The size of a regular file of at most SOUND_MAX_BYTES; 0 for anything else.
uint32_t fileSizeOrZero(const char *name);
void playSound(int id);
void stopAllSounds();
// Flips soundOn, silencing every voice when it goes off.
void switchSound();
// Shutdown: stops everything, closes the open voices and frees the buffers.
void closeSounds();
