// The tools' WAV writer: a RIFF WAVE file with a PCM format chunk and one data chunk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The file's bytes for PCM samples already encoded (8-bit unsigned or 16-bit little-endian, interleaved).
std::vector<uint8_t> EncodeWave(int rate, int channels, int bits, const std::vector<uint8_t>& samples);
// EncodeWave into a file; false when it cannot be written.
bool WriteWave(const std::string& path, int rate, int channels, int bits,
               const std::vector<uint8_t>& samples);

} // namespace tools
