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

namespace {

// Philox4x32-10 on kLanes neighbouring blocks at once, each word of the
// counter in an array across the blocks, so that the compiler can run the
// rounds on vector registers; the words are those of r123::Philox4x32.
constexpr int kLanes = 8;

struct Lanes {
    uint32_t x[4][kLanes];
};

void PhiloxLanes(Lanes& words, uint32_t k0, uint32_t k1)
{
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < kLanes; ++i) {
            const uint64_t p0 = uint64_t{0xD2511F53u} * words.x[0][i];
            const uint64_t p1 = uint64_t{0xCD9E8D57u} * words.x[2][i];
            const uint32_t y0 = static_cast<uint32_t>(p1 >> 32) ^ words.x[1][i] ^ k0;
            const uint32_t y2 = static_cast<uint32_t>(p0 >> 32) ^ words.x[3][i] ^ k1;
            words.x[0][i] = y0;
            words.x[1][i] = static_cast<uint32_t>(p1);
            words.x[2][i] = y2;
            words.x[3][i] = static_cast<uint32_t>(p0);
        }
        k0 += 0x9E3779B9u;
        k1 += 0xBB67AE85u;
    }
}

}  // namespace

void DrawLifetimes(uint32_t seed, uint32_t stream, int64_t trial, const double* rates, int64_t count, double* lives)
{
    const r123::Philox4x32 philox;
    const uint32_t k1 = kLifetimeStream ^ stream;
    const r123::Philox4x32::key_type key = {{seed, k1}};
    const uint64_t t = static_cast<uint64_t>(trial);
    const int64_t blocks = (count + 3) / 4;
    int64_t b = 0;
    // Whole groups of blocks on the lanes, as long as all their elements exist.
    for (; (b + kLanes) * 4 <= count; b += kLanes) {
        Lanes words;
        for (int i = 0; i < kLanes; ++i) {
            const uint64_t block = static_cast<uint64_t>(b + i);
            words.x[0][i] = static_cast<uint32_t>(block);
            words.x[1][i] = static_cast<uint32_t>(t);
            words.x[2][i] = static_cast<uint32_t>(t >> 32);
            words.x[3][i] = static_cast<uint32_t>(block >> 32);
        }
        PhiloxLanes(words, seed, k1);
        for (int i = 0; i < kLanes; ++i)
            for (int j = 0; j < 4; ++j)
                lives[4 * (b + i) + j] = (static_cast<double>(words.x[j][i]) + 0.5) * kUnit32;
    }
    for (; b < blocks; ++b) {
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
