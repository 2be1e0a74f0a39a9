/*
 * Implements the pool that recycles zeroed word blocks and the open-addressed state table built on
 * it. A table takes its entries from the pool when built or copied, gives them back when
 * destroyed, and takes a doubled block whenever it grows. A state is found by probing places one
 * after another from its hash's place. Fresh bytes are held on the meter when taken and released
 * only when the pool lets a block go.
 */
#include "graph/state_table.h"

#include <algorithm>
#include <cstring>

namespace velmira {

namespace {

// A power of two, as the masks in Insert and Grow need; Grow doubles it, so it stays one.
constexpr size_t kFirstSlots = 1024;

uint32_t HashOf(uint64_t head) { return static_cast<uint32_t>(head >> 32); }

}  // namespace

WordPool::~WordPool()
{
    // Kept blocks stay held on the meter until here.
    for (const std::vector<uint64_t>& words : kept_) meter_.Release(Bytes(words));
}

// The smallest kept block that holds words and is at most a quarter larger
// (a larger one would hold memory the budget counts for nothing); else a
// new one, held first.
std::vector<uint64_t> WordPool::Take(size_t words)
{
    size_t best = kept_.size();
    for (size_t k = 0; k < kept_.size(); ++k) {
        const size_t capacity = kept_[k].capacity();
        // For words = 1000, capacities 1000 to 1250 fit; since capacity >= words, the resize below
        // never reallocates.
        const bool fits = capacity >= words && capacity <= words + words / 4;
        if (fits && (best == kept_.size() || capacity < kept_[best].capacity())) best = k;
    }
    std::vector<uint64_t> block;
    if (best < kept_.size()) {
        block.swap(kept_[best]);
        kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(best));
    } else {
        // Only a fresh block is held here; a reused block's bytes are still held from when it was
        // first taken.
        meter_.Hold(static_cast<int64_t>(words * sizeof(uint64_t)));
    }
    block.resize(words);
    std::memset(block.data(), 0, words * sizeof(uint64_t));
    return block;
}

// Kept in place of the smallest block when the pool is full and it is larger.
void WordPool::Give(std::vector<uint64_t>&& words)
{
    // A block of no capacity holds no bytes on the meter and is not worth keeping.
    if (words.capacity() == 0) return;
    if (kept_.size() == kKept) {
        const auto smallest = std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
            return a.capacity() < b.capacity();
        });
        // The given block is no larger than every kept one, so it is freed and its bytes released.
        if (smallest->capacity() >= words.capacity()) {
            meter_.Release(Bytes(words));
            words = std::vector<uint64_t>{};
            return;
        }
        meter_.Release(Bytes(*smallest));
        kept_.erase(smallest);
    }
    kept_.push_back(std::move(words));
}

StateTable::StateTable(int32_t length, WordPool& pool)
    : stride_(Words(length)), entry_words_(stride_ + 1), pool_(pool), slots_(kFirstSlots),
      entries_(pool.Take(slots_ * entry_words_))
{
}

StateTable::StateTable(const StateTable& other, WordPool& pool)
    : stride_(other.stride_), entry_words_(other.entry_words_), pool_(pool), size_(other.size_), slots_(other.slots_),
      entries_(pool.Take(other.entries_.size()))
{
    std::copy(other.entries_.begin(), other.entries_.end(), entries_.begin());
}

StateTable::~StateTable() { pool_.Give(std::move(entries_)); }

uint32_t StateTable::Hash(const uint64_t* state, size_t stride)
{
    uint64_t h = stride * 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < stride; ++i) {
        h = (h ^ state[i]) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    h *= 0xC4CEB9FE1A85EC53ull;
    return static_cast<uint32_t>(h >> 32);
}

int32_t StateTable::Insert(const uint64_t* state, uint32_t hash)
{
    const size_t mask = slots_ - 1;
    size_t slot = hash & mask;
    for (;; slot = (slot + 1) & mask) {
        const uint64_t* entry = &entries_[slot * entry_words_];
        // A used head is never 0, because its lower half holds name + 1, which is at least 1.
        if (entry[0] == 0) break;
        if (HashOf(entry[0]) == hash && std::equal(state, state + stride_, entry + 1)) return NameOf(entry[0]);
    }
    pool_.Meter().AddNode();
    uint64_t* entry = &entries_[slot * entry_words_];
    entry[0] = uint64_t{hash} << 32 | static_cast<uint32_t>(size_ + 1);
    std::copy(state, state + stride_, entry + 1);
    // Grows once the load passes 0.7: with 1024 places, the 717th state (7170 > 7168) triggers it;
    // names do not move, so size_ - 1 is still the new name.
    if (static_cast<size_t>(++size_) * 10 > slots_ * 7) Grow();
    return size_ - 1;
}

// The new entries are taken before the old ones are given back, so that
// the peak while they move is counted too.
void StateTable::Grow()
{
    const size_t slots = 2 * slots_;
    std::vector<uint64_t> entries = pool_.Take(slots * entry_words_);
    const size_t mask = slots - 1;
    for (size_t e = 0; e < entries_.size(); e += entry_words_) {
        if (entries_[e] == 0) continue;
        // The stored hash places the entry again without rereading its state.
        size_t slot = HashOf(entries_[e]) & mask;
        while (entries[slot * entry_words_] != 0) slot = (slot + 1) & mask;
        std::copy(&entries_[e], &entries_[e] + entry_words_, &entries[slot * entry_words_]);
    }
    entries_.swap(entries);
    slots_ = slots;
    pool_.Give(std::move(entries));
}

}  // namespace velmira
