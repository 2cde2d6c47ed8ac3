#pragma once

// The runtime's pseudo-random numbers as the engine's content expects them: a 15-bit generator
// (seed * 214013 + 2531011, result (seed >> 16) & 0x7FFF), the same sequence for the same seed.

namespace Utility {

inline constexpr int RandMax = 0x7FFF;

// Sets the seed (the start-up seeds it from the time).
void srand(unsigned int seed);
// The next number, 0 to RandMax.
int rand();

}  // namespace Utility
