// Placeholder definitions until the module is written.
#include "shell/sound.h"

// Defines zeroed sound state and calls that do nothing, so start-up and shutdownProgram run
// through them without loading or playing a sound.
int soundSize[SOUND_COUNT]{};
unsigned char *soundData[SOUND_COUNT]{};
Voice voices[VOICE_COUNT]{};
int lastVoice{};
bool soundToggleArmed{};
void clearSoundState() {}
void loadSounds() {}
uint32_t fileSizeOrZero(const char *name) { return {}; }
void playSound(int id) {}
void stopAllSounds() {}
void checkSoundHotkey() {}
void toggleSound() {}
void closeSounds() {}
