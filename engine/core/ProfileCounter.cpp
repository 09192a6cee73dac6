// ProfileCounter history and the program's thirteen counters.
#include "engine/core/ProfileCounter.h"

#include <cstring>

ProfileCounter g_polyCounter;
ProfileCounter g_collisionTriangleCounter;
ProfileCounter g_drawCallCounter;
ProfileCounter g_texturesUsedCounter;
ProfileCounter g_textureBytesUsedCounter;
ProfileCounter g_texturesLoadedCounter;
ProfileCounter g_textureBytesCounter;
ProfileCounter g_nodeMatrixCounter;
ProfileCounter g_particleCounter;
ProfileCounter g_netSentCounter;
ProfileCounter g_netBytesSentCounter;
ProfileCounter g_netReceivedCounter;
ProfileCounter g_netBytesReceivedCounter;

ProfileCounter* const g_profileCounters[kProfileCounterCount] = {&g_polyCounter,
                                                                 &g_collisionTriangleCounter,
                                                                 &g_drawCallCounter,
                                                                 &g_texturesUsedCounter,
                                                                 &g_textureBytesUsedCounter,
                                                                 &g_texturesLoadedCounter,
                                                                 &g_textureBytesCounter,
                                                                 &g_nodeMatrixCounter,
                                                                 &g_particleCounter,
                                                                 &g_netSentCounter,
                                                                 &g_netBytesSentCounter,
                                                                 &g_netReceivedCounter,
                                                                 &g_netBytesReceivedCounter};

void ProfileCounter::EndFrame(float dt) {
    if (m_count < kMaxCount)
        ++m_count;
    m_samples[0].dt = dt;
    std::memmove(&m_samples[1], &m_samples[0], sizeof(Sample) * static_cast<size_t>(m_count));
    if (m_count > 1) {
        float sum = 0;
        for (int i = 1; i < m_count; ++i) {
            sum += m_samples[i].dt;
            if (sum > kHistorySeconds) {
                m_count = i;
                break;
            }
        }
    }
    m_samples[0] = Sample{};
}

float ProfileCounter::Peak() const {
    if (m_count < 2)
        return 0;
    float peak = 0;
    for (int i = 1; i < m_count; ++i)
        if (m_samples[i].value > peak)
            peak = m_samples[i].value;
    return peak;
}

float ProfileCounter::Average() const {
    float weighted = 0, time = 0;
    for (int i = 1; i < m_count; ++i) {
        weighted += m_samples[i].value * m_samples[i].dt;
        time += m_samples[i].dt;
    }
    return time > 0.00001f ? weighted / time : 0;
}
