// Placeholder definitions until the module is written.
#include "shell/frame_loop.h"

int appMode{};
bool platformIsNT{};
int frameCaptionHeight{};
int joystickCount{};
uint32_t frameDeadline{};
bool windowCreated{};
void startProgram() {}
void runFrameLoop() {}
void paceFrame(unsigned int us) {}
void flushMessages() {}
[[noreturn]] void shutdownProgram(int code) {}
