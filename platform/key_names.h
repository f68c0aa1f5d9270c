// The labels a US keyboard gives the keys, by 9-bit scan code: what the
// headless backend reports, and what the game shows when a desktop cannot say.
#pragma once

// Writes the label into buffer (zero-terminated); false for a key without one here.
bool usKeyName(int code, char *buffer, int size);
