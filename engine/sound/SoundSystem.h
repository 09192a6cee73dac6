// The process's one sound device: made by InitSound at start-up from the installed platform backend and
// released by CleanupSound at shutdown, after every Sound has let go of its buffer.
#pragma once

namespace platform {
class SoundDevice;
}

// Creates the device and starts its output; true when sound is available (also when it already was).
bool InitSound();
// Releases the device. Buffers still alive afterwards fail every operation.
void CleanupSound();
// The device, or null before InitSound or after a failed one.
platform::SoundDevice* GetSoundDevice();
