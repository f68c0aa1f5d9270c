// orbels: the game on the SDL backend. Placeholder until the backend is written.
#include "platform/platform.h"
#include "shell/frame_loop.h"

int main()
{
    startProgram();
    return 0;
}
