// Our software mixer: sums every playing buffer into 16-bit stereo at the output rate, resampling each to
// its own frequency, with gain 10^(volume/2000) and the pan attenuating the opposite side. Called from the
// audio thread of the real device and from the clock of the null device.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

class SoundBuffer;

class SoundMixer {
public:
    explicit SoundMixer(int outputRate);

    int OutputRate() const { return m_outputRate; }

    // Mixes frames stereo frames (left, right interleaved) into out, replacing what was there; buffers
    // advance their positions, non-looping ones stop (position 0) at their end.
    void Mix(int16_t* out, int frames);

    // Linear gain of an attenuation in hundredths of a decibel; -10000 and below is exact silence.
    static float GainOf(int32_t hundredthsOfDecibel);
    // Left and right gains of a volume and a pan.
    static void ChannelGains(int32_t volume, int32_t pan, float& left, float& right);

    // The lock every buffer operation takes.
    std::mutex& Lock() { return m_lock; }

private:
    friend class SoundBuffer;
    friend class SoundDevice;
    void MixBuffer(SoundBuffer& buffer, float* accumulator, int frames);

    std::mutex m_lock;
    int m_outputRate;
    std::vector<SoundBuffer*> m_buffers;
    std::vector<float> m_accumulator;
};

} // namespace platform
