// "RIFF", the sizes, the 16-byte PCM format chunk, the data chunk.
#include "tools/common/WaveEncoding.h"

#include "platform/ByteWriter.h"

#include <cstdio>

namespace tools {

std::vector<uint8_t> EncodeWave(int rate, int channels, int bits, const std::vector<uint8_t>& samples) {
    const uint32_t frameBytes = static_cast<uint32_t>(channels * bits / 8);
    ByteWriter out;
    out.WriteBytes("RIFF", 4);
    out.WriteU32(static_cast<uint32_t>(36 + samples.size()));
    out.WriteBytes("WAVEfmt ", 8);
    out.WriteU32(16);
    out.WriteU16(1); // PCM
    out.WriteU16(static_cast<uint16_t>(channels));
    out.WriteU32(static_cast<uint32_t>(rate));
    out.WriteU32(static_cast<uint32_t>(rate) * frameBytes);
    out.WriteU16(static_cast<uint16_t>(frameBytes));
    out.WriteU16(static_cast<uint16_t>(bits));
    out.WriteBytes("data", 4);
    out.WriteU32(static_cast<uint32_t>(samples.size()));
    out.WriteBytes(samples.data(), samples.size());
    return out.Take();
}

bool WriteWave(const std::string& path, int rate, int channels, int bits,
               const std::vector<uint8_t>& samples) {
    std::vector<uint8_t> bytes = EncodeWave(rate, channels, bits, samples);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

} // namespace tools
