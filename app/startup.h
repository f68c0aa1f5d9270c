// Start-up: the one routine the program's main calls (the SDL game,
// orbels-sim, the tests' runner). It never returns.
#pragma once

// Loads what the game needs, opens the window, builds every picture and
// table, then runs the frame loop until shutdownProgram ends the process.
void startProgram();
