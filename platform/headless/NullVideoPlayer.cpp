// The scripted media player.
#include "platform/headless/NullVideoPlayer.h"

namespace platform::headless {

VideoOutcome NullVideoPlayer::Play(const std::string& path, const std::string& title) {
    m_paths.push_back(path);
    m_titles.push_back(title);
    return m_outcome;
}

} // namespace platform::headless
