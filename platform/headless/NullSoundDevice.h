// The test backend's sound device: no output, but the mixer runs as the process clock advances, so play
// cursors move with the settable test clock; the mix can be captured to a 16-bit stereo WAV file.
#pragma once

#include "platform/SoundDevice.h"
#include "platform/WaveFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::headless {

struct NullSoundOptions {
    int outputRate = 44100;
    // Empty: no capture.
    std::string capturePath;
    // Makes StartOutput fail, for the start-up failure paths.
    bool failStart = false;
};

class NullSoundDevice : public SoundDevice {
public:
    explicit NullSoundDevice(const NullSoundOptions& options);
    ~NullSoundDevice() override;

    // Starts the clocked mix from the current time. False when the options say so or the capture file
    // cannot be made.
    bool StartOutput() override;
    // Mixes every frame that the clock says has played since the last call.
    void CatchUp() override;
    // Frames mixed since StartOutput.
    int64_t FramesMixed() const { return m_framesMixed; }
    // Ends the capture file (also done by the destructor) so that it can be read.
    void FinishCapture();

private:
    NullSoundOptions m_options;
    bool m_started = false;
    uint32_t m_lastMs = 0;
    uint64_t m_elapsedMs = 0;
    int64_t m_framesMixed = 0;
    std::vector<int16_t> m_block;
    WaveWriter m_capture;
};

// Installs the null device as the backend that CreateSoundDevice makes, with these options.
void UseNullSound(const NullSoundOptions& options = {});
// The null device made last and still alive, or null.
NullSoundDevice* CurrentNullSoundDevice();

} // namespace platform::headless
