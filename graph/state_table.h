// The states of one level of a frontier diagram's sweep: byte strings of one
// length, each named by the order it was first added in. Every byte it
// allocates is held on a BudgetMeter before it is allocated, through a pool
// that passes the memory of a freed table on to the next.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/frontier_budget.h"

namespace velmira {

// A freed table's memory, kept for the next table that needs about as much,
// so that the sweep does not map fresh memory for every level: touching a
// page the first time costs more than filling it. It keeps one block, the
// largest given: more would add their size to the peak (K12: 469 MiB with
// four kept, 371 with one, and no sweep faster beyond this machine's noise).
// What it keeps stays held on the meter.
class WordPool {
public:
    explicit WordPool(BudgetMeter& meter) : meter_(meter) {}
    ~WordPool();
    WordPool(const WordPool&) = delete;
    WordPool& operator=(const WordPool&) = delete;

    std::vector<uint64_t> Take(size_t words);  // words zeros
    void Give(std::vector<uint64_t>&& words);
    BudgetMeter& Meter() { return meter_; }

private:
    static constexpr size_t kKept = 1;
    static int64_t Bytes(const std::vector<uint64_t>& words)
    {
        return static_cast<int64_t>(words.capacity() * sizeof(uint64_t));
    }

    BudgetMeter& meter_;
    std::vector<std::vector<uint64_t>> kept_;
};

class StateTable {
public:
    StateTable(int32_t length, WordPool& pool);
    ~StateTable();
    StateTable(const StateTable&) = delete;
    StateTable& operator=(const StateTable&) = delete;
    // A copy of other, the same states in the same places, its memory from pool.
    StateTable(const StateTable& other, WordPool& pool);

    // Whether other holds the same states under the same names in the same
    // places: then both visit and name every state to come alike.
    bool SameAs(const StateTable& other) const
    {
        return stride_ == other.stride_ && size_ == other.size_ && slots_ == other.slots_ && entries_ == other.entries_;
    }

    // States are looked up as whole words, the last one padded with zeros:
    // Stride() of them, Words(length) for a state of length bytes.
    static size_t Words(int32_t length) { return static_cast<size_t>(length + 7) / 8 + (length == 0); }
    size_t Stride() const { return stride_; }
    uint32_t Hash(const uint64_t* state) const { return Hash(state, stride_); }
    // The same for a table of stride words, without the table: for threads
    // that make the states a table takes in turn.
    static uint32_t Hash(const uint64_t* state, size_t stride);
    // Brings the place of a state of this hash into the cache ahead of its Insert.
    void Prefetch(uint32_t hash) const { __builtin_prefetch(&entries_[(hash & (slots_ - 1)) * entry_words_]); }
    // The name of the state (of Stride() words, with its hash), added if
    // new; a new state counts as a node on the meter.
    int32_t Insert(const uint64_t* state, uint32_t hash);
    int32_t Size() const { return size_; }

    // Calls visit(name, state) for every state, in no particular order but
    // that of its places: ForEachIn over consecutive ranges of places visits
    // the states in the order ForEach does.
    template <typename Visit>
    void ForEach(Visit visit) const
    {
        ForEachIn(0, slots_, visit);
    }
    size_t Places() const { return slots_; }
    template <typename Visit>
    void ForEachIn(size_t from, size_t to, Visit visit) const
    {
        for (size_t e = from * entry_words_; e < to * entry_words_; e += entry_words_)
            if (entries_[e] != 0) visit(NameOf(entries_[e]), reinterpret_cast<const uint8_t*>(&entries_[e + 1]));
    }

private:
    static int32_t NameOf(uint64_t head) { return static_cast<int32_t>(static_cast<uint32_t>(head)) - 1; }
    void Grow();

    const size_t stride_;       // words per state
    const size_t entry_words_;  // a head, then the state
    WordPool& pool_;
    int32_t size_ = 0;
    size_t slots_ = 0;
    // Open addressing with the states in place, so that a probe reads one
    // place in memory: each entry's head is 0 when free, else the state's
    // hash in its upper half and its name + 1 in its lower.
    std::vector<uint64_t> entries_;
};

}  // namespace velmira
