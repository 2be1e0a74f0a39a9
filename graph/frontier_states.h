// What a frontier diagram remembers between its steps: how the working part
// of the network met so far joins the nodes still in the frontier, in a
// canonical byte form, so that two histories with equal forms are one state.
// Both kinds load a stored state, apply sweep steps to it, and store it again.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graph/frontier_partition.h"
#include "graph/frontier_sweep.h"

namespace velmira {

// What a step leaves: a state still open, or the system decided either way.
enum class StepOutcome { Open, Works, Fails };

// For undirected networks: the partition of the frontier into the blocks the
// working part joins, a failed node in no block, with the blocks of the start
// and the end node marked once they are met. The stored form is one byte per
// position (0 for a failed node, else its block numbered in order of first
// appearance), then the start's and the end's block (0 before it is met).
class PartitionState {
public:
    static constexpr int32_t Bytes(int32_t width) { return width + 2; }

    void Load(const uint8_t* stored, int32_t width);  // stored is unread when width is 0 and nothing is met
    StepOutcome Apply(const SweepStep& step, bool works);
    // Before variable v is decided: the blocks that can only hang off one
    // node count as failed (FrontierPartition::SettleCutsOff), the start's and
    // the end's marked; a marked block with no link to come is cut off: the
    // system has failed. A stored state is settled.
    StepOutcome Settle(const FrontierSweep& sweep, int32_t v);
    // Whether the element of step (a decision) can change the state: a link
    // within one block or to a failed node cannot.
    bool Matters(const SweepStep& step) const;
    // The canonical form into (Bytes(width) + 7) / 8 words, bytes in order
    // from the low end of each word, the last word's rest 0.
    void Store(uint64_t* out);

private:
    static constexpr int32_t kFailed = FrontierPartition::kFailed;
    StepOutcome Join(int32_t a, int32_t b);
    StepOutcome Leave(int32_t a);

    FrontierPartition partition_;
    int32_t start_ = 0, end_ = 0;  // labels of the marked blocks
};

// For networks with directed links: per position whether the node has
// failed, whether the start reaches it and whether it reaches the end, and
// which positions each reaches, through working elements met so far. Every
// step keeps the relation transitively closed, so a node that leaves takes
// nothing with it that the others still need. Stored as one byte for which of
// start and end are met, a byte of flags per position, then the relation's
// bits row by row. Meant for the ten-node networks (at most 10 nodes wide):
// a step costs the square of the width.
class ReachState {
public:
    static int32_t Bytes(int32_t width) { return 1 + width + (width * width + 7) / 8; }

    void Load(const uint8_t* stored, int32_t width);
    StepOutcome Apply(const SweepStep& step, bool works);
    // A node the start reaches, or one that reaches the end, tells all it can
    // by that: what reaches it or what it reaches adds nothing (the start
    // reaching either reaches the other; the end reached from either is
    // reached from the other). Its row and column are cleared, so that
    // states that differ in them alone are one.
    StepOutcome Settle(const FrontierSweep&, int32_t);
    // A link between failed nodes, or one whose every arc joins nodes
    // already reaching each other, changes nothing.
    bool Matters(const SweepStep& step) const;
    void Store(uint64_t* out) const;  // as PartitionState::Store

private:
    enum Flag : uint8_t { kAlive = 1, kFromStart = 2, kToEnd = 4 };
    bool Reaches(int32_t p, int32_t q) const { return p == q || reach_[static_cast<size_t>(p * width_ + q)]; }
    StepOutcome Enter(const SweepStep& step, bool works);
    void AddArc(int32_t from, int32_t to);
    StepOutcome Leave(int32_t a);
    StepOutcome Decided() const;

    int32_t width_ = 0;
    bool start_met_ = false, end_met_ = false;
    std::vector<uint8_t> flags_;
    std::vector<uint8_t> reach_;  // width_ x width_, p reaches q at p * width_ + q
};

}  // namespace velmira
