// The test backend's sound device: no output, but the mixer runs as the process clock advances, so play
// cursors move with the settable test clock; the mix can be captured to a 16-bit stereo WAV file.
#pragma once

#include "platform/audio/ClockedMix.h"
#include "platform/audio/SoundDevice.h"
#include "platform/audio/WaveFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::headless {

struct NullSoundOptions {
    NullSoundOptions(int rate = 44100, std::string capture = "", bool fail = false, std::string silent = "")
        : outputRate(rate), capturePath(std::move(capture)), failStart(fail),
          silentReason(std::move(silent)) {}

    int outputRate;
    // Empty: no capture.
    std::string capturePath;
    // Makes StartOutput fail, for the start-up failure paths.
    bool failStart;
    // Not empty: the device stands for the real one running silent for this reason (no audio output).
    std::string silentReason;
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
    const char* SilentReason() const override;
    // Frames mixed since StartOutput.
    int64_t FramesMixed() const { return m_clock.FramesMixed(); }
    // Ends the capture file (also done by the destructor) so that it can be read.
    void FinishCapture();

private:
    NullSoundOptions m_options;
    ClockedMix m_clock;
    WaveWriter m_capture;
};

// Installs the null device as the backend that CreateSoundDevice makes, with these options.
void UseNullSound(const NullSoundOptions& options = {});
// The null device made last and still alive, or null.
NullSoundDevice* CurrentNullSoundDevice();

} // namespace platform::headless
