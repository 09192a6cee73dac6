// The mixing loop: one pass per playing buffer into a float accumulator of each side, specialised by sample
// layout, with linear interpolation between frames when the buffer's rate differs from the output rate.
#include "platform/audio/SoundMixer.h"

#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr uint64_t kOneFrame = uint64_t(1) << 32;
constexpr float kFraction = 1.0f / 4294967296.0f;

// Where a buffer's frames go: the sums of the left and of the right side, one float per output frame.
struct Sides {
    float* left;
    float* right;
    Sides operator+(int frames) const { return {left + frames, right + frames}; }
};

// Samples are read as whole words (the buffer holds little-endian 16-bit samples).
template <int Bits> inline float SampleAt(const uint8_t* data, size_t index) {
    if constexpr (Bits == 8) {
        return static_cast<float>((static_cast<int>(data[index]) - 0x80) * 256);
    } else if constexpr (std::endian::native == std::endian::little) {
        int16_t value;
        std::memcpy(&value, data + 2 * index, sizeof value);
        return static_cast<float>(value);
    } else {
        return static_cast<float>(static_cast<int16_t>(data[2 * index] | (data[2 * index + 1] << 8)));
    }
}

// One output frame interpolated between the source frames index and next.
template <int Bits, int Channels>
inline void MixInterpolated(const uint8_t* data, size_t index, size_t next, uint64_t position, float gainLeft,
                            float gainRight, Sides target, int k) {
    float f = static_cast<float>(static_cast<uint32_t>(position)) * kFraction;
    float l0 = SampleAt<Bits>(data, index * Channels);
    float l = l0 + (SampleAt<Bits>(data, next * Channels) - l0) * f;
    float r = l;
    if constexpr (Channels == 2) {
        float r0 = SampleAt<Bits>(data, index * Channels + 1);
        r = r0 + (SampleAt<Bits>(data, next * Channels + 1) - r0) * f;
    }
    target.left[k] += l * gainLeft;
    target.right[k] += r * gainRight;
}

// The inside of a resampled run goes in chunks, each in three loops the compiler vectorises: the chunk's
// source frames converted to floats, each output frame's source frame and fraction, and the interpolation
// with the gains. Where the processor has AVX2 the last two use it.
constexpr int kChunkFrames = 256;
constexpr int kChunkSourceFrames = 2 * kChunkFrames + 3;

template <int Bits>
void SamplesToFloats(const uint8_t* data, size_t first, size_t count, float* __restrict out) {
    for (size_t i = 0; i < count; ++i)
        out[i] = SampleAt<Bits>(data, first + i);
}

// The two hot loops are compiled twice, with AVX2 and without, and picked by the processor at load time.
// The pick is an indirect function resolved before ThreadSanitizer's runtime is up, which ends such a
// program at its start: that build keeps the plain loops.
#if defined(__SANITIZE_THREAD__)
#define KORVANE_MIX_CLONES
#else
#define KORVANE_MIX_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// The source frame of each output frame, counted from first, and its fraction towards the next one. The
// fraction is the 32-bit remainder as a float: its two 16-bit halves are exact floats, so their one sum
// rounds as the conversion of the whole does.
KORVANE_MIX_CLONES void FramePositions(uint64_t position, uint64_t step, size_t first,
                                       int32_t* __restrict offsets, float* __restrict fractions, int count) {
    uint64_t p = position;
    for (int k = 0; k < count; ++k, p += step) {
        offsets[k] = static_cast<int32_t>((p >> 32) - first);
        uint32_t remainder = static_cast<uint32_t>(p);
        float whole = static_cast<float>(static_cast<int32_t>(remainder >> 16)) * 65536.0f +
                      static_cast<float>(static_cast<int32_t>(remainder & 0xFFFF));
        fractions[k] = whole * kFraction;
    }
}

template <int Channels>
KORVANE_MIX_CLONES void Interpolate(const float* __restrict samples, const int32_t* __restrict offsets,
                                    const float* __restrict fractions, float gainLeft, float gainRight,
                                    float* __restrict left, float* __restrict right, int count) {
    for (int k = 0; k < count; ++k) {
        int32_t at = offsets[k] * Channels;
        float f = fractions[k];
        float l0 = samples[at];
        float l = l0 + (samples[at + Channels] - l0) * f;
        float r = l;
        if constexpr (Channels == 2) {
            float r0 = samples[at + 1];
            r = r0 + (samples[at + 3] - r0) * f;
        }
        left[k] += l * gainLeft;
        right[k] += r * gainRight;
    }
}

// Frames whose next source frame lies inside the buffer: nothing to test but the count.
template <int Bits, int Channels>
void MixInside(const uint8_t* data, uint64_t& position, uint64_t step, float gainLeft, float gainRight,
               Sides target, int count) {
    alignas(32) float samples[kChunkSourceFrames * Channels];
    alignas(32) int32_t offsets[kChunkFrames];
    alignas(32) float fractions[kChunkFrames];
    // A chunk of n frames reads at most (n - 1) x step + 3 source frames.
    const uint64_t longest = 1 + (static_cast<uint64_t>(kChunkSourceFrames - 3) << 32) / step;
    const int chunk = static_cast<int>(std::min<uint64_t>(kChunkFrames, longest));
    while (count > 0) {
        int n = std::min(count, chunk);
        size_t first = static_cast<size_t>(position >> 32);
        size_t frames =
            static_cast<size_t>((position + static_cast<uint64_t>(n - 1) * step) >> 32) - first + 2;
        SamplesToFloats<Bits>(data, first * Channels, frames * Channels, samples);
        FramePositions(position, step, first, offsets, fractions, n);
        Interpolate<Channels>(samples, offsets, fractions, gainLeft, gainRight, target.left, target.right, n);
        position += static_cast<uint64_t>(n) * step;
        target = target + n;
        count -= n;
    }
}

// Plays frames of one buffer into the sides; returns false when a non-looping buffer ran out. The frames are
// mixed in runs that end where the buffer does; a resampled run is split where its frames start to
// interpolate towards the buffer's first frame (looping) or hold the last one, so the long part of it tests
// nothing but the count.
template <int Bits, int Channels>
bool MixFrames(const uint8_t* data, uint64_t frameCount, bool looping, uint64_t& position, uint64_t step,
               float gainLeft, float gainRight, Sides out, int frames) {
    const uint64_t end = frameCount << 32;
    const uint64_t lastFrame = (frameCount - 1) << 32;
    int i = 0;
    while (i < frames) {
        uint64_t untilEnd = (end - position + step - 1) / step;
        int run = static_cast<int>(std::min<uint64_t>(untilEnd, static_cast<uint64_t>(frames - i)));
        Sides target = out + i;
        if (step == kOneFrame) {
            size_t first = static_cast<size_t>(position >> 32);
            for (int k = 0; k < run; ++k) {
                size_t index = (first + static_cast<size_t>(k)) * Channels;
                float l = SampleAt<Bits>(data, index);
                float r = Channels == 2 ? SampleAt<Bits>(data, index + 1) : l;
                target.left[k] += l * gainLeft;
                target.right[k] += r * gainRight;
            }
            position += static_cast<uint64_t>(run) << 32;
        } else {
            int inside = 0;
            if (position < lastFrame)
                inside = static_cast<int>(
                    std::min<uint64_t>((lastFrame - position + step - 1) / step, static_cast<uint64_t>(run)));
            MixInside<Bits, Channels>(data, position, step, gainLeft, gainRight, target, inside);
            size_t last = static_cast<size_t>(frameCount - 1);
            for (int k = inside; k < run; ++k) {
                size_t index = static_cast<size_t>(position >> 32);
                MixInterpolated<Bits, Channels>(data, index, looping ? 0 : last, position, gainLeft,
                                                gainRight, target, k);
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
    Sides sides{accumulator, accumulator + frames};
    uint64_t& position = buffer.m_position;
    bool looping = buffer.m_looping;
    bool going;
    if (format.bitsPerSample == 8)
        going = format.channels == 2
                    ? MixFrames<8, 2>(data, frameCount, looping, position, step, left, right, sides, frames)
                    : MixFrames<8, 1>(data, frameCount, looping, position, step, left, right, sides, frames);
    else
        going = format.channels == 2
                    ? MixFrames<16, 2>(data, frameCount, looping, position, step, left, right, sides, frames)
                    : MixFrames<16, 1>(data, frameCount, looping, position, step, left, right, sides, frames);
    if (!going)
        buffer.m_playing = false;
}

void SoundMixer::Mix(int16_t* out, int frames) {
    std::lock_guard guard(m_lock);
    // The left sides of the block, then the right ones.
    m_accumulator.assign(static_cast<size_t>(frames) * 2, 0.0f);
    for (SoundBuffer* buffer : m_buffers)
        if (buffer->m_playing && !buffer->m_lost)
            MixBuffer(*buffer, m_accumulator.data(), frames);
    const float* left = m_accumulator.data();
    const float* right = left + frames;
    for (int i = 0; i < frames; ++i) {
        out[2 * i] = static_cast<int16_t>(std::clamp(std::nearbyint(left[i]), -32768.0f, 32767.0f));
        out[2 * i + 1] = static_cast<int16_t>(std::clamp(std::nearbyint(right[i]), -32768.0f, 32767.0f));
    }
}

} // namespace platform
