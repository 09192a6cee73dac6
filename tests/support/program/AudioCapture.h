// The sound a whole-program run wrote through SDL's disk audio driver (GameRun::UseDiskAudio): 16-bit
// stereo frames at the game's output rate, written as the mixer produces them, in real time. Read back as
// mono signals, measured, and searched for the samples of a sound file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace e2e {

// The game's mixing rate and the capture's bytes per second of sound.
constexpr int kCaptureRate = 44100;
constexpr size_t kCaptureBytesPerSecond = static_cast<size_t>(kCaptureRate) * 4;

// The capture's frames between two byte offsets (clamped to the bytes) as mono, each value the mean of
// `block` frames of both channels: a signal at kCaptureRate / block.
std::vector<float> CaptureMono(const std::string& capture, size_t begin, size_t end, int block);
// A sound file's samples as the mixer plays them at kCaptureRate, then as CaptureMono takes them; empty
// when the file cannot be read.
std::vector<float> WaveMono(const std::string& path, int block);
// The root mean square of the values; 0 for none.
double Rms(const std::vector<float>& signal);
// The places (indices into signal) where pattern sounds: the normalised correlation of pattern with the
// signal there is at least threshold (0 to 1), each place the best of its pattern-long stretch.
std::vector<size_t> FindSound(const std::vector<float>& signal, const std::vector<float>& pattern,
                              double threshold);
// The best normalised correlation of pattern anywhere in signal.
double BestMatch(const std::vector<float>& signal, const std::vector<float>& pattern);

} // namespace e2e
