// A mix that runs on the process clock instead of an output device's demand: each catch-up mixes every
// frame that has played since the start, so play cursors, stream refills and ends behave as on a sound
// card while nothing is heard. The test backend's device runs on it, and so does the real one when the
// machine has no audio output.
#pragma once

#include "platform/audio/SoundMixer.h"

#include <cstdint>
#include <vector>

namespace platform {

class ClockedMix {
public:
    // Starts the clock now.
    void Start();
    bool Started() const { return m_started; }
    // Mixes the frames due by the clock; each mixed block goes to the sink when there is one.
    using Sink = void (*)(void* context, const int16_t* frames, int count);
    void CatchUp(SoundMixer& mixer, Sink sink = nullptr, void* context = nullptr);
    int64_t FramesMixed() const { return m_framesMixed; }

private:
    bool m_started = false;
    uint32_t m_lastMs = 0;
    uint64_t m_elapsedMs = 0;
    int64_t m_framesMixed = 0;
    std::vector<int16_t> m_block;
};

} // namespace platform
