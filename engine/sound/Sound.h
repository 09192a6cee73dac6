// A Sound is one wave file in one sound buffer: loaded whole (static), or streamed through a two-second
// ring whose halves are refilled from the file by Service, which the owner calls every frame (at least once
// a second). A load-on-play sound holds only its format and duration between plays. Copies that share one
// static buffer are made with DuplicateFrom.
#pragma once

#include "platform/audio/SoundFormat.h"
#include "platform/audio/WaveFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class SoundBuffer;
}

class Sound {
public:
    Sound();
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Unloads and stores the path (as the game writes it, "Sounds\Shot.wav").
    void SetFileName(const char* path);
    const char* GetFileName() const { return m_fileName.c_str(); }
    // Changing the flag unloads, and loads again when a buffer existed and the sound is not load-on-play.
    void SetStreaming(bool streaming);
    // Set: unloads and reads only the format and duration. Cleared: loads now.
    void SetLoadOnPlay(bool loadOnPlay);
    void SetLooping(bool looping) { m_looping = looping; }

    // Loads the file into a new buffer (a streamed sound fills its ring). False, with a log line, when it
    // cannot; the sound is then left without a buffer. A load-on-play stream makes the same checks, with
    // the same log lines, and makes its buffer only when it plays.
    bool Load();
    // Starts playing (loading first when load-on-play). Without a buffer nothing happens.
    void Play();
    void Stop();
    // Back to the start: a streamed sound refills its ring, a static one goes to position 0.
    void Rewind();
    void Unload();
    // The buffer reports playing.
    bool IsPlaying();
    // Keeps the sound going; true once when it has finished (a finished stream stands rewound).
    bool Service(float dt);

    // Volume 0..1 (clamped), sent to the buffer as an attenuation.
    void SetVolume(float volume);
    // Pan -1..1 (clamped). False without a buffer or when the buffer refuses it.
    bool SetPan(float pan);
    // Playback rate relative to the rate the buffer was created with.
    void SetFrequencyFactor(float factor);
    // The volume and a centred pan.
    void ApplyVolumeAndPan();
    // Shares the other sound's samples in a buffer of its own. False when the other has no buffer.
    bool DuplicateFrom(Sound& other);
    // Opens the file for its format and duration only; false when it does not open.
    bool ReadFileInfo();

    bool PlayingFlag() const { return m_playing; }
    bool IsLooping() const { return m_looping; }
    bool IsStreaming() const { return m_streaming; }
    bool IsLoadOnPlay() const { return m_loadOnPlay; }
    float GetDuration() const { return m_duration; }
    float GetVolume() const { return m_volume; }
    float GetFrequencyFactor() const { return m_frequencyFactor; }
    uint32_t GetBaseFrequency() const { return m_baseFrequency; }
    const platform::SoundFormat& GetFormat() const { return m_format; }
    platform::SoundBuffer* GetBuffer() const { return m_buffer.get(); }

    // Volume 0..1 to hundredths of a decibel: trunc(v * 10000 - 10000) after clamping v.
    static int32_t VolumeToAttenuation(float volume);
    // Pan -1..1 to the device's units: trunc(pan * 10000) after clamping.
    static int32_t PanToDeviceUnits(float pan);

private:
    // Load's work: the buffer made and filled.
    bool LoadBuffer();
    // Opens the stream's file after the checks its start makes (each failure logged), with the format and
    // the duration; no buffer.
    bool OpenStream();
    // A stream start's checks without the buffer; the file is closed again.
    bool CheckStream();
    // Two seconds of the format, in halves of whole frames.
    uint32_t StreamBufferSize() const;
    bool StreamStart();
    bool StreamRefill();
    void SetFormatFromFile(const platform::WaveInfo& info);
    // Reads samples of the open file into bytes in the buffer's sample layout; returns bytes written.
    uint32_t ReadSamples(uint8_t* bytes, uint32_t size);
    // Fills a region of the ring from the file: at the end of the file a looping sound starts it again,
    // a non-looping one sets the end position and fills the rest with silence.
    void FillFromFile(uint8_t* bytes, uint32_t size, uint32_t regionStart);
    void SetEndOfData(uint8_t* bytes, uint32_t size, uint32_t filled, uint32_t regionStart);

    bool m_looping = false;
    bool m_playing = false;
    bool m_streaming = false;
    bool m_loadOnPlay = false;
    float m_duration = 0.0f;
    float m_frequencyFactor = 1.0f;
    float m_volume = 1.0f;
    std::unique_ptr<platform::SoundBuffer> m_buffer;
    platform::SoundFormat m_format;
    std::string m_fileName;
    platform::WaveFile m_file;
    uint32_t m_halfSize = 0;
    int64_t m_endPosition = -1;
    uint32_t m_lastCursor = 0;
    uint32_t m_baseFrequency = 0;
};

// Fills a whole buffer with silence (0x80 for 8-bit samples, 0 otherwise). False when it cannot be locked.
bool FillBufferSilence(platform::SoundBuffer* buffer);
