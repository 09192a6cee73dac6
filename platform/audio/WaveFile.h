// Reading a WAV file through libsndfile: its information record, then its samples as 16-bit integers.
// Only 8-bit and 16-bit PCM files of one or two channels are taken; anything else is refused.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct WaveInfo {
    int sampleRate = 0;
    int64_t frames = 0;
    int channels = 0;
    int bitsPerSample = 0;
    int format = 0;
    int sections = 0;
    bool seekable = false;
};

enum class WaveOpenResult {
    Ok,
    NotOpened,         // missing, unreadable or not a sound file libsndfile knows
    UnsupportedFormat, // not 8-bit or 16-bit PCM, or more than two channels
};

class WaveFile {
public:
    WaveFile() = default;
    ~WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;

    // Opens a file named as the game writes it (resolved through the file layer); closes an open one
    // first. On any result but Ok nothing stays open.
    WaveOpenResult Open(const std::string& name);
    bool IsOpen() const { return m_file != nullptr; }
    const WaveInfo& Info() const { return m_info; }
    // Reads up to count samples (count / channels frames) as 16-bit integers; returns the samples read,
    // 0 at the end of the file or when nothing is open.
    int64_t ReadShorts(int16_t* samples, int64_t count);
    void Close();

    // A short reason for a result, for log lines.
    static const char* Describe(WaveOpenResult result);

private:
    void* m_file = nullptr;
    WaveInfo m_info;
};

// Writes 16-bit PCM WAV files frame block by frame block (the null device's capture, test fixtures).
class WaveWriter {
public:
    WaveWriter() = default;
    ~WaveWriter();
    WaveWriter(const WaveWriter&) = delete;
    WaveWriter& operator=(const WaveWriter&) = delete;

    // Creates or truncates the file; false when it cannot be made.
    bool Open(const std::string& path, int sampleRate, int channels);
    // Appends frames interleaved frames; false on a write error.
    bool Write(const int16_t* samples, int64_t frames);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

private:
    void* m_file = nullptr;
    int m_channels = 0;
};

} // namespace platform
