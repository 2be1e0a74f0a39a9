// The pseudo-random generator of a run: the linear congruential generator of
// the C standard's example, yielding integers 0 to kRandomMax. A value the
// caller owns and hands to the run; the same seed reproduces the same sequence
// bit for bit on every platform.
#pragma once

#include <cstdint>

namespace velmira {

constexpr int32_t kRandomMax = 32767;

class Random {
public:
    explicit Random(uint32_t seed = 1) : state_(seed) {}

    int32_t Next()
    {
        state_ = state_ * kMultiplier + kIncrement;
        return ValueOf(state_);
    }

    // Draws values one by one, handing each to accept, until accept returns
    // true; the generator ends exactly where as many Next() calls would leave
    // it. Two values are computed side by side from one state, which halves the
    // chain of dependent multiplications in long scans.
    template <typename Accept>
    void DrawUntil(Accept&& accept)
    {
        uint32_t state = state_;
        for (;;) {
            const uint32_t first = state * kMultiplier + kIncrement;
            const uint32_t second = state * kMultiplier2 + kIncrement2;
            if (accept(ValueOf(first))) {
                state_ = first;
                return;
            }
            state = second;
            if (accept(ValueOf(second))) {
                state_ = second;
                return;
            }
        }
    }

    // The whole state: equal states give equal sequences from here on.
    uint32_t State() const { return state_; }

private:
    static constexpr uint32_t kMultiplier = 1103515245u;
    static constexpr uint32_t kIncrement = 12345u;
    // Two steps at once: next(next(s)) = s * kMultiplier2 + kIncrement2 (mod 2^32).
    static constexpr uint32_t kMultiplier2 = kMultiplier * kMultiplier;
    static constexpr uint32_t kIncrement2 = kMultiplier * kIncrement + kIncrement;
    static int32_t ValueOf(uint32_t state) { return static_cast<int32_t>((state / 65536u) % 32768u); }

    uint32_t state_;
};

}  // namespace velmira
