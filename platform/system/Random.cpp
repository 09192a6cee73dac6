// A linear congruential generator with 15-bit output; only the main thread draws from it.
#include "platform/system/Random.h"

#include <cstdint>

namespace platform {

namespace {
uint32_t g_randState = 1;
}

int GameRand() {
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void GameSeed(unsigned seed) {
    g_randState = seed;
}

} // namespace platform
