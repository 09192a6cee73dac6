// The loadable part of the SDL media player: libavformat, libavcodec and libswscale are loaded with it, so
// that a start that shows no logo never loads them (together with what they pull in, most of the shared
// libraries the program would otherwise load at its start). The program loads the module on the first
// Play (platform/sdl/SdlVideoPlayer.cpp) and calls its one entry point with what it needs from the
// program.
#pragma once

#include "platform/display/VideoPlayer.h"

#include <atomic>
#include <string>

namespace platform::sdl {

// What the module uses of the program's platform layer.
struct VideoModuleHost {
    // StartVideoOnDisplay (DisplayWatch.h): SDL video on the display, false when it cannot start.
    bool (*startVideoOnDisplay)();
    // TerminationRequested (Termination.h).
    bool (*terminationRequested)();
    // Set by SdlVideoPlayer::Stop.
    const std::atomic<bool>* stopRequested;
};

using PlayVideoEntry = VideoOutcome (*)(const VideoModuleHost& host, const std::string& path,
                                        const std::string& title);

// The entry point's name, and the module's file name (found beside the program, else where it was built).
constexpr const char* kPlayVideoEntryName = "KorvanePlayVideo";
constexpr const char* kVideoModuleFileName = "libkorvane_video.so";

} // namespace platform::sdl
