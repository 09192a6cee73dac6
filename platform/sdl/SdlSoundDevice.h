// The real sound device: our mixer runs inside SDL2's audio callback on SDL's audio thread.
#pragma once

#include "platform/SoundDevice.h"

#include <cstdint>

namespace platform::sdl {

class SdlSoundDevice : public SoundDevice {
public:
    explicit SdlSoundDevice(int outputRate = 44100);
    ~SdlSoundDevice() override;

    // Opens the default output device as 16-bit stereo and unpauses it. False when SDL has no audio.
    bool StartOutput() override;

private:
    static void AudioCallback(void* self, uint8_t* stream, int length);

    uint32_t m_deviceId = 0;
    bool m_subsystemStarted = false;
};

// Installs the SDL device as the backend that CreateSoundDevice makes.
void UseSdlSound();

} // namespace platform::sdl
