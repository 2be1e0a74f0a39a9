// The process-wide pseudo-random generator: the linear congruential generator of
// the C standard's example, yielding integers 0 to kRandomMax. Seeding with the
// same value reproduces the same sequence bit for bit on every platform.
#pragma once

#include <cstdint>

namespace velmira {

constexpr int32_t kRandomMax = 32767;

namespace random_detail {
constexpr uint32_t kMultiplier = 1103515245u;
constexpr uint32_t kIncrement = 12345u;
// Two steps at once: next(next(s)) = s * kMultiplier2 + kIncrement2 (mod 2^32).
constexpr uint32_t kMultiplier2 = kMultiplier * kMultiplier;
constexpr uint32_t kIncrement2 = kMultiplier * kIncrement + kIncrement;
inline int32_t ValueOf(uint32_t state) { return static_cast<int32_t>((state / 65536u) % 32768u); }

// Inline so that the trial loop's many draws compile to a few instructions;
// an inline variable is still one object for the whole process.
inline uint32_t next_state = 1;
inline uint64_t draw_count = 0;
}  // namespace random_detail

inline void SeedRandom(uint32_t seed) { random_detail::next_state = seed; }

inline int32_t NextRandom()
{
    ++random_detail::draw_count;
    random_detail::next_state = random_detail::next_state * random_detail::kMultiplier + random_detail::kIncrement;
    return random_detail::ValueOf(random_detail::next_state);
}

// Draws values one by one, handing each to accept, until accept returns true;
// the generator ends exactly where as many NextRandom() calls would leave it.
// Two values are computed side by side from one state, which halves the chain
// of dependent multiplications in long scans.
template <typename Accept>
inline void DrawUntil(Accept&& accept)
{
    using namespace random_detail;
    uint32_t state = next_state;
    for (;;) {
        const uint32_t first = state * kMultiplier + kIncrement;
        const uint32_t second = state * kMultiplier2 + kIncrement2;
        if (accept(ValueOf(first))) {
            next_state = first;
            ++draw_count;
            return;
        }
        draw_count += 2;
        state = second;
        if (accept(ValueOf(second))) {
            next_state = second;
            return;
        }
    }
}

// Values drawn since the process started, for measurements.
inline uint64_t RandomDrawCount() { return random_detail::draw_count; }

}  // namespace velmira
