// The reflected CRC-32 and the chained file checksum.
#include "engine/math/Crc32.h"

#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// g_crcTables[0] is the byte table; g_crcTables[k][i] is the value of byte i followed by k zero bytes, so
// eight bytes are folded in with eight lookups at once.
uint32_t g_crcTables[8][256];
std::once_flag g_crcTableOnce;

void BuildTableOnce() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t a = ReflectBits(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            a = (a << 1) ^ ((a & 0x80000000u) ? 0x04C11DB7u : 0u);
        }
        g_crcTables[0][i] = ReflectBits(a, 32);
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t before = g_crcTables[k - 1][i];
            g_crcTables[k][i] = (before >> 8) ^ g_crcTables[0][before & 0xFF];
        }
}

inline uint32_t Load32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

uint32_t ReflectBits(uint32_t value, int n) {
    if (n <= 0) {
        return 0;
    }
    if (n > 32) {
        n = 32;
    }
    uint32_t result = 0;
    for (int i = 0; i < n; ++i) {
        if (value & (1u << i)) {
            result |= 1u << (n - 1 - i);
        }
    }
    return result;
}

void Crc32BuildTable() {
    std::call_once(g_crcTableOnce, BuildTableOnce);
}

uint32_t Crc32(const void* data, size_t length, uint32_t value) {
    Crc32BuildTable();
    const auto* bytes = static_cast<const uint8_t*>(data);
    const auto& t = g_crcTables;
    for (; length >= 8; length -= 8, bytes += 8) {
        uint32_t one = value ^ Load32(bytes), two = Load32(bytes + 4);
        value = t[7][one & 0xFF] ^ t[6][(one >> 8) & 0xFF] ^ t[5][(one >> 16) & 0xFF] ^ t[4][one >> 24] ^
                t[3][two & 0xFF] ^ t[2][(two >> 8) & 0xFF] ^ t[1][(two >> 16) & 0xFF] ^ t[0][two >> 24];
    }
    for (; length > 0; --length, ++bytes) {
        value = (value >> 8) ^ t[0][(value ^ *bytes) & 0xFF];
    }
    return ~value;
}

uint32_t FileCrc32(const char* path, uint32_t seed) {
    if (!path) {
        return 0;
    }
    FILE* file = platform::OpenFile(path, "rb");
    if (!file) {
        return 0;
    }
    uint32_t value = StreamCrc32(file, seed);
    std::fclose(file);
    return value;
}

uint32_t StreamCrc32(FILE* file, uint32_t seed) {
    constexpr size_t kBlock = 1024;
    uint32_t value = seed;
    // Read many blocks at a time; each block is still chained on its own.
    std::vector<uint8_t> chunk(64 * kBlock);
    for (;;) {
        size_t got = std::fread(chunk.data(), 1, chunk.size(), file);
        for (size_t at = 0; at < got; at += kBlock) {
            value = Crc32(chunk.data() + at, std::min(kBlock, got - at), value);
        }
        if (got < chunk.size()) {
            break;
        }
    }
    return value;
}
