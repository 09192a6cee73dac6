// The reflected CRC-32 and the chained file checksum.
#include "engine/math/Crc32.h"

#include "platform/system/FileSystem.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)
bool CanFold() {
    static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return can;
}

__attribute__((target("pclmul,sse4.1"), always_inline)) inline __m128i Load128(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// A 128-bit lane carried 128 bits further on (k holds the two powers of x) and the next lane added.
__attribute__((target("pclmul,sse4.1"), always_inline)) inline __m128i Fold(__m128i lane, __m128i k,
                                                                            __m128i next) {
    return _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)), next);
}

// The register after length bytes (at least 64, a multiple of 16) by carry-less multiplication: four
// 128-bit lanes folded 64 bytes at a time, folded into one, then reduced to 32 bits (Barrett). The
// constants are powers of x modulo the reflected polynomial, as in Intel's "Fast CRC Computation for
// Generic Polynomials Using PCLMULQDQ Instruction".
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldedRegister(const uint8_t* bytes, size_t length,
                                                                 uint32_t value) {
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    __m128i x1 = _mm_xor_si128(Load128(bytes), _mm_cvtsi32_si128(static_cast<int>(value)));
    __m128i x2 = Load128(bytes + 16), x3 = Load128(bytes + 32), x4 = Load128(bytes + 48);
    bytes += 64;
    length -= 64;
    for (; length >= 64; bytes += 64, length -= 64) {
        x1 = Fold(x1, k1k2, Load128(bytes));
        x2 = Fold(x2, k1k2, Load128(bytes + 16));
        x3 = Fold(x3, k1k2, Load128(bytes + 32));
        x4 = Fold(x4, k1k2, Load128(bytes + 48));
    }
    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    for (; length >= 16; bytes += 16, length -= 16)
        x1 = Fold(x1, k3k4, Load128(bytes));
    // 128 bits to 64, to 32, then the remainder.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k3k4, 0x10));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00), _mm_srli_si128(x1, 4));
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10), low32);
    x1 = _mm_xor_si128(x1, _mm_clmulepi64_si128(t, poly, 0x00));
    return static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
}
#endif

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
#if defined(__x86_64__)
    if (length >= 64 && CanFold()) {
        const size_t folded = length & ~size_t(15);
        value = FoldedRegister(bytes, folded, value);
        bytes += folded;
        length -= folded;
    }
#endif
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
