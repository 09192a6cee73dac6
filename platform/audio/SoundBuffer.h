// A secondary sound buffer: PCM samples that the mixer plays with its own position, volume, pan and
// frequency. Duplicates share the samples but keep their own playback state. Every operation takes the
// mixer's lock, so buffers may be used from the main thread while the mixer thread reads them. A buffer
// that outlives its device fails every operation.
#pragma once

#include "platform/audio/SoundFormat.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class SoundDevice;
class SoundMixer;

// Volume is an attenuation in hundredths of a decibel, pan the attenuation of the opposite side.
constexpr int32_t kSoundVolumeMax = 0;
constexpr int32_t kSoundVolumeMin = -10000;
constexpr int32_t kSoundPanLeft = -10000;
constexpr int32_t kSoundPanRight = 10000;
constexpr uint32_t kSoundFrequencyMin = 100;
constexpr uint32_t kSoundFrequencyMax = 200000;

// A region of a buffer handed out for writing. bytes holds a copy of the region's samples; Unlock writes it
// back (wrapping at the end of the buffer when offset + size passes it).
struct SoundLock {
    uint32_t offset = 0;
    std::vector<uint8_t> bytes;
};

struct SoundBufferStatus {
    bool playing = false;
    bool looping = false;
    bool lost = false;
};

class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const SoundFormat& Format() const { return m_format; }
    // Size in bytes, a whole number of sample frames.
    uint32_t Size() const { return m_size; }
    bool IsStreaming() const { return m_streaming; }

    // Copies size bytes from offset (0 = the whole buffer) into lock for writing; the region may wrap
    // around the end. False when the buffer is lost or the region is larger than the buffer.
    bool Lock(uint32_t offset, uint32_t size, SoundLock& lock);
    // Writes a locked region back. False when the buffer was lost in between.
    bool Unlock(const SoundLock& lock);

    // Starts playing from the current position. False (nothing starts) when the buffer is lost.
    bool Play(bool looping);
    // Stops; the position stays where it is.
    void Stop();
    // Moves the play position to a byte offset (rounded down to a frame); false when past the end.
    bool SetPosition(uint32_t byteOffset);
    // The byte offset of the next frame the mixer will play.
    uint32_t GetPosition();

    // Attenuation in hundredths of a decibel, -10000 (silent) .. 0 (full); false when out of range.
    bool SetVolume(int32_t hundredthsOfDecibel);
    int32_t GetVolume();
    // -10000 (right silent) .. 10000 (left silent); false when out of range.
    bool SetPan(int32_t pan);
    int32_t GetPan();
    // Playback rate in Hz, 100 .. 200000; 0 restores the rate the buffer was created with.
    bool SetFrequency(uint32_t hertz);
    uint32_t GetFrequency();

    SoundBufferStatus GetStatus();
    bool IsPlaying() { return GetStatus().playing; }
    // A lost buffer has lost its samples: it plays nothing until Restore, and must then be refilled.
    bool Restore();

private:
    friend class SoundDevice;
    friend class SoundMixer;
    SoundBuffer(SoundDevice& device, const SoundFormat& format, uint32_t size, bool streaming,
                std::shared_ptr<std::vector<uint8_t>> samples);

    // Takes the mixer's lock (after letting the device catch up); false once the device is gone.
    bool Enter(std::unique_lock<std::mutex>& guard, bool catchUp = true);

    SoundDevice* m_device;
    SoundFormat m_format;
    uint32_t m_size;
    bool m_streaming;
    std::shared_ptr<std::vector<uint8_t>> m_samples;

    // Playback state, guarded by the mixer's lock. The position is in frames, 32.32 fixed point.
    bool m_playing = false;
    bool m_looping = false;
    bool m_lost = false;
    uint64_t m_position = 0;
    int32_t m_volume = 0;
    int32_t m_pan = 0;
    uint32_t m_frequency;
    // The mixer's side gains and the volume and pan they were made from (a volume above 0: none yet).
    int32_t m_gainsVolume = 1;
    int32_t m_gainsPan = 0;
    float m_gainLeft = 0.0f;
    float m_gainRight = 0.0f;
};

} // namespace platform
