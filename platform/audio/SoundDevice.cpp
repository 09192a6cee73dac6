// Buffer creation and the registry of live buffers the mixer walks; the installed backend factory.
#include "platform/audio/SoundDevice.h"

#include <algorithm>

namespace platform {

namespace {
SoundDeviceFactory g_soundDeviceFactory = nullptr;
}

SoundDevice::SoundDevice(int outputRate) : m_mixer(outputRate) {}

SoundDevice::~SoundDevice() {
    std::lock_guard guard(m_mixer.m_lock);
    for (SoundBuffer* buffer : m_mixer.m_buffers)
        buffer->m_device = nullptr;
    m_mixer.m_buffers.clear();
}

bool SoundDevice::CanCreateBuffer(const SoundFormat& format, uint32_t size) {
    return format.IsValid() && format.sampleRate >= static_cast<int>(kSoundFrequencyMin) &&
           format.sampleRate <= static_cast<int>(kSoundFrequencyMax) &&
           size >= static_cast<uint32_t>(format.BlockSize());
}

std::unique_ptr<SoundBuffer> SoundDevice::CreateBuffer(const SoundFormat& format, uint32_t size,
                                                       bool streaming) {
    if (!CanCreateBuffer(format, size))
        return nullptr;
    size -= size % static_cast<uint32_t>(format.BlockSize());
    auto samples = std::make_shared<std::vector<uint8_t>>(size, format.SilenceByte());
    std::unique_ptr<SoundBuffer> buffer(new SoundBuffer(*this, format, size, streaming, std::move(samples)));
    Register(buffer.get());
    return buffer;
}

std::unique_ptr<SoundBuffer> SoundDevice::DuplicateBuffer(SoundBuffer& other) {
    CatchUp();
    std::unique_ptr<SoundBuffer> buffer;
    {
        std::lock_guard guard(m_mixer.m_lock);
        if (other.m_lost)
            return nullptr;
        buffer.reset(
            new SoundBuffer(*this, other.m_format, other.m_size, other.m_streaming, other.m_samples));
        buffer->m_volume = other.m_volume;
        buffer->m_pan = other.m_pan;
        buffer->m_frequency = other.m_frequency;
    }
    Register(buffer.get());
    return buffer;
}

void SoundDevice::LoseAllBuffers() {
    CatchUp();
    std::lock_guard guard(m_mixer.m_lock);
    for (SoundBuffer* buffer : m_mixer.m_buffers) {
        buffer->m_lost = true;
        buffer->m_playing = false;
    }
}

void SoundDevice::Register(SoundBuffer* buffer) {
    std::lock_guard guard(m_mixer.m_lock);
    m_mixer.m_buffers.push_back(buffer);
}

void SoundDevice::Unregister(SoundBuffer* buffer) {
    std::lock_guard guard(m_mixer.m_lock);
    auto& buffers = m_mixer.m_buffers;
    buffers.erase(std::remove(buffers.begin(), buffers.end(), buffer), buffers.end());
}

void SetSoundDeviceFactory(SoundDeviceFactory factory) {
    g_soundDeviceFactory = factory;
}

std::unique_ptr<SoundDevice> CreateSoundDevice() {
    return g_soundDeviceFactory ? g_soundDeviceFactory() : nullptr;
}

} // namespace platform
