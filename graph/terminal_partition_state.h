// What a K-terminal frontier diagram remembers between its steps on an
// undirected network: the frontier's partition into the blocks the working
// part joins, which blocks hold a terminal, and how many terminals are still
// to enter. Its interface is PartitionState's, so the same sweep builds on it.
#pragma once

#include <array>
#include <cstdint>

#include "graph/frontier_partition.h"
#include "graph/frontier_states.h"
#include "graph/frontier_sweep.h"

namespace velmira {

// Stored as one byte per position (0 for a failed node, else its block
// numbered in order of first appearance), a bit per block number (bit n - 1
// for block n) set when the block holds a terminal, then the terminals still
// to enter as 4 bytes, low first (all ones before the first has entered).
// The system works once no terminal is to come and one block holds them all.
class TerminalPartitionState {
public:
    static constexpr int32_t Bytes(int32_t width) { return width + FlagBytes(width) + 4; }

    void Load(const uint8_t* stored, int32_t width);  // stored is unread when width is 0 and nothing is met
    StepOutcome Apply(const SweepStep& step, bool works);
    // As PartitionState::Settle, a block holding a terminal marked in place
    // of the start's and the end's: one with no link to come is cut off from
    // the terminals it lacks, and the system has failed.
    StepOutcome Settle(const FrontierSweep& sweep, int32_t v);
    bool Matters(const SweepStep& step) const;
    void Store(uint64_t* out);  // as PartitionState::Store

private:
    static constexpr int32_t FlagBytes(int32_t width) { return (width + 7) / 8; }
    static constexpr int32_t kFailed = FrontierPartition::kFailed;
    StepOutcome Enter(const SweepStep& step, bool works);
    StepOutcome Join(int32_t a, int32_t b);
    StepOutcome Leave(int32_t a);
    bool AllTerminalsIn(int32_t label) const;

    FrontierPartition partition_;
    int32_t to_enter_ = -1;  // the terminals still to enter; -1 before the first
    std::array<uint8_t, FrontierPartition::kLabels> terminal_{};  // per label, whether its block holds a terminal
};

}  // namespace velmira
