// The reflected CRC-32 and the chained file checksum.
#include "engine/math/Crc32.h"

#include "platform/system/FileSystem.h"

#include <cstdio>
#include <mutex>

namespace {

uint32_t g_crcTable[256];
std::once_flag g_crcTableOnce;

void BuildTableOnce() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t a = ReflectBits(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            a = (a << 1) ^ ((a & 0x80000000u) ? 0x04C11DB7u : 0u);
        }
        g_crcTable[i] = ReflectBits(a, 32);
    }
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
    for (size_t i = 0; i < length; ++i) {
        value = (value >> 8) ^ g_crcTable[(value ^ bytes[i]) & 0xFF];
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
    uint32_t value = seed;
    uint8_t block[1024];
    for (;;) {
        size_t got = std::fread(block, 1, sizeof block, file);
        if (got == 0) {
            break;
        }
        value = Crc32(block, got, value);
        if (got < sizeof block) {
            break;
        }
    }
    std::fclose(file);
    return value;
}
