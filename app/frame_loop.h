// The frame loop and the two steps of it that need every layer: the input
// step (keys to the menu or to the players' controls) and the frame's picture.
#pragma once

// One frame every 40 ms for ever: input, steering, census, level logic,
// forces, collisions, motion, walls, picture, pacing.
void runFrameLoop();
// The input step: waits while iconified or paused, pumps the messages, flips
// the help labels, checks Ctrl+S, then runs the menu or fills the control records.
void pollPlayerInput();
// Composes the whole frame (the field, the title screen over it in the menu,
// the pause notice and the status bar) and presents it.
void renderFrame();
