// orbels-sim: the real program on the headless backend. Placeholder until
// the runner with its options, script, shots and dumps is written.
#include "platform/headless/headless.h"
#include "shell/frame_loop.h"

int main()
{
    platform = &headlessPlatform;
    startProgram();
    return 0;
}
