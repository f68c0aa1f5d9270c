// The SDL backend's sound voices: one audio device for the whole game and
// our own mix of up to 24 voices in its callback. The SDL platform table calls
// these; the SDL game's main makes the voices ready before start-up.
#pragma once

#include <cstdint>

// Makes the voices ready; without a device every voice still opens and plays silently.
void sdlAudioStart();
// Opens the device, once, after the first pictures are shown (the SDL present
// calls it), on a thread of its own: the voices play silently until it is there.
void sdlAudioOpenDevice();
// Closes the device; one still being opened is left behind, silent, for the
// process's end, and then SDL must not be shut down under it: false.
bool sdlAudioStop();
// SDL's word that an audio device went away; only the game's thread calls it.
void sdlAudioDeviceRemoved(uint32_t device, bool capture);
// Called on every pump of the events: a device lost is sought again on the
// default device, on the opener's thread, and again a while later for as long
// as none is found.
void sdlAudioPoll();
int sdlOpenVoice();
void sdlPlayVoice(int voice, const uint8_t *samples, uint32_t length);
void sdlResetVoice(int voice);
void sdlCloseVoice(int voice);
