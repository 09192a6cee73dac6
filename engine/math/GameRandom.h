// The game's uniform random values, drawn from the one process-wide generator (platform::GameRand):
// Random01 is |GameRand() / 32767| and Uniform(a, b) is a + Random01() (b - a), exactly a without drawing
// when a equals b. Particles, paths and the battlefield's units share them, so a seeded run repeats.
#pragma once

#include "platform/system/Random.h"

#include <cmath>

// In [0, 1].
inline float Random01() {
    return std::fabs(static_cast<float>(platform::GameRand()) * (1.0f / 32767.0f));
}

// In [a, b] (or [b, a] when b < a); a without drawing when a equals b.
inline float Uniform(float a, float b) {
    if (a == b)
        return a;
    return a + Random01() * (b - a);
}
