// The clocked mix.
#include "platform/audio/ClockedMix.h"

#include "platform/system/Clock.h"

#include <algorithm>

namespace platform {

namespace {
constexpr int kBlockFrames = 4096;
}

void ClockedMix::Start() {
    m_started = true;
    m_lastMs = TimeGetTime();
}

void ClockedMix::CatchUp(SoundMixer& mixer, Sink sink, void* context) {
    if (!m_started)
        return;
    uint32_t now = TimeGetTime();
    m_elapsedMs += static_cast<uint32_t>(now - m_lastMs);
    m_lastMs = now;
    int64_t due = static_cast<int64_t>(m_elapsedMs * static_cast<uint64_t>(mixer.OutputRate()) / 1000);
    m_block.resize(kBlockFrames * 2);
    while (m_framesMixed < due) {
        int frames = static_cast<int>(std::min<int64_t>(kBlockFrames, due - m_framesMixed));
        mixer.Mix(m_block.data(), frames);
        if (sink)
            sink(context, m_block.data(), frames);
        m_framesMixed += frames;
    }
}

} // namespace platform
