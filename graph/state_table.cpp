#include "graph/state_table.h"

#include <algorithm>

namespace velmira {

namespace {

constexpr size_t kFirstSlots = 1024;

uint32_t HashOf(uint64_t head) { return static_cast<uint32_t>(head >> 32); }

}  // namespace

StateTable::StateTable(int32_t length, BudgetMeter& meter)
    : stride_(Words(length)), entry_words_(stride_ + 1), meter_(meter), slots_(kFirstSlots)
{
    meter_.Hold(static_cast<int64_t>(slots_ * entry_words_ * sizeof(uint64_t)));
    entries_.assign(slots_ * entry_words_, 0);
}

StateTable::~StateTable() { meter_.Release(Bytes()); }

uint32_t StateTable::Hash(const uint64_t* state) const
{
    uint64_t h = stride_ * 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < stride_; ++i) {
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
        if (entry[0] == 0) break;
        if (HashOf(entry[0]) == hash && std::equal(state, state + stride_, entry + 1)) return NameOf(entry[0]);
    }
    meter_.AddNode();
    uint64_t* entry = &entries_[slot * entry_words_];
    entry[0] = uint64_t{hash} << 32 | static_cast<uint32_t>(size_ + 1);
    std::copy(state, state + stride_, entry + 1);
    if (static_cast<size_t>(++size_) * 10 > slots_ * 7) Grow();
    return size_ - 1;
}

// The new entries are held before they are taken and the old ones released
// after they are freed, so that the peak while they move is counted too.
void StateTable::Grow()
{
    const size_t slots = 2 * slots_;
    meter_.Hold(static_cast<int64_t>(slots * entry_words_ * sizeof(uint64_t)));
    std::vector<uint64_t> entries(slots * entry_words_, 0);
    const size_t mask = slots - 1;
    for (size_t e = 0; e < entries_.size(); e += entry_words_) {
        if (entries_[e] == 0) continue;
        size_t slot = HashOf(entries_[e]) & mask;
        while (entries[slot * entry_words_] != 0) slot = (slot + 1) & mask;
        std::copy(&entries_[e], &entries_[e] + entry_words_, &entries[slot * entry_words_]);
    }
    const int64_t old = Bytes();
    entries_.swap(entries);
    entries = std::vector<uint64_t>{};
    slots_ = slots;
    meter_.Release(old);
}

}  // namespace velmira
