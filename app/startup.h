// Start-up: the one routine each program's main calls (the SDL game, the web
// page, orbels-sim; also the scene and present benchmarks and the start-up tests). It never returns.
#pragma once

// Loads what the game needs, opens the window, builds every picture and
// table, then runs the frame loop until shutdownProgram ends the process.
void startProgram();
