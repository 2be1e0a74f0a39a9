// The random lifetimes of one trial: a counter-based stream (Random123's
// Philox4x32-10) keyed by the seed and counted by the trial and the element,
// so a trial's lifetimes depend on nothing but (seed, trial, element), never
// on the thread that draws them or on the trials drawn before. One generator
// call gives the 32-bit uniforms of four neighbouring elements.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace velmira {

// lives[e] for e < count: an exponential lifetime at rates[e] (+infinity for
// a rate of 0) of trial in the stream of seed. The uniforms have 32 bits, so a
// lifetime is never 0 and never above 22.9 / rate, and their mean is off from
// 1 / rate by a few parts in 1E9. Allocates nothing.
void DrawLifetimes(uint32_t seed, int64_t trial, const double* rates, int64_t count, double* lives);

// The same from a stream of its own (each analysis that draws takes one, so
// that its draws never repeat the trials' lifetimes); stream 0 is the trials'.
void DrawLifetimes(uint32_t seed, uint32_t stream, int64_t trial, const double* rates, int64_t count, double* lives);

// The four 32-bit words of one generator call: block block of trial in the
// stream stream, the same words DrawLifetimes turns into the lifetimes of
// elements 4 * block .. 4 * block + 3 in that stream. For draws made one at a
// time, as many per element as a trial needs.
void DrawBlock(uint32_t seed, uint32_t stream, int64_t trial, uint64_t block, uint32_t* words);

// The 32-bit words behind the trials' lifetimes of elements first ..
// first + count - 1, for a search that takes the logarithm of few of them:
// LifetimeOf(words[i], rate) is the lifetime DrawLifetimes gives, bit for bit.
void DrawWords(uint32_t seed, int64_t trial, int64_t first, int64_t count, uint32_t* words);

// A lifetime at rate from its word. It falls as the word grows (for one rate),
// never rising: the uniforms lie 2^-32 apart, and their logarithms thousands
// of units in the last place.
inline double LifetimeOf(uint32_t word, double rate)
{
    const double uniform = (static_cast<double>(word) + 0.5) * (1.0 / 4294967296.0);
    return rate == 0.0 ? std::numeric_limits<double>::infinity() : -std::log(uniform) / rate;
}

}  // namespace velmira
