// Static and streamed sounds on the platform's sound buffers.
#include "engine/sound/Sound.h"

#include "engine/core/Log.h"
#include "engine/sound/SoundSystem.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/audio/SoundDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

Sound::Sound() = default;

Sound::~Sound() {
    Log("SOUND: Destroying '%s'", m_fileName.c_str());
    Unload();
    Log("SOUND: Done destroying '%s'", m_fileName.c_str());
}

void Sound::SetFileName(const char* path) {
    Unload();
    m_fileName = path ? path : "";
    if (m_fileName.size() > 259)
        m_fileName.resize(259);
}

void Sound::SetStreaming(bool streaming) {
    if (streaming == m_streaming)
        return;
    bool hadBuffer = m_buffer != nullptr;
    Unload();
    m_streaming = streaming;
    if (hadBuffer && !m_loadOnPlay)
        Load();
}

void Sound::SetLoadOnPlay(bool loadOnPlay) {
    m_loadOnPlay = loadOnPlay;
    if (loadOnPlay) {
        Unload();
        ReadFileInfo();
    } else {
        Load();
    }
}

int32_t Sound::VolumeToAttenuation(float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    return static_cast<int32_t>(volume * 10000.0f - 10000.0f);
}

int32_t Sound::PanToDeviceUnits(float pan) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    return static_cast<int32_t>(pan * 10000.0f);
}

void Sound::SetFormatFromFile(const platform::WaveInfo& info) {
    m_format.channels = info.channels;
    m_format.sampleRate = info.sampleRate;
    m_format.bitsPerSample = info.bitsPerSample;
}

bool Sound::ReadFileInfo() {
    platform::WaveFile file;
    if (file.Open(m_fileName) != platform::WaveOpenResult::Ok)
        return false;
    SetFormatFromFile(file.Info());
    m_duration = static_cast<float>(file.Info().frames) / static_cast<float>(file.Info().sampleRate);
    return true;
}

uint32_t Sound::ReadSamples(uint8_t* bytes, uint32_t size) {
    if (!m_file.IsOpen())
        return 0;
    uint32_t bytesPerSample = static_cast<uint32_t>(m_format.bitsPerSample / 8);
    uint32_t block = static_cast<uint32_t>(m_format.BlockSize());
    int64_t wanted = (size - size % block) / bytesPerSample;
    // Through a buffer of bounded size: a looping stream of a short file asks for the rest of its region
    // once per pass over the file, and that rest may be a second of samples while the file holds a few.
    constexpr int64_t kChunkSamples = 8192; // whole frames of one or two channels
    std::vector<int16_t> samples(static_cast<size_t>(std::min(wanted, kChunkSamples)));
    int64_t total = 0;
    while (total < wanted) {
        int64_t ask = std::min(wanted - total, kChunkSamples);
        int64_t got = m_file.ReadShorts(samples.data(), ask);
        uint8_t* out = bytes + total * bytesPerSample;
        if (bytesPerSample == 2) {
            for (int64_t i = 0; i < got; ++i) {
                uint16_t v = static_cast<uint16_t>(samples[i]);
                out[2 * i] = static_cast<uint8_t>(v & 0xff);
                out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
            }
        } else {
            for (int64_t i = 0; i < got; ++i)
                out[i] = static_cast<uint8_t>((samples[i] >> 8) + 0x80);
        }
        total += got;
        if (got < ask)
            break;
    }
    return static_cast<uint32_t>(total * bytesPerSample);
}

bool Sound::Load() {
    Unload();
    if (m_streaming && m_loadOnPlay)
        return CheckStream();
    return LoadBuffer();
}

bool Sound::LoadBuffer() {
    Unload();
    if (m_streaming)
        return StreamStart();
    platform::SoundDevice* device = GetSoundDevice();
    if (!device) {
        Log("SOUND: can't load '%s', because dsound isn't created yet", m_fileName.c_str());
        return false;
    }
    if (m_fileName.empty()) {
        Log("SOUND: can't load sound, name not init'd");
        return false;
    }
    if (!FileReadable(m_fileName.c_str())) {
        Log("SOUND: can't load sound '%s', file not readable", m_fileName.c_str());
        return false;
    }
    platform::WaveOpenResult opened = m_file.Open(m_fileName);
    if (opened == platform::WaveOpenResult::NotOpened) {
        Log("SOUND: can't load sound '%s', sf_open_read failed", m_fileName.c_str());
        return false;
    }
    if (opened != platform::WaveOpenResult::Ok) {
        Log("SOUND: can't load sound '%s', %s", m_fileName.c_str(), platform::WaveFile::Describe(opened));
        return false;
    }
    SetFormatFromFile(m_file.Info());
    int64_t bytes = m_file.Info().frames * m_format.BlockSize();
    if (bytes > 0x7fffffff)
        bytes = 0;
    m_buffer = device->CreateBuffer(m_format, static_cast<uint32_t>(bytes), false);
    if (!m_buffer) {
        m_file.Close();
        Log("SOUND: can't load sound '%s', couldn't create sound buffer", m_fileName.c_str());
        return false;
    }
    m_baseFrequency = m_buffer->GetFrequency();
    ApplyVolumeAndPan();
    platform::SoundLock lock;
    if (!m_buffer->Lock(0, 0, lock)) {
        m_file.Close();
        Log("SOUND: can't lock sound buffer for '%s'", m_fileName.c_str());
        m_buffer.reset();
        return false;
    }
    uint32_t read = ReadSamples(lock.bytes.data(), static_cast<uint32_t>(lock.bytes.size()));
    m_file.Close();
    if (read == 0) {
        Log("SOUND: can't read wave file for '%s'", m_fileName.c_str());
        m_buffer.reset();
        return false;
    }
    int bytesPerSecond = m_format.BytesPerSecond();
    m_duration = bytesPerSecond ? static_cast<float>(read) / static_cast<float>(bytesPerSecond) : 0.0f;
    m_buffer->Unlock(lock);
    Log("SOUND: loaded '%s'", m_fileName.c_str());
    return true;
}

void Sound::SetEndOfData(uint8_t* bytes, uint32_t size, uint32_t filled, uint32_t regionStart) {
    m_endPosition = static_cast<int64_t>(regionStart) + filled;
    std::memset(bytes + filled, m_format.SilenceByte(), size - filled);
}

void Sound::FillFromFile(uint8_t* bytes, uint32_t size, uint32_t regionStart) {
    uint32_t filled = 0;
    bool justOpened = false;
    while (filled < size) {
        uint32_t read = ReadSamples(bytes + filled, size - filled);
        filled += read;
        if (filled >= size)
            break;
        // The file ended (or is no longer open) before the region was full.
        m_file.Close();
        if (!m_looping) {
            SetEndOfData(bytes, size, filled, regionStart);
            return;
        }
        if (justOpened && read == 0) {
            Log("SOUND: streaming sound '%s' holds no samples", m_fileName.c_str());
            SetEndOfData(bytes, size, filled, regionStart);
            return;
        }
        if (m_file.Open(m_fileName) != platform::WaveOpenResult::Ok) {
            Log("Can't reset streaming sound '%s'", m_fileName.c_str());
            SetEndOfData(bytes, size, filled, regionStart);
            return;
        }
        justOpened = true;
    }
}

uint32_t Sound::StreamBufferSize() const {
    uint32_t size = static_cast<uint32_t>(2 * m_format.BytesPerSecond());
    // Halves of whole frames, so refills never split a frame.
    uint32_t block = static_cast<uint32_t>(m_format.BlockSize());
    return size - size % (2 * block);
}

bool Sound::OpenStream() {
    if (!GetSoundDevice()) {
        Log("Sound::StreamStart(): directsound not init'd");
        return false;
    }
    m_duration = 0.0f;
    m_endPosition = -1;
    m_file.Close();
    m_buffer.reset();
    // A stream that cannot start says why, as a sound loaded whole does.
    if (!FileReadable(m_fileName.c_str())) {
        Log("SOUND: can't stream sound '%s', file not readable", m_fileName.c_str());
        return false;
    }
    platform::WaveOpenResult opened = m_file.Open(m_fileName);
    if (opened != platform::WaveOpenResult::Ok) {
        Log("SOUND: can't stream sound '%s', %s", m_fileName.c_str(), platform::WaveFile::Describe(opened));
        return false;
    }
    SetFormatFromFile(m_file.Info());
    m_duration = static_cast<float>(m_file.Info().frames) / static_cast<float>(m_file.Info().sampleRate);
    if (m_file.Info().frames == 0) {
        Log("SOUND: streaming sound '%s' holds no samples", m_fileName.c_str());
        m_file.Close();
        return false;
    }
    return true;
}

bool Sound::CheckStream() {
    bool opened = OpenStream();
    m_file.Close();
    if (opened && !platform::SoundDevice::CanCreateBuffer(m_format, StreamBufferSize())) {
        Log("Sound::StreamStart(): couldn't createsoundbuffer");
        return false;
    }
    return opened;
}

bool Sound::StreamStart() {
    if (!OpenStream())
        return false;
    m_buffer = GetSoundDevice()->CreateBuffer(m_format, StreamBufferSize(), true);
    if (!m_buffer) {
        Log("Sound::StreamStart(): couldn't createsoundbuffer");
        m_file.Close();
        return false;
    }
    m_baseFrequency = m_buffer->GetFrequency();
    m_halfSize = m_buffer->Size() / 2;
    platform::SoundLock lock;
    if (!m_buffer->Lock(0, m_buffer->Size() & ~1u, lock)) {
        m_file.Close();
        m_buffer.reset();
        return false;
    }
    std::fill(lock.bytes.begin(), lock.bytes.end(), m_format.SilenceByte());
    FillFromFile(lock.bytes.data(), static_cast<uint32_t>(lock.bytes.size()), 0);
    m_buffer->Unlock(lock);
    m_lastCursor = 0;
    return true;
}

bool Sound::StreamRefill() {
    if (!m_buffer)
        return false;
    platform::SoundBufferStatus status = m_buffer->GetStatus();
    if (status.lost)
        return true;
    uint32_t p = m_buffer->GetPosition();
    uint32_t q = m_lastCursor;
    if (m_endPosition != -1) {
        int64_t e = m_endPosition;
        bool passed = p >= q ? (q < e && e <= p) : (q < e || e <= p);
        if (passed) {
            Stop();
            StreamStart();
            return true;
        }
    } else if ((p >= m_halfSize && m_halfSize > q) || p < q) {
        uint32_t start = p < m_halfSize ? m_halfSize : 0;
        platform::SoundLock lock;
        if (m_buffer->Lock(start, m_halfSize, lock)) {
            FillFromFile(lock.bytes.data(), m_halfSize, start);
            m_buffer->Unlock(lock);
        }
    }
    m_lastCursor = p;
    return false;
}

void Sound::Play() {
    if (m_loadOnPlay)
        LoadBuffer();
    m_playing = true;
    if (!m_buffer) {
        m_playing = false;
        return;
    }
    SetVolume(m_volume);
    bool loop = m_looping || m_streaming;
    if (!m_buffer->Play(loop) && m_buffer->GetStatus().lost) {
        if (!m_buffer->Restore()) {
            Stop();
            return;
        }
        if (m_streaming) {
            FillBufferSilence(m_buffer.get());
            m_buffer->Play(true);
        } else if (LoadBuffer()) {
            m_playing = true;
            m_buffer->Play(m_looping);
        }
        ApplyVolumeAndPan();
    }
}

void Sound::Stop() {
    if (m_buffer)
        m_buffer->Stop();
    m_playing = false;
    m_lastCursor = 0;
}

void Sound::Rewind() {
    if (m_loadOnPlay) {
        Unload();
    } else if (m_streaming) {
        StreamStart();
    } else if (m_buffer) {
        m_buffer->Stop();
        m_buffer->SetPosition(0);
    }
    m_playing = false;
}

void Sound::Unload() {
    if (m_buffer)
        m_buffer->Stop();
    m_buffer.reset();
    m_playing = false;
    if (m_streaming)
        m_file.Close();
}

bool Sound::IsPlaying() {
    return m_buffer && m_buffer->IsPlaying();
}

bool Sound::Service(float) {
    if (m_buffer)
        m_buffer->SetVolume(VolumeToAttenuation(m_volume));
    bool finished = false;
    if (m_streaming) {
        finished = StreamRefill();
    } else if (m_playing && !IsPlaying()) {
        m_playing = false;
        finished = true;
    }
    if (finished && m_loadOnPlay)
        Unload();
    return finished;
}

void Sound::SetVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_buffer)
        m_buffer->SetVolume(VolumeToAttenuation(m_volume));
}

bool Sound::SetPan(float pan) {
    if (!m_buffer)
        return false;
    if (!m_buffer->SetPan(PanToDeviceUnits(pan))) {
        Log("SOUND: Couldn't pan");
        return false;
    }
    return true;
}

void Sound::SetFrequencyFactor(float factor) {
    m_frequencyFactor = factor;
    uint32_t frequency = static_cast<uint32_t>(std::max(0.0f, static_cast<float>(m_baseFrequency) * factor));
    if (frequency != 0 && m_buffer)
        m_buffer->SetFrequency(frequency);
}

void Sound::ApplyVolumeAndPan() {
    SetVolume(m_volume);
    SetPan(0.0f);
}

bool Sound::DuplicateFrom(Sound& other) {
    platform::SoundDevice* device = GetSoundDevice();
    Unload();
    if (device && other.m_buffer)
        m_buffer = device->DuplicateBuffer(*other.m_buffer);
    if (!m_buffer) {
        Log("SOUND: couldn't duplicate sound '%s'", other.m_fileName.c_str());
        return false;
    }
    m_fileName = other.m_fileName;
    m_looping = other.m_looping;
    m_duration = other.m_duration;
    m_volume = other.m_volume;
    m_baseFrequency = other.m_baseFrequency;
    m_format = other.m_format;
    Log("SOUND: duplicated sound '%s'", m_fileName.c_str());
    return true;
}

bool FillBufferSilence(platform::SoundBuffer* buffer) {
    if (!buffer)
        return false;
    platform::SoundLock lock;
    if (!buffer->Lock(0, 0, lock))
        return false;
    std::fill(lock.bytes.begin(), lock.bytes.end(), buffer->Format().SilenceByte());
    return buffer->Unlock(lock);
}
