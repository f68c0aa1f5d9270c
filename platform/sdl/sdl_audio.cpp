// Placeholder voices until the SDL mixer is written: every voice opens and plays silently.
#include "platform/sdl/sdl_audio.h"

void sdlAudioStart() {}
void sdlAudioStop() {}
int sdlOpenVoice() { return 0; }
void sdlPlayVoice(int, const uint8_t *, uint32_t) {}
void sdlResetVoice(int) {}
void sdlCloseVoice(int) {}
