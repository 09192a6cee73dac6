// Running an engine's frames on the test clock.
#pragma once

class Engine;

// Runs frames of 125 ms of real time (a frame time that sums exactly) for the given seconds, moving the
// test clock before each.
void RunFramesFor(Engine& engine, float seconds);
