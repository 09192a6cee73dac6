// The PCM layout of a sound buffer: channel count, sample rate and sample width (8-bit unsigned or 16-bit).
#pragma once

#include <cstdint>

namespace platform {

struct SoundFormat {
    int channels = 1;
    int sampleRate = 22050;
    int bitsPerSample = 16;

    int BlockSize() const { return channels * bitsPerSample / 8; }
    int BytesPerSecond() const { return sampleRate * BlockSize(); }
    // Sample value of silence: 0x80 for unsigned 8-bit samples, 0 for 16-bit ones.
    uint8_t SilenceByte() const { return bitsPerSample == 8 ? 0x80 : 0; }
    bool IsValid() const {
        return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
               sampleRate > 0;
    }
};

} // namespace platform
