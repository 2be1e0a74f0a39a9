// The process-wide pseudo-random generator: the linear congruential generator of
// the C standard's example, yielding integers 0 to kRandomMax. Seeding with the
// same value reproduces the same sequence bit for bit on every platform.
#pragma once

#include <cstdint>

constexpr int32_t kRandomMax = 32767;

void SeedRandom(uint32_t seed);
int32_t NextRandom();
