// orbels: the game on the SDL2 backend. Points the platform table at SDL,
// starts the sound device and hands over to the start-up, which never returns.
#include "platform/platform.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/frame_loop.h"

int main()
{
    platform = &sdlPlatform;
    sdlAudioStart();
    startProgram();
    return 0;
}
