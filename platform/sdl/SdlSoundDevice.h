// The real sound device: our mixer runs inside SDL2's audio callback on SDL's audio thread.
#pragma once

#include "platform/audio/ClockedMix.h"
#include "platform/audio/SoundDevice.h"

#include <cstdint>
#include <string>

namespace platform::sdl {

class SdlSoundDevice : public SoundDevice {
public:
    explicit SdlSoundDevice(int outputRate = 44100);
    ~SdlSoundDevice() override;

    // Opens the default output device as 16-bit stereo and unpauses it. Where the machine has no audio
    // output (no card, a container, SDL_AUDIODRIVER naming none) the device runs silent on the process
    // clock instead, and SilentReason says why.
    bool StartOutput() override;
    const char* SilentReason() const override { return m_silent ? m_silentReason.c_str() : nullptr; }

protected:
    void CatchUp() override;

private:
    static void AudioCallback(void* self, uint8_t* stream, int length);
    // Takes the process clock in place of the output that could not be opened; always true.
    bool RunSilent(const char* reason);

    uint32_t m_deviceId = 0;
    bool m_subsystemStarted = false;
    bool m_silent = false;
    std::string m_silentReason;
    ClockedMix m_clock;
};

// Installs the SDL device as the backend that CreateSoundDevice makes.
void UseSdlSound();

} // namespace platform::sdl
