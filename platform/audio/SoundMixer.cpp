// The mixing loop: one pass per playing buffer into a float accumulator of each side, specialised by sample
// layout, with linear interpolation between frames when the buffer's rate differs from the output rate.
#include "platform/audio/SoundMixer.h"

#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The inside of a resampled run goes in chunks: the chunk's source frames converted to floats, one plane per
// side, then each output frame interpolated from them with the gains. Where the processor has AVX2 and a
// chunk's rate is at most twice the output rate, eight output frames at a time take their frames from two
// unaligned loads of a plane by permutation; otherwise two loops the compiler vectorises make each frame's
// source frame and fraction, then interpolate.
constexpr int kChunkFrames = 256;
constexpr int kChunkSourceFrames = 2 * kChunkFrames + 3;
// Zeros past a chunk's frames, so the loads of eight frames from the last group's frames read no further.
constexpr int kPlanePadding = 24;
constexpr int kPlaneFrames = kChunkSourceFrames + kPlanePadding;

template <int Bits, int Channels>
void SamplesToPlanes(const uint8_t* data, size_t first, size_t count, float* __restrict left,
                     float* __restrict right) {
    for (size_t i = 0; i < count; ++i) {
        left[i] = SampleAt<Bits>(data, (first + i) * Channels);
        if constexpr (Channels == 2)
            right[i] = SampleAt<Bits>(data, (first + i) * Channels + 1);
    }
    std::fill(left + count, left + count + kPlanePadding, 0.0f);
    if constexpr (Channels == 2)
        std::fill(right + count, right + count + kPlanePadding, 0.0f);
}

// The two loops of the plain path are compiled twice, with AVX2 and without, and picked by the processor at
// load time. The pick is an indirect function resolved before ThreadSanitizer's runtime is up, which ends
// such a program at its start: that build keeps the plain loops.
#if defined(__SANITIZE_THREAD__)
#define KORVANE_MIX_CLONES
#else
#define KORVANE_MIX_CLONES __attribute__((target_clones("avx2", "default")))
#endif

// The source frame of each output frame, counted from the chunk's first, and its fraction towards the next
// one. The fraction is the 32-bit remainder as a float: its two 16-bit halves are exact floats, so their one
// sum rounds as the conversion of the whole does.
KORVANE_MIX_CLONES void FramePositions(uint64_t position, uint64_t step, int32_t* __restrict offsets,
                                       float* __restrict fractions, int count) {
    uint64_t p = position;
    for (int k = 0; k < count; ++k, p += step) {
        offsets[k] = static_cast<int32_t>(p >> 32);
        uint32_t remainder = static_cast<uint32_t>(p);
        float whole = static_cast<float>(static_cast<int32_t>(remainder >> 16)) * 65536.0f +
                      static_cast<float>(static_cast<int32_t>(remainder & 0xFFFF));
        fractions[k] = whole * kFraction;
    }
}

template <int Channels>
KORVANE_MIX_CLONES void Interpolate(const float* __restrict planeLeft, const float* __restrict planeRight,
                                    const int32_t* __restrict offsets, const float* __restrict fractions,
                                    float gainLeft, float gainRight, float* __restrict left,
                                    float* __restrict right, int count) {
    for (int k = 0; k < count; ++k) {
        int32_t at = offsets[k];
        float f = fractions[k];
        float l0 = planeLeft[at];
        float l = l0 + (planeLeft[at + 1] - l0) * f;
        float r = l;
        if constexpr (Channels == 2) {
            float r0 = planeRight[at];
            r = r0 + (planeRight[at + 1] - r0) * f;
        }
        left[k] += l * gainLeft;
        right[k] += r * gainRight;
    }
}

// Frames [from, from + count) of a chunk whose position (counted from the chunk's first frame) is position.
template <int Channels>
void InterpolatePlain(const float* planeLeft, const float* planeRight, uint64_t position, uint64_t step,
                      float gainLeft, float gainRight, Sides target, int from, int count) {
    alignas(32) int32_t offsets[kChunkFrames];
    alignas(32) float fractions[kChunkFrames];
    FramePositions(position + static_cast<uint64_t>(from) * step, step, offsets, fractions, count);
    Interpolate<Channels>(planeLeft, planeRight, offsets, fractions, gainLeft, gainRight, target.left + from,
                          target.right + from, count);
}

#if defined(__x86_64__)
#define KORVANE_MIX_PERMUTED 1

// Asked at the first mix rather than through an indirect function, so the ThreadSanitizer build takes this
// path too.
bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// Eight output frames: their source frames, counted from the first one's (0 .. 15 apart when the rate is at
// most twice the output rate), pick lanes from the loads at that frame and the next; Wide also loads the
// eight frames after those and blends where the count passes 7.
template <bool Wide>
__attribute__((target("avx2"), always_inline)) inline __m256
InterpolateEight(const float* plane, int first, __m256i lanes, __m256 high, __m256 fraction) {
    __m256 s0 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(plane + first), lanes);
    __m256 s1 = _mm256_permutevar8x32_ps(_mm256_loadu_ps(plane + first + 1), lanes);
    if constexpr (Wide) {
        s0 = _mm256_blendv_ps(s0, _mm256_permutevar8x32_ps(_mm256_loadu_ps(plane + first + 8), lanes), high);
        s1 = _mm256_blendv_ps(s1, _mm256_permutevar8x32_ps(_mm256_loadu_ps(plane + first + 9), lanes), high);
    }
    return _mm256_add_ps(s0, _mm256_mul_ps(_mm256_sub_ps(s1, s0), fraction));
}

// The whole groups of eight of a chunk's count frames; returns how many frames that was. Each lane keeps its
// frame's source frame and 32-bit remainder, advanced by eight steps at a time with the carry between them,
// and the fraction is made from the remainder's halves as in FramePositions.
template <int Channels, bool Wide>
__attribute__((target("avx2"))) int InterpolatePermuted(const float* planeLeft, const float* planeRight,
                                                        uint64_t position, uint64_t step, float gainLeft,
                                                        float gainRight, Sides target, int count) {
    alignas(32) int32_t wholes[8];
    alignas(32) uint32_t remainders[8];
    for (int k = 0; k < 8; ++k) {
        uint64_t p = position + static_cast<uint64_t>(k) * step;
        wholes[k] = static_cast<int32_t>(p >> 32);
        remainders[k] = static_cast<uint32_t>(p);
    }
    __m256i whole = _mm256_load_si256(reinterpret_cast<const __m256i*>(wholes));
    __m256i remainder = _mm256_load_si256(reinterpret_cast<const __m256i*>(remainders));
    const uint64_t eight = 8 * step;
    const __m256i eightRemainder = _mm256_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(eight)));
    const __m256i eightWholeAndCarry = _mm256_set1_epi32(static_cast<int32_t>((eight >> 32) + 1));
    const __m256i halfMask = _mm256_set1_epi32(0xFFFF);
    const __m256i seven = _mm256_set1_epi32(7);
    const __m256 half = _mm256_set1_ps(65536.0f), scale = _mm256_set1_ps(kFraction);
    const __m256 gl = _mm256_set1_ps(gainLeft), gr = _mm256_set1_ps(gainRight);
    const int groups = count / 8;
    for (int g = 0; g < groups; ++g) {
        int first = _mm256_cvtsi256_si32(whole);
        __m256i lanes = _mm256_sub_epi32(whole, _mm256_set1_epi32(first));
        __m256 high = _mm256_castsi256_ps(_mm256_cmpgt_epi32(lanes, seven));
        __m256 wholeOfRemainder =
            _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(remainder, 16)), half),
                          _mm256_cvtepi32_ps(_mm256_and_si256(remainder, halfMask)));
        __m256 fraction = _mm256_mul_ps(wholeOfRemainder, scale);
        __m256 l = InterpolateEight<Wide>(planeLeft, first, lanes, high, fraction);
        __m256 r = Channels == 2 ? InterpolateEight<Wide>(planeRight, first, lanes, high, fraction) : l;
        float* left = target.left + 8 * g;
        float* right = target.right + 8 * g;
        _mm256_storeu_ps(left, _mm256_add_ps(_mm256_loadu_ps(left), _mm256_mul_ps(l, gl)));
        _mm256_storeu_ps(right, _mm256_add_ps(_mm256_loadu_ps(right), _mm256_mul_ps(r, gr)));
        // whole += eight's whole + carry, with the carry 1 + (-1 where the remainder did not wrap).
        __m256i next = _mm256_add_epi32(remainder, eightRemainder);
        __m256i noCarry = _mm256_cmpeq_epi32(_mm256_max_epu32(next, eightRemainder), next);
        whole = _mm256_add_epi32(_mm256_add_epi32(whole, eightWholeAndCarry), noCarry);
        remainder = next;
    }
    return 8 * groups;
}
#endif

// Frames whose next source frame lies inside the buffer: nothing to test but the count.
template <int Bits, int Channels>
void MixInside(const uint8_t* data, uint64_t& position, uint64_t step, float gainLeft, float gainRight,
               Sides target, int count) {
    alignas(32) float planes[Channels][kPlaneFrames];
    float* planeLeft = planes[0];
    float* planeRight = planes[Channels - 1];
    // A chunk of n frames reads at most (n - 1) x step + 3 source frames.
    const uint64_t longest = 1 + (static_cast<uint64_t>(kChunkSourceFrames - 3) << 32) / step;
    const int chunk = static_cast<int>(std::min<uint64_t>(kChunkFrames, longest));
#if KORVANE_MIX_PERMUTED
    const bool permuted = step <= 2 * kOneFrame && HasAvx2();
#endif
    while (count > 0) {
        int n = std::min(count, chunk);
        size_t first = static_cast<size_t>(position >> 32);
        uint64_t inChunk = position - (static_cast<uint64_t>(first) << 32);
        size_t frames =
            static_cast<size_t>((position + static_cast<uint64_t>(n - 1) * step) >> 32) - first + 2;
        SamplesToPlanes<Bits, Channels>(data, first, frames, planeLeft, planeRight);
        int done = 0;
#if KORVANE_MIX_PERMUTED
        if (permuted)
            done = step <= kOneFrame
                       ? InterpolatePermuted<Channels, false>(planeLeft, planeRight, inChunk, step, gainLeft,
                                                              gainRight, target, n)
                       : InterpolatePermuted<Channels, true>(planeLeft, planeRight, inChunk, step, gainLeft,
                                                             gainRight, target, n);
#endif
        if (done < n)
            InterpolatePlain<Channels>(planeLeft, planeRight, inChunk, step, gainLeft, gainRight, target,
                                       done, n - done);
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
    if (buffer.m_gainsVolume != buffer.m_volume || buffer.m_gainsPan != buffer.m_pan) {
        ChannelGains(buffer.m_volume, buffer.m_pan, buffer.m_gainLeft, buffer.m_gainRight);
        buffer.m_gainsVolume = buffer.m_volume;
        buffer.m_gainsPan = buffer.m_pan;
    }
    const float left = buffer.m_gainLeft, right = buffer.m_gainRight;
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
    // Each sum rounded to the nearest integer, halves to even as nearbyint does: once clipped to the sample
    // range, adding and taking away 1.5 x 2^23 leaves the integer the sum rounds to.
    constexpr float kRound = 12582912.0f;
    const float* left = m_accumulator.data();
    const float* right = left + frames;
    for (int i = 0; i < frames; ++i) {
        float l = std::clamp(left[i], -32768.0f, 32767.0f);
        float r = std::clamp(right[i], -32768.0f, 32767.0f);
        out[2 * i] = static_cast<int16_t>((l + kRound) - kRound);
        out[2 * i + 1] = static_cast<int16_t>((r + kRound) - kRound);
    }
}

} // namespace platform
