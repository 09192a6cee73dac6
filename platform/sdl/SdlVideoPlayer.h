// The real media player: libavformat demuxes, libavcodec decodes, libswscale converts the pictures for an
// SDL2 window shown full screen; the sound track (16-bit PCM, or another sample layout converted by hand)
// plays on an SDL audio device opened for the video alone. The decoding lives in the video module
// (video/VideoModule.h), loaded on the first Play.
#pragma once

#include "platform/display/VideoPlayer.h"

#include <atomic>

namespace platform::sdl {

class SdlVideoPlayer : public VideoPlayer {
public:
    VideoOutcome Play(const std::string& path, const std::string& title) override;
    void Stop() override { m_stopRequested = true; }

private:
    std::atomic<bool> m_stopRequested{false};
};

// Installs the SDL player as the platform's media player.
void InstallSdlVideoPlayer();

} // namespace platform::sdl
