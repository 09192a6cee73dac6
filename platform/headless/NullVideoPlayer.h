// The test backend's media player: shows nothing and returns at once with a scripted outcome, recording
// what it was asked to play.
#pragma once

#include "platform/display/VideoPlayer.h"

#include <string>
#include <vector>

namespace platform::headless {

class NullVideoPlayer : public VideoPlayer {
public:
    explicit NullVideoPlayer(VideoOutcome outcome = {}) : m_outcome(outcome) {}
    VideoOutcome Play(const std::string& path, const std::string& title) override;
    void Stop() override {}

    const std::vector<std::string>& PlayedPaths() const { return m_paths; }
    const std::vector<std::string>& Titles() const { return m_titles; }

private:
    VideoOutcome m_outcome;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_titles;
};

} // namespace platform::headless
