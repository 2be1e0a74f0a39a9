// The partition of the frontier into the blocks the working part joins, a
// failed node in no block: what the two-terminal and the K-terminal frontier
// states of undirected networks share. Which blocks are marked (hold the
// start, the end, a terminal) stays the caller's; all here is inline, so the
// diagram's and the sweep's inner loops keep it in their own code.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "graph/frontier_sweep.h"

namespace velmira {

// The largest frontier a state holds: its labels are bytes.
constexpr int32_t kMaxFrontierWidth = 255;

class FrontierPartition {
public:
    static constexpr int32_t kFailed = 0;  // the label of a failed node
    // Stored labels are at most the width, so a label from kMaxFrontierWidth
    // + 1 up is new; past kLabels the partition is to be renumbered.
    static constexpr int32_t kLabels = 2 * (kMaxFrontierWidth + 1);

    // The two blocks a join made one: gone is kFailed when nothing changed.
    struct Merge {
        int32_t keep = kFailed, gone = kFailed;
    };

    int32_t Width() const { return width_; }
    int32_t Label(int32_t p) const { return label_[static_cast<size_t>(p)]; }

    // labels (one byte per position, canonical) is unread when null.
    void Load(const uint8_t* labels, int32_t width)
    {
        width_ = width;
        if (labels != nullptr) std::copy(labels, labels + width, label_.begin());
        fresh_ = kMaxFrontierWidth + 1;
        touched_ = failed_since_ = 0;
    }

    // Between two decisions nodes may enter and leave without end: a working
    // node entering when this holds needs the labels made canonical first.
    bool OutOfLabels() const { return fresh_ == kLabels; }
    // Makes them so through state's stored form (the state holding this
    // partition), keeping what is still to settle.
    template <typename State>
    void Renumber(State& state)
    {
        uint64_t canonical[(State::Bytes(kMaxFrontierWidth) + 7) / 8];
        state.Store(canonical);
        const uint64_t touched = touched_, failed_since = failed_since_;
        state.Load(reinterpret_cast<const uint8_t*>(canonical), width_);
        touched_ = touched, failed_since_ = failed_since;
    }

    void EnterFailed()
    {
        if (width_ < kMaxSettledWidth) failed_since_ |= uint64_t{1} << width_;
        label_[static_cast<size_t>(width_++)] = kFailed;
    }
    // A working node in a block of its own: the block's label.
    int32_t EnterWorking()
    {
        Touch(width_);
        label_[static_cast<size_t>(width_++)] = fresh_;
        return fresh_++;
    }

    // A link decided, either way: its ends' blocks may have lost their last exits.
    void LinkUsed(int32_t a, int32_t b)
    {
        Touch(a);
        Touch(b);
    }

    Merge Join(int32_t a, int32_t b)
    {
        const int32_t keep = Label(a), gone = Label(b);
        if (keep == kFailed || gone == kFailed || keep == gone) return {};
        for (int32_t p = 0; p < width_; ++p)
            if (label_[static_cast<size_t>(p)] == gone) label_[static_cast<size_t>(p)] = keep;
        return {keep, gone};
    }

    // Position a leaves, those above it move down by one. The label of its
    // block when a was the block's last node, else kFailed.
    int32_t Leave(int32_t a)
    {
        const int32_t label = Label(a);
        std::copy(label_.begin() + a + 1, label_.begin() + width_, label_.begin() + a);
        --width_;
        const auto drop = [a](uint64_t mask) {
            if (a >= kMaxSettledWidth) return mask;
            const uint64_t below = (uint64_t{1} << a) - 1;
            return (mask & below) | ((mask >> 1) & ~below);
        };
        const bool touched = a < kMaxSettledWidth && (touched_ >> a & 1);
        touched_ = drop(touched_);
        failed_since_ = drop(failed_since_);
        if (label == kFailed) return kFailed;
        // A change to the block stays to be looked at through the nodes it keeps.
        for (int32_t p = 0; p < width_; ++p)
            if (label_[static_cast<size_t>(p)] == label) {
                if (touched) Touch(p);
                return kFailed;
            }
        return label;
    }

    // Before variable v is decided: an unmarked block whose links to come lead
    // to one node at most can only hang off that node, never carry a path on:
    // its nodes count as failed, so that states that differ in it alone are
    // one. Whether a marked block has no link to come: it is cut off. Only
    // the blocks the steps since the last settling touched are looked at; a
    // frontier wider than kMaxSettledWidth is left as it is: its states merge
    // less, not wrongly.
    template <typename Marked>
    bool SettleCutsOff(const FrontierSweep& sweep, int32_t v, Marked marked)
    {
        uint64_t look = touched_, failed_since = failed_since_;
        touched_ = failed_since_ = 0;
        const int64_t at = sweep.exits_at[static_cast<size_t>(v)];
        if (at < 0 || (look | failed_since) == 0) return false;
        const PositionExits* exits = sweep.exits.data() + at;
        uint64_t failed = Members(kFailed);
        // The blocks to look at: those touched, and those leading to a node
        // that failed; a block that fails makes more of the latter.
        while (true) {
            if (failed_since != 0)
                for (int32_t p = 0; p < width_; ++p) look |= uint64_t{(exits[p].frontier & failed_since) != 0} << p;
            look &= ~failed;
            if (look == 0) return false;
            failed_since = 0;
            while (look != 0) {
                const int32_t label = Label(__builtin_ctzll(look));
                const uint64_t members = Members(label);
                look &= ~members;
                const int32_t count = ExitCount(exits, members, failed);
                if (marked(label)) {
                    if (count == 0) return true;
                } else if (count <= 1) {
                    for (uint64_t m = members; m != 0; m &= m - 1)
                        label_[static_cast<size_t>(__builtin_ctzll(m))] = kFailed;
                    failed |= members;
                    failed_since |= members;
                }
            }
        }
    }

    // Whether a and b are in two working blocks: a link between them only
    // can change the partition.
    bool Apart(int32_t a, int32_t b) const
    {
        const int32_t la = Label(a), lb = Label(b);
        return la != kFailed && lb != kFailed && la != lb;
    }

    // The canonical form into words words of out, one byte per position: its
    // block numbered in order of first appearance from 1, a failed node 0.
    // each(label, number) is told every position's; then finish(number) may
    // number labels already among them, for the caller's own bytes.
    template <typename Each, typename Finish>
    void Store(uint64_t* out, size_t words, Each each, Finish finish)
    {
        NextStamp();
        stamped_[kFailed] = stamp_;
        number_[kFailed] = 0;
        int32_t next = 1;
        // Without a branch: whether a label is new is a coin toss to the processor.
        const auto number = [&](int32_t label) {
            const size_t l = static_cast<size_t>(label);
            const int32_t seen = -static_cast<int32_t>(stamped_[l] == stamp_);  // all ones or 0
            stamped_[l] = stamp_;
            number_[l] = (number_[l] & seen) | (next & ~seen);
            next += 1 + seen;
            return number_[l];
        };
        std::fill(out, out + words, 0);
        for (int32_t p = 0; p < width_; ++p) {
            const int32_t label = label_[static_cast<size_t>(p)];
            const int32_t n = number(label);
            Put(out, p, static_cast<uint32_t>(n));
            each(label, n);
        }
        finish(number);
    }
    // Byte at of the words out, bytes in order from the low end of each word.
    // Packed into words as they come: bytes written one by one and read back
    // as words would stall the lookup that follows.
    static void Put(uint64_t* out, int32_t at, uint32_t value)
    {
        out[at >> 3] |= static_cast<uint64_t>(value) << (8 * (at & 7));
    }

private:
    void Touch(int32_t p) { touched_ |= p < kMaxSettledWidth ? uint64_t{1} << p : 0; }
    uint64_t Members(int32_t label) const  // the positions of the block
    {
        uint64_t members = 0;
        for (int32_t p = 0; p < width_; ++p) members |= uint64_t{label_[static_cast<size_t>(p)] == label} << p;
        return members;
    }

    // The nodes the block's links to come lead to, other than its own and
    // the failed ones, counted up to 2.
    static int32_t ExitCount(const PositionExits* exits, uint64_t members, uint64_t failed)
    {
        uint64_t frontier = 0;
        int32_t future = -1;
        bool two_future = false;
        for (uint64_t m = members; m != 0; m &= m - 1) {
            const PositionExits& e = exits[__builtin_ctzll(m)];
            frontier |= e.frontier;
            // Two nodes not yet met as soon as one position has two, or two
            // positions have one each that differ.
            const bool one = e.future_count == 1;
            two_future |= (e.future_count == 2) | (one & (future >= 0) & (future != e.future));
            future = (one & (future < 0)) ? e.future : future;
        }
        frontier &= ~members & ~failed;
        const int32_t frontier_count = (frontier != 0) + ((frontier & (frontier - 1)) != 0);
        const int32_t future_count = two_future ? 2 : future >= 0;
        return std::min(2, frontier_count + future_count);
    }

    void NextStamp()
    {
        if (++stamp_ != 0) return;
        stamped_.fill(0);  // after 2^32 uses the stamps repeat: start afresh
        stamp_ = 1;
    }

    int32_t width_ = 0;
    int32_t fresh_ = 0;  // the next label no block has
    // Since the partition was last settled: the positions whose blocks a step
    // changed, and those that failed (the blocks leading to them lost an exit).
    uint64_t touched_ = 0;
    uint64_t failed_since_ = 0;
    std::array<int32_t, kMaxFrontierWidth + 1> label_{};
    // Per label, its canonical number, valid where its stamp is stamp_.
    std::array<int32_t, kLabels> number_{};
    std::array<uint32_t, kLabels> stamped_{};
    uint32_t stamp_ = 0;
};

}  // namespace velmira
