// Small WAV fixtures written by the tests themselves: any width, rate and channel count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wavefixtures {

// A hand-made WAV file: 16-bit samples written as they are, 8-bit ones as given bytes, other widths
// padded with zero bytes.
void WriteWave(const std::string& path, int rate, int channels, int bits, const std::vector<int>& samples);

// A signal that is never 0, so the first non-silent captured sample marks its start.
std::vector<int> Signal(int count, int seed);

} // namespace wavefixtures
