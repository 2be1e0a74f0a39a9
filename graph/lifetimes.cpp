#include "graph/lifetimes.h"

#include <cmath>
#include <limits>

#include <Random123/philox.h>

namespace velmira {

namespace {

constexpr uint32_t kLifetimeStream = 0x564C4D31;  // one key half per purpose: the lifetimes
constexpr double kUnit32 = 1.0 / 4294967296.0;    // 2^-32

}  // namespace

void DrawLifetimes(uint32_t seed, int64_t trial, const double* rates, int64_t count, double* lives)
{
    DrawLifetimes(seed, 0, trial, rates, count, lives);
}

void DrawLifetimes(uint32_t seed, uint32_t stream, int64_t trial, const double* rates, int64_t count, double* lives)
{
    const r123::Philox4x32 philox;
    const r123::Philox4x32::key_type key = {{seed, kLifetimeStream ^ stream}};
    const uint64_t t = static_cast<uint64_t>(trial);
    const int64_t blocks = (count + 3) / 4;
    for (int64_t b = 0; b < blocks; ++b) {
        const uint64_t block = static_cast<uint64_t>(b);
        const r123::Philox4x32::ctr_type counter = {
            {static_cast<uint32_t>(block), static_cast<uint32_t>(t), static_cast<uint32_t>(t >> 32),
             static_cast<uint32_t>(block >> 32)}};
        const r123::Philox4x32::ctr_type words = philox(counter, key);
        const int64_t first = 4 * b;
        const int64_t here = count - first < 4 ? count - first : 4;
        for (int64_t i = 0; i < here; ++i) lives[first + i] = (static_cast<double>(words.v[i]) + 0.5) * kUnit32;
    }
    for (int64_t e = 0; e < count; ++e)
        lives[e] = rates[e] == 0.0 ? std::numeric_limits<double>::infinity() : -std::log(lives[e]) / rates[e];
}

}  // namespace velmira
