// WAV files written by the tests themselves.
#include "tests/support/writers/WaveFixtures.h"

#include <fstream>

namespace wavefixtures {

// A hand-made WAV file: 16-bit samples written as they are, 8-bit ones as given bytes, other widths
// padded with zero bytes.
void WriteWave(const std::string& path, int rate, int channels, int bits, const std::vector<int>& samples) {
    std::vector<uint8_t> data;
    for (int s : samples) {
        if (bits == 8) {
            data.push_back(static_cast<uint8_t>(s));
        } else {
            for (int b = 0; b < bits / 8 - 2; ++b)
                data.push_back(0);
            data.push_back(static_cast<uint8_t>(s & 0xff));
            data.push_back(static_cast<uint8_t>((s >> 8) & 0xff));
        }
    }
    auto u32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v.push_back(static_cast<uint8_t>(x >> (8 * i)));
    };
    auto u16 = [](std::vector<uint8_t>& v, uint32_t x) {
        v.push_back(static_cast<uint8_t>(x));
        v.push_back(static_cast<uint8_t>(x >> 8));
    };
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    u32(file, static_cast<uint32_t>(36 + data.size()));
    for (char c : std::string("WAVEfmt "))
        file.push_back(static_cast<uint8_t>(c));
    u32(file, 16);
    u16(file, 1);
    u16(file, static_cast<uint32_t>(channels));
    u32(file, static_cast<uint32_t>(rate));
    u32(file, static_cast<uint32_t>(rate * channels * bits / 8));
    u16(file, static_cast<uint32_t>(channels * bits / 8));
    u16(file, static_cast<uint32_t>(bits));
    for (char c : std::string("data"))
        file.push_back(static_cast<uint8_t>(c));
    u32(file, static_cast<uint32_t>(data.size()));
    file.insert(file.end(), data.begin(), data.end());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

// A signal that is never 0, so the first non-silent captured sample marks its start.
std::vector<int> Signal(int count, int seed) {
    std::vector<int> samples(count);
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (int i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        int v = static_cast<int>((x >> 16) % 60000) - 30000;
        samples[i] = v == 0 ? 1 : v;
    }
    return samples;
}

} // namespace wavefixtures
