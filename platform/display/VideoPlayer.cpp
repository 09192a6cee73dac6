// The installed media player.
#include "platform/display/VideoPlayer.h"

namespace platform {

namespace {
// Lives from InstallVideoPlayer until the next install or process exit.
std::unique_ptr<VideoPlayer> g_videoPlayer;
} // namespace

VideoPlayer::~VideoPlayer() = default;

void InstallVideoPlayer(std::unique_ptr<VideoPlayer> player) {
    g_videoPlayer = std::move(player);
}

VideoPlayer* GetVideoPlayer() {
    return g_videoPlayer.get();
}

} // namespace platform
