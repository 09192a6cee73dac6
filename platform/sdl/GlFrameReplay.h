// A bare SDL2 and OpenGL program that draws a recorded frame over and over: the yardstick of the
// frame-rate benchmark. It is written as a small program drawing a known scene would be: textures
// uploaded once, consecutive draws that share every state merged into one draw call, each state set only
// when it changes, straight into the window's back buffer. No engine, no device layer.
#pragma once

#include "platform/graphics/GraphicsDevice.h"
#include "platform/graphics/RecordedFrame.h"

#include <string>

namespace platform::sdl {

struct FrameReplayResult {
    bool ok = false;
    std::string error;
    double framesPerSecond = 0;
    // The process's processor time over the timed frames, every thread's (the renderer's included).
    double processorSeconds = 0;
    int drawCalls = 0; // per frame, after merging
};

// Opens a window of the frame's size (a plain GL 2.1 context, swap interval 0), draws the frame once and
// reads it back into picture (when given), then draws warmUpFrames untimed and timedFrames timed frames,
// each one polling the window's events, clearing, drawing and swapping.
FrameReplayResult RunFrameReplay(const RecordedFrame& frame, int warmUpFrames, int timedFrames,
                                 FrameImage* picture);

} // namespace platform::sdl
