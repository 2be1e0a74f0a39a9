/*
 * Steps one global generator state, seeded by SeedRandom, with the same constants as the Random
 * class.
 */
#include "random.h"

namespace {
uint32_t next_state = 1;
}

void SeedRandom(uint32_t seed) { next_state = seed; }

int32_t NextRandom()
{
    next_state = next_state * 1103515245u + 12345u;  // modulo 2^32 by unsigned wrap
    return static_cast<int32_t>((next_state / 65536u) % 32768u);
}
