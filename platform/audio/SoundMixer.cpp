// The mixing loop: one pass per playing buffer into a float accumulator, specialised by sample layout, with
// linear interpolation between frames when the buffer's rate differs from the output rate.
#include "platform/audio/SoundMixer.h"

#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

template <int Bits> inline float SampleAt(const uint8_t* data, uint64_t index) {
    if constexpr (Bits == 8)
        return static_cast<float>((static_cast<int>(data[index]) - 0x80) * 256);
    else
        return static_cast<float>(static_cast<int16_t>(data[2 * index] | (data[2 * index + 1] << 8)));
}

// Plays frames of one buffer into the accumulator; returns false when a non-looping buffer ran out. The
// frames are mixed in runs that end where the buffer does, so the inner loops test nothing but the count.
template <int Bits, int Channels>
bool MixFrames(const uint8_t* data, uint64_t frameCount, bool looping, uint64_t& position, uint64_t step,
               float left, float right, float* out, int frames) {
    const uint64_t end = frameCount << 32;
    constexpr uint64_t kOne = uint64_t(1) << 32;
    constexpr float kFraction = 1.0f / 4294967296.0f;
    int i = 0;
    while (i < frames) {
        uint64_t untilEnd = (end - position + step - 1) / step;
        int run = static_cast<int>(std::min<uint64_t>(untilEnd, static_cast<uint64_t>(frames - i)));
        float* target = out + 2 * i;
        if (step == kOne) {
            uint64_t first = position >> 32;
            for (int k = 0; k < run; ++k) {
                uint64_t index = (first + static_cast<uint64_t>(k)) * Channels;
                float l = SampleAt<Bits>(data, index);
                float r = Channels == 2 ? SampleAt<Bits>(data, index + 1) : l;
                target[2 * k] += l * left;
                target[2 * k + 1] += r * right;
            }
            position += static_cast<uint64_t>(run) << 32;
        } else {
            for (int k = 0; k < run; ++k) {
                uint64_t index = position >> 32;
                uint64_t next = index + 1;
                if (next >= frameCount)
                    next = looping ? 0 : index;
                float f = static_cast<float>(static_cast<int64_t>(position & 0xffffffffu)) * kFraction;
                float l0 = SampleAt<Bits>(data, index * Channels);
                float l = l0 + (SampleAt<Bits>(data, next * Channels) - l0) * f;
                float r = l;
                if constexpr (Channels == 2) {
                    float r0 = SampleAt<Bits>(data, index * Channels + 1);
                    r = r0 + (SampleAt<Bits>(data, next * Channels + 1) - r0) * f;
                }
                target[2 * k] += l * left;
                target[2 * k + 1] += r * right;
                position += step;
            }
        }
        i += run;
        if (position >= end) {
            if (!looping) {
                position = 0;
                return false;
            }
            position %= end;
        }
    }
    return true;
}

} // namespace

SoundMixer::SoundMixer(int outputRate) : m_outputRate(outputRate) {}

float SoundMixer::GainOf(int32_t hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= -10000)
        return 0.0f;
    if (hundredthsOfDecibel >= 0)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

void SoundMixer::ChannelGains(int32_t volume, int32_t pan, float& left, float& right) {
    float gain = GainOf(volume);
    left = gain * (pan > 0 ? GainOf(-pan) : 1.0f);
    right = gain * (pan < 0 ? GainOf(pan) : 1.0f);
}

void SoundMixer::MixBuffer(SoundBuffer& buffer, float* accumulator, int frames) {
    float left, right;
    ChannelGains(buffer.m_volume, buffer.m_pan, left, right);
    const SoundFormat& format = buffer.m_format;
    uint64_t frameCount = buffer.m_size / format.BlockSize();
    uint64_t step = (static_cast<uint64_t>(buffer.m_frequency) << 32) / static_cast<uint64_t>(m_outputRate);
    const uint8_t* data = buffer.m_samples->data();
    bool going;
    if (format.bitsPerSample == 8)
        going = format.channels == 2 ? MixFrames<8, 2>(data, frameCount, buffer.m_looping, buffer.m_position,
                                                       step, left, right, accumulator, frames)
                                     : MixFrames<8, 1>(data, frameCount, buffer.m_looping, buffer.m_position,
                                                       step, left, right, accumulator, frames);
    else
        going = format.channels == 2 ? MixFrames<16, 2>(data, frameCount, buffer.m_looping, buffer.m_position,
                                                        step, left, right, accumulator, frames)
                                     : MixFrames<16, 1>(data, frameCount, buffer.m_looping, buffer.m_position,
                                                        step, left, right, accumulator, frames);
    if (!going)
        buffer.m_playing = false;
}

void SoundMixer::Mix(int16_t* out, int frames) {
    std::lock_guard guard(m_lock);
    m_accumulator.assign(static_cast<size_t>(frames) * 2, 0.0f);
    for (SoundBuffer* buffer : m_buffers)
        if (buffer->m_playing && !buffer->m_lost)
            MixBuffer(*buffer, m_accumulator.data(), frames);
    for (int i = 0; i < frames * 2; ++i) {
        float v = std::nearbyint(m_accumulator[i]);
        out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
}

} // namespace platform
