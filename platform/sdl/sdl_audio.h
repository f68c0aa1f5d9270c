// The SDL backend's sound voices: one audio device for the whole game and
// our own mix of up to 24 voices in its callback. The SDL platform table calls these.
#pragma once

#include <cstdint>

// Opens the device once; without one every voice still opens and plays silently.
void sdlAudioStart();
void sdlAudioStop();
int sdlOpenVoice();
void sdlPlayVoice(int voice, const uint8_t *samples, uint32_t length);
void sdlResetVoice(int voice);
void sdlCloseVoice(int voice);
