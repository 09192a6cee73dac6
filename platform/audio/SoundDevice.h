// The sound device: creates secondary buffers and feeds their mix to the output. The real backend plays
// through SDL2's audio thread, the null backend advances with the process clock (and may capture the mix
// to a WAV file). A program installs one backend's factory at start-up; the engine asks for a device.
#pragma once

#include "platform/audio/SoundBuffer.h"
#include "platform/audio/SoundFormat.h"
#include "platform/audio/SoundMixer.h"

#include <memory>

namespace platform {

class SoundDevice {
public:
    virtual ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Opens the output and starts feeding it (the primary buffer playing). False when it cannot.
    virtual bool StartOutput() = 0;
    // Why the device runs silent (buffers, cursors and streams behave, nothing is heard): the machine's
    // audio output could not be opened. Null while it plays to a real output.
    virtual const char* SilentReason() const { return nullptr; }

    // A new, silent, stopped buffer of size bytes (rounded down to whole frames) at the format's rate,
    // volume 0, pan 0. Null when the format is not 8/16-bit mono/stereo PCM or the size is 0.
    std::unique_ptr<SoundBuffer> CreateBuffer(const SoundFormat& format, uint32_t size, bool streaming);
    // Whether CreateBuffer makes a buffer of the format and size.
    static bool CanCreateBuffer(const SoundFormat& format, uint32_t size);
    // A buffer that shares the other's samples, with its own stopped playback state at position 0 and
    // the other's volume, pan and frequency. Null when the other is lost.
    std::unique_ptr<SoundBuffer> DuplicateBuffer(SoundBuffer& other);

    // Marks every buffer lost (what happens when the output is taken away from the program).
    void LoseAllBuffers();

    SoundMixer& Mixer() { return m_mixer; }

protected:
    explicit SoundDevice(int outputRate);
    // Brings the mix up to date before a buffer operation; the null device mixes what its clock says
    // has played. Called without the mixer's lock held.
    virtual void CatchUp() {}

private:
    friend class SoundBuffer;
    void Register(SoundBuffer* buffer);
    void Unregister(SoundBuffer* buffer);

    SoundMixer m_mixer;
};

// Which backend CreateSoundDevice makes: installed by main() (real) or the tests (null).
using SoundDeviceFactory = std::unique_ptr<SoundDevice> (*)();
void SetSoundDeviceFactory(SoundDeviceFactory factory);
// A device of the installed backend, or null when none is installed or it cannot be made.
std::unique_ptr<SoundDevice> CreateSoundDevice();

} // namespace platform
