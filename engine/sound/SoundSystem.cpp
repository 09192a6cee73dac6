// Start-up and shutdown of the sound device.
#include "engine/sound/SoundSystem.h"

#include "engine/core/Log.h"
#include "platform/audio/SoundDevice.h"

#include <memory>

namespace {
// Lives from InitSound to CleanupSound.
std::unique_ptr<platform::SoundDevice> g_soundDevice;
} // namespace

bool InitSound() {
    if (g_soundDevice) {
        Log("InitSound: DirectSound was already init'd");
        return true;
    }
    std::unique_ptr<platform::SoundDevice> device = platform::CreateSoundDevice();
    if (!device) {
        Log("SOUND: can't create directsound object");
        return false;
    }
    if (!device->StartOutput()) {
        Log("SOUND: failed creating primary sound buffer");
        return false;
    }
    if (const char* reason = device->SilentReason())
        Log("SOUND: sound is off, the audio output could not be opened (%s)", reason);
    else
        Log("SOUND: created primary sound buffer");
    g_soundDevice = std::move(device);
    return true;
}

void CleanupSound() {
    g_soundDevice.reset();
}

platform::SoundDevice* GetSoundDevice() {
    return g_soundDevice.get();
}
