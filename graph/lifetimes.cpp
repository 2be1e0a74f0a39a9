#include "graph/lifetimes.h"

#include <algorithm>

#include <Random123/philox.h>

#include "core/target_clones.h"

namespace velmira {

namespace {

constexpr uint32_t kLifetimeStream = 0x564C4D31;  // one key half per purpose: the lifetimes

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

// The blocks come in an AVX-512 build (a third of the time of the plain one
// where measured), an AVX2 one and a plain one (core/target_clones.h); a
// clone takes a whole run of blocks, so its call costs next to nothing.
// The four words of each block in [first_block, first_block + blocks) of trial,
// block b's at words[4 * (b - first_block)].
VELMIRA_TARGET_CLONES("arch=x86-64-v4", "avx2", "default") void DrawBlocks(uint32_t seed, uint32_t stream, int64_t trial, int64_t first_block,
                                      int64_t blocks, uint32_t* words)
{
    const r123::Philox4x32 philox;
    const uint32_t k1 = kLifetimeStream ^ stream;
    const r123::Philox4x32::key_type key = {{seed, k1}};
    const uint64_t t = static_cast<uint64_t>(trial);
    int64_t b = 0;
    for (; b + kLanes <= blocks; b += kLanes) {
        Lanes lanes;
        for (int i = 0; i < kLanes; ++i) {
            const uint64_t block = static_cast<uint64_t>(first_block + b + i);
            lanes.x[0][i] = static_cast<uint32_t>(block);
            lanes.x[1][i] = static_cast<uint32_t>(t);
            lanes.x[2][i] = static_cast<uint32_t>(t >> 32);
            lanes.x[3][i] = static_cast<uint32_t>(block >> 32);
        }
        PhiloxLanes(lanes, seed, k1);
        for (int i = 0; i < kLanes; ++i)
            for (int j = 0; j < 4; ++j) words[4 * (b + i) + j] = lanes.x[j][i];
    }
    for (; b < blocks; ++b) {
        const uint64_t block = static_cast<uint64_t>(first_block + b);
        const r123::Philox4x32::ctr_type counter = {
            {static_cast<uint32_t>(block), static_cast<uint32_t>(t), static_cast<uint32_t>(t >> 32),
             static_cast<uint32_t>(block >> 32)}};
        const r123::Philox4x32::ctr_type out = philox(counter, key);
        for (int j = 0; j < 4; ++j) words[4 * b + j] = out.v[j];
    }
}

}  // namespace

void DrawBlock(uint32_t seed, uint32_t stream, int64_t trial, uint64_t block, uint32_t* words)
{
    const r123::Philox4x32 philox;
    const r123::Philox4x32::key_type key = {{seed, kLifetimeStream ^ stream}};
    const uint64_t t = static_cast<uint64_t>(trial);
    const r123::Philox4x32::ctr_type counter = {{static_cast<uint32_t>(block), static_cast<uint32_t>(t),
                                                 static_cast<uint32_t>(t >> 32), static_cast<uint32_t>(block >> 32)}};
    const r123::Philox4x32::ctr_type out = philox(counter, key);
    for (int j = 0; j < 4; ++j) words[j] = out.v[j];
}

void DrawWords(uint32_t seed, int64_t trial, int64_t first, int64_t count, uint32_t* words)
{
    // Whole blocks through a small buffer, each element's word then taken from its place.
    constexpr int64_t kChunk = 4 * kLanes * 16;
    uint32_t buffer[kChunk + 8];
    int64_t e = first;
    const int64_t stop = first + count;
    while (e < stop) {
        const int64_t first_block = e / 4;
        const int64_t last_block = std::min((stop - 1) / 4 + 1, first_block + kChunk / 4);
        DrawBlocks(seed, 0, trial, first_block, last_block - first_block, buffer);
        const int64_t end = std::min(stop, last_block * 4);
        for (; e < end; ++e) words[e - first] = buffer[e - first_block * 4];
    }
}

void DrawLifetimes(uint32_t seed, uint32_t stream, int64_t trial, const double* rates, int64_t count, double* lives)
{
    constexpr int64_t kChunk = 4 * kLanes * 16;
    uint32_t buffer[kChunk];
    for (int64_t first = 0; first < count; first += kChunk) {
        const int64_t here = std::min(kChunk, count - first);
        DrawBlocks(seed, stream, trial, first / 4, (here + 3) / 4, buffer);
        for (int64_t i = 0; i < here; ++i) lives[first + i] = LifetimeOf(buffer[i], rates[first + i]);
    }
}

}  // namespace velmira
