// Frame pacing and the message flush: the waiting that the frame loop, the
// level banner and the story screens share.
#pragma once

#include <cstdint>

// When the current frame is due to end, in the platform clock's milliseconds.
extern uint32_t frameDeadline;

// Waits until the deadline moved on by us microseconds; lost time is never made up.
void paceFrame(unsigned int us);
// Throws away the input that queued up while a screen was being shown.
void flushMessages();
