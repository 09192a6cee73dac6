// The clocked null sound device and its factory.
#include "platform/headless/NullSoundDevice.h"

#include "platform/system/Clock.h"

namespace platform::headless {

namespace {
NullSoundOptions g_nullSoundOptions;
NullSoundDevice* g_currentNullSoundDevice = nullptr;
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
    m_clock.Start();
    return true;
}

const char* NullSoundDevice::SilentReason() const {
    return m_options.silentReason.empty() ? nullptr : m_options.silentReason.c_str();
}

void NullSoundDevice::CatchUp() {
    m_clock.CatchUp(
        Mixer(),
        [](void* self, const int16_t* frames, int count) {
            auto* device = static_cast<NullSoundDevice*>(self);
            if (device->m_capture.IsOpen())
                device->m_capture.Write(frames, count);
        },
        this);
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
