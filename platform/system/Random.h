// The one process-wide random generator: 15-bit results (0..32767), as the game's formulas assume.
#pragma once

namespace platform {

constexpr int kRandMax = 32767;

// Next value in 0..kRandMax.
int GameRand();
// Restarts the sequence; the same seed gives the same sequence.
void GameSeed(unsigned seed);

} // namespace platform
