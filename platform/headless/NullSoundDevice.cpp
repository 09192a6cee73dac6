// The clocked null sound device and its factory.
#include "platform/headless/NullSoundDevice.h"

#include "platform/Clock.h"

#include <algorithm>

namespace platform::headless {

namespace {
NullSoundOptions g_nullSoundOptions;
NullSoundDevice* g_currentNullSoundDevice = nullptr;
constexpr int kBlockFrames = 4096;
} // namespace

NullSoundDevice::NullSoundDevice(const NullSoundOptions& options)
    : SoundDevice(options.outputRate), m_options(options) {
    g_currentNullSoundDevice = this;
}

NullSoundDevice::~NullSoundDevice() {
    CatchUp();
    FinishCapture();
    if (g_currentNullSoundDevice == this)
        g_currentNullSoundDevice = nullptr;
}

bool NullSoundDevice::StartOutput() {
    if (m_options.failStart)
        return false;
    if (!m_options.capturePath.empty() && !m_capture.Open(m_options.capturePath, m_options.outputRate, 2))
        return false;
    m_started = true;
    m_lastMs = TimeGetTime();
    return true;
}

void NullSoundDevice::CatchUp() {
    if (!m_started)
        return;
    uint32_t now = TimeGetTime();
    m_elapsedMs += static_cast<uint32_t>(now - m_lastMs);
    m_lastMs = now;
    int64_t due = static_cast<int64_t>(m_elapsedMs * static_cast<uint64_t>(m_options.outputRate) / 1000);
    m_block.resize(kBlockFrames * 2);
    while (m_framesMixed < due) {
        int frames = static_cast<int>(std::min<int64_t>(kBlockFrames, due - m_framesMixed));
        Mixer().Mix(m_block.data(), frames);
        if (m_capture.IsOpen())
            m_capture.Write(m_block.data(), frames);
        m_framesMixed += frames;
    }
}

void NullSoundDevice::FinishCapture() {
    m_capture.Close();
}

void UseNullSound(const NullSoundOptions& options) {
    g_nullSoundOptions = options;
    SetSoundDeviceFactory([]() -> std::unique_ptr<SoundDevice> {
        return std::make_unique<NullSoundDevice>(g_nullSoundOptions);
    });
}

NullSoundDevice* CurrentNullSoundDevice() {
    return g_currentNullSoundDevice;
}

} // namespace platform::headless
