// Secondary buffer operations; each takes the mixer's lock after letting the device catch up.
#include "platform/audio/SoundBuffer.h"

#include "platform/audio/SoundDevice.h"

#include <algorithm>
#include <cstring>

namespace platform {

SoundBuffer::SoundBuffer(SoundDevice& device, const SoundFormat& format, uint32_t size, bool streaming,
                         std::shared_ptr<std::vector<uint8_t>> samples)
    : m_device(&device), m_format(format), m_size(size), m_streaming(streaming),
      m_samples(std::move(samples)), m_frequency(static_cast<uint32_t>(format.sampleRate)) {}

SoundBuffer::~SoundBuffer() {
    if (m_device)
        m_device->Unregister(this);
}

bool SoundBuffer::Enter(std::unique_lock<std::mutex>& guard, bool catchUp) {
    if (!m_device)
        return false;
    if (catchUp)
        m_device->CatchUp();
    guard = std::unique_lock<std::mutex>(m_device->Mixer().Lock());
    return true;
}

bool SoundBuffer::Lock(uint32_t offset, uint32_t size, SoundLock& lock) {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard))
        return false;
    if (size == 0)
        size = m_size;
    if (m_lost || size > m_size || offset >= m_size)
        return false;
    lock.offset = offset;
    lock.bytes.resize(size);
    const uint8_t* source = m_samples->data();
    uint32_t first = std::min(size, m_size - offset);
    std::memcpy(lock.bytes.data(), source + offset, first);
    std::memcpy(lock.bytes.data() + first, source, size - first);
    return true;
}

bool SoundBuffer::Unlock(const SoundLock& lock) {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard))
        return false;
    uint32_t size = static_cast<uint32_t>(lock.bytes.size());
    if (m_lost || size > m_size || lock.offset >= m_size)
        return false;
    uint8_t* target = m_samples->data();
    uint32_t first = std::min(size, m_size - lock.offset);
    std::memcpy(target + lock.offset, lock.bytes.data(), first);
    std::memcpy(target, lock.bytes.data() + first, size - first);
    return true;
}

bool SoundBuffer::Play(bool looping) {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard))
        return false;
    if (m_lost)
        return false;
    m_playing = true;
    m_looping = looping;
    return true;
}

void SoundBuffer::Stop() {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard))
        return;
    m_playing = false;
}

bool SoundBuffer::SetPosition(uint32_t byteOffset) {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard))
        return false;
    if (byteOffset >= m_size)
        return false;
    m_position = static_cast<uint64_t>(byteOffset / m_format.BlockSize()) << 32;
    return true;
}

uint32_t SoundBuffer::GetPosition() {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard))
        return 0;
    return static_cast<uint32_t>(m_position >> 32) * m_format.BlockSize();
}

bool SoundBuffer::SetVolume(int32_t hundredthsOfDecibel) {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard))
        return false;
    if (hundredthsOfDecibel < kSoundVolumeMin || hundredthsOfDecibel > kSoundVolumeMax)
        return false;
    m_volume = hundredthsOfDecibel;
    return true;
}

int32_t SoundBuffer::GetVolume() {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard, false))
        return 0;
    return m_volume;
}

bool SoundBuffer::SetPan(int32_t pan) {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard))
        return false;
    if (pan < kSoundPanLeft || pan > kSoundPanRight)
        return false;
    m_pan = pan;
    return true;
}

int32_t SoundBuffer::GetPan() {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard, false))
        return 0;
    return m_pan;
}

bool SoundBuffer::SetFrequency(uint32_t hertz) {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard))
        return false;
    if (hertz == 0)
        hertz = static_cast<uint32_t>(m_format.sampleRate);
    if (hertz < kSoundFrequencyMin || hertz > kSoundFrequencyMax)
        return false;
    m_frequency = hertz;
    return true;
}

uint32_t SoundBuffer::GetFrequency() {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard, false))
        return 0;
    return m_frequency;
}

SoundBufferStatus SoundBuffer::GetStatus() {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard))
        return {false, false, true};
    return {m_playing, m_looping, m_lost};
}

bool SoundBuffer::Restore() {
    std::unique_lock<std::mutex> guard;
    if (!Enter(guard, false))
        return false;
    if (m_lost) {
        std::fill(m_samples->begin(), m_samples->end(), m_format.SilenceByte());
        m_lost = false;
    }
    return true;
}

} // namespace platform
