// The JSON state dump of orbels-sim: the program's globals by their own
// names, written at the end of a frame-loop pass. The end-to-end tests and
// the golden games read what orbels-sim writes with it.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes one JSON object; frame is the pass number. False when the file cannot be written.
bool writeStateDump(const char *path, int frame, uint32_t virtualTime);
void writeStateDumpTo(std::FILE *out, int frame, uint32_t virtualTime);
