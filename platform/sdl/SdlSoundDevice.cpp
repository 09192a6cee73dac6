// SDL2 audio output feeding our mixer.
#include "platform/sdl/SdlSoundDevice.h"

#include <SDL.h>

namespace platform::sdl {

SdlSoundDevice::SdlSoundDevice(int outputRate) : SoundDevice(outputRate) {}

SdlSoundDevice::~SdlSoundDevice() {
    // Closing waits for a running callback, so the mixer is never used after this.
    if (m_deviceId)
        SDL_CloseAudioDevice(m_deviceId);
    if (m_subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlSoundDevice::StartOutput() {
    if (m_deviceId || m_silent)
        return true;
    if (!m_subsystemStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return RunSilent(SDL_GetError());
        m_subsystemStarted = true;
    }
    SDL_AudioSpec want{};
    want.freq = Mixer().OutputRate();
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = [](void* self, Uint8* stream, int length) {
        AudioCallback(self, reinterpret_cast<uint8_t*>(stream), length);
    };
    want.userdata = this;
    SDL_AudioSpec have{};
    m_deviceId = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m_deviceId)
        return RunSilent(SDL_GetError());
    SDL_PauseAudioDevice(m_deviceId, 0);
    return true;
}

bool SdlSoundDevice::RunSilent(const char* reason) {
    m_silent = true;
    m_silentReason = reason && *reason ? reason : "no audio device";
    m_clock.Start();
    return true;
}

void SdlSoundDevice::CatchUp() {
    if (m_silent)
        m_clock.CatchUp(Mixer());
}

void SdlSoundDevice::AudioCallback(void* self, uint8_t* stream, int length) {
    auto* device = static_cast<SdlSoundDevice*>(self);
    device->Mixer().Mix(reinterpret_cast<int16_t*>(stream), length / 4);
}

void UseSdlSound() {
    SetSoundDeviceFactory(
        []() -> std::unique_ptr<SoundDevice> { return std::make_unique<SdlSoundDevice>(); });
}

} // namespace platform::sdl
