// ProfileCounter: a per-frame statistic (polygons, draw calls, bytes sent...) with a history of the last
// frames covering at most 3 s and 248 frames. Users add to the open sample during the frame; the main loop
// closes it once per frame.
#pragma once

class ProfileCounter {
public:
    static constexpr int kMaxSamples = 250;
    static constexpr int kMaxCount = 249;
    static constexpr float kHistorySeconds = 3.0f;

    struct Sample {
        float value = 0;
        float dt = 0;
    };

    // Adds to the value of the open sample.
    void Add(float amount) { m_samples[0].value += amount; }
    ProfileCounter& operator+=(float amount) {
        Add(amount);
        return *this;
    }

    // Closes the open sample with the frame's duration dt (seconds) and drops history beyond 3 s.
    void EndFrame(float dt);
    // The largest finished value, never below 0; 0 with no finished sample.
    float Peak() const;
    // Time-weighted average of the finished values; 0 when their total time is not above 0.00001 s.
    float Average() const;

    // Samples in use including the open one (0 for a new counter).
    int Count() const { return m_count; }
    // Sample 0 is the open one; 1 and up are finished frames, newest first.
    const Sample& GetSample(int index) const { return m_samples[index]; }

private:
    Sample m_samples[kMaxSamples];
    int m_count = 0;
};

// The thirteen counters of the program, alive for the whole run; closed per frame in this order.
extern ProfileCounter g_polyCounter;
extern ProfileCounter g_collisionTriangleCounter;
extern ProfileCounter g_drawCallCounter;
extern ProfileCounter g_texturesUsedCounter;
extern ProfileCounter g_textureBytesUsedCounter;
extern ProfileCounter g_texturesLoadedCounter;
extern ProfileCounter g_textureBytesCounter;
extern ProfileCounter g_nodeMatrixCounter;
extern ProfileCounter g_particleCounter;
extern ProfileCounter g_netSentCounter;
extern ProfileCounter g_netBytesSentCounter;
extern ProfileCounter g_netReceivedCounter;
extern ProfileCounter g_netBytesReceivedCounter;

constexpr int kProfileCounterCount = 13;
// The thirteen counters in the order the frame closes them.
extern ProfileCounter* const g_profileCounters[kProfileCounterCount];
