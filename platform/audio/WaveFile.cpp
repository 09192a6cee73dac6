// libsndfile behind our own reader and writer records.
#include "platform/audio/WaveFile.h"

#include "platform/system/FileSystem.h"

#include <sndfile.h>

namespace platform {

WaveFile::~WaveFile() {
    Close();
}

WaveOpenResult WaveFile::Open(const std::string& name) {
    Close();
    SF_INFO info{};
    SNDFILE* file = sf_open(ResolvePath(name).c_str(), SFM_READ, &info);
    if (!file)
        return WaveOpenResult::NotOpened;
    int bits = 0;
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8:
        bits = 8;
        break;
    case SF_FORMAT_PCM_16:
        bits = 16;
        break;
    default:
        break;
    }
    if (bits == 0 || info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames < 0) {
        sf_close(file);
        return WaveOpenResult::UnsupportedFormat;
    }
    m_file = file;
    m_info.sampleRate = info.samplerate;
    m_info.frames = info.frames;
    m_info.channels = info.channels;
    m_info.bitsPerSample = bits;
    m_info.format = info.format;
    m_info.sections = info.sections;
    m_info.seekable = info.seekable != 0;
    return WaveOpenResult::Ok;
}

int64_t WaveFile::ReadShorts(int16_t* samples, int64_t count) {
    if (!m_file || count <= 0)
        return 0;
    count -= count % m_info.channels;
    sf_count_t read = sf_read_short(static_cast<SNDFILE*>(m_file), samples, count);
    return read > 0 ? read : 0;
}

void WaveFile::Close() {
    if (m_file)
        sf_close(static_cast<SNDFILE*>(m_file));
    m_file = nullptr;
    m_info = WaveInfo{};
}

const char* WaveFile::Describe(WaveOpenResult result) {
    switch (result) {
    case WaveOpenResult::Ok:
        return "opened";
    case WaveOpenResult::NotOpened:
        return "not a readable sound file";
    case WaveOpenResult::UnsupportedFormat:
        return "only 8-bit and 16-bit PCM files of one or two channels are supported";
    }
    return "unknown";
}

WaveWriter::~WaveWriter() {
    Close();
}

bool WaveWriter::Open(const std::string& path, int sampleRate, int channels) {
    Close();
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_file = sf_open(path.c_str(), SFM_WRITE, &info);
    m_channels = channels;
    return m_file != nullptr;
}

bool WaveWriter::Write(const int16_t* samples, int64_t frames) {
    if (!m_file)
        return false;
    return sf_writef_short(static_cast<SNDFILE*>(m_file), samples, frames) == frames;
}

void WaveWriter::Close() {
    if (m_file)
        sf_close(static_cast<SNDFILE*>(m_file));
    m_file = nullptr;
}

} // namespace platform
