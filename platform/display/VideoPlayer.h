// The media player that shows the logo video: full screen, in a window of its own, with its sound track on
// an audio output of its own, before the game's window and sound are set up. The real backend decodes with
// libavformat and libavcodec into an SDL2 window; the test backend returns at once.
#pragma once

#include <memory>
#include <string>

namespace platform {

enum class VideoEnd {
    Finished, // played to its end (or the stream ended early or broke off: any end counts)
    Skipped,  // the user pressed Enter, Esc or Space
    Stopped,  // Stop was called
    Failed,   // the file could not be opened or has no video it can decode
    NoWindow, // the player's window could not be made
};

struct VideoOutcome {
    VideoEnd end = VideoEnd::Finished;
    // Failed: a negative code of the decoding library; otherwise 0.
    int code = 0;
    // A short text for the log when something went wrong on the way (also for an early end).
    std::string detail;
};

class VideoPlayer {
public:
    virtual ~VideoPlayer();
    // Plays the file (a path of this file system) full screen in a window with that title, and returns
    // when the video has ended, a skip key was pressed, Stop was called, or something failed.
    virtual VideoOutcome Play(const std::string& path, const std::string& title) = 0;
    // Makes a running Play return soon with Stopped (or Skipped after a skip key). May be called from any
    // thread, and when nothing plays (then it does nothing).
    virtual void Stop() = 0;
};

// The installed player; installing replaces the previous one, null uninstalls.
void InstallVideoPlayer(std::unique_ptr<VideoPlayer> player);
// The installed player, or null.
VideoPlayer* GetVideoPlayer();

} // namespace platform
