/*
 * Two frontier states that a sweep moves step by step, each step reporting whether the system
 * already works, already fails or is still open. PartitionState keeps a FrontierPartition plus the
 * labels of the start's and end's blocks, and it works once those are one block. ReachState, for
 * directed links, keeps a reach matrix over the frontier positions and per-position flags for
 * alive, reached from start and reaching end; it works once one position has both of the latter
 * two. Each packs itself into words in Store and rebuilds from those bytes in Load.
 */
#include "graph/frontier_states.h"

#include <algorithm>

namespace velmira {

// ---- PartitionState ----

void PartitionState::Load(const uint8_t* stored, int32_t width)
{
    // Stored bytes 0 to width - 1 are the labels, followed by the numbers of the start's and end's
    // blocks. A 0 there, as when stored is null, means that terminal has not entered.
    partition_.Load(stored, width);
    start_ = end_ = 0;
    if (stored != nullptr) {
        start_ = stored[width];
        end_ = stored[width + 1];
    }
}

StepOutcome PartitionState::Apply(const SweepStep& step, bool works)
{
    const bool failed = step.decides && !works;
    switch (step.kind) {
    case SweepStep::Kind::Enter: {
        if (failed) {
            // A failed start or end fails the system at once; any other failed node stays in the
            // frontier labelled kFailed.
            if (step.role != SweepStep::Role::Other) return StepOutcome::Fails;
            partition_.EnterFailed();
            return StepOutcome::Open;
        }
        // Renumber goes through this state's Store and Load, which remaps start_ and end_ along
        // with the labels. It must come before EnterWorking takes the next fresh label.
        if (partition_.OutOfLabels()) partition_.Renumber(*this);
        const int32_t label = partition_.EnterWorking();
        if (step.role == SweepStep::Role::Start) start_ = label;
        if (step.role == SweepStep::Role::End) end_ = label;
        return StepOutcome::Open;
    }
    case SweepStep::Kind::Link:
        partition_.LinkUsed(step.a, step.b);
        return failed ? StepOutcome::Open : Join(step.a, step.b);
    case SweepStep::Kind::Leave:
        return Leave(step.a);
    }
    return StepOutcome::Open;
}

StepOutcome PartitionState::Join(int32_t a, int32_t b)
{
    const FrontierPartition::Merge merge = partition_.Join(a, b);
    if (merge.gone == kFailed) return StepOutcome::Open;
    if (start_ == merge.gone) start_ = merge.keep;
    if (end_ == merge.gone) end_ = merge.keep;
    // The start_ != 0 test keeps two terminals that have not entered yet, both 0, from looking
    // like one block.
    return start_ != 0 && start_ == end_ ? StepOutcome::Works : StepOutcome::Open;
}

StepOutcome PartitionState::Leave(int32_t a)
{
    const int32_t gone = partition_.Leave(a);
    // The last node of the start's (or the end's) block has no link left:
    // that block can join nothing more, and it does not hold the other end.
    return gone != kFailed && (gone == start_ || gone == end_) ? StepOutcome::Fails : StepOutcome::Open;
}

StepOutcome PartitionState::Settle(const FrontierSweep& sweep, int32_t v)
{
    const auto marked = [this](int32_t label) { return label == start_ || label == end_; };
    return partition_.SettleCutsOff(sweep, v, marked) ? StepOutcome::Fails : StepOutcome::Open;
}

bool PartitionState::Matters(const SweepStep& step) const
{
    // A link between nodes already in one block, or with a failed end, leaves the partition the
    // same whether it works or fails.
    return step.kind != SweepStep::Kind::Link || partition_.Apart(step.a, step.b);
}

void PartitionState::Store(uint64_t* out)
{
    const int32_t width = partition_.Width();
    const size_t words = static_cast<size_t>(Bytes(width) + 7) / 8;
    // A marked block always has a node in the frontier, so it is numbered with the positions.
    partition_.Store(out, words, [](int32_t, int32_t) {}, [&](auto& number) {
        // finish numbers the terminals with the same numbering as the labels, so a terminal that
        // has not entered keeps 0 and equal states store equal bytes.
        FrontierPartition::Put(out, width, static_cast<uint32_t>(number(start_)));
        FrontierPartition::Put(out, width + 1, static_cast<uint32_t>(number(end_)));
    });
}

// ---- ReachState ----

void ReachState::Load(const uint8_t* stored, int32_t width)
{
    // Byte 0 holds start met (bit 0) and end met (bit 1), the next width bytes hold the flags,
    // then the matrix row by row at one bit per entry. For width 3, entry (1, 2) is bit 5 of the
    // first matrix byte.
    width_ = width;
    flags_.assign(static_cast<size_t>(width), 0);
    reach_.assign(static_cast<size_t>(width * width), 0);
    start_met_ = end_met_ = false;
    if (stored == nullptr) return;
    start_met_ = stored[0] & 1;
    end_met_ = stored[0] & 2;
    std::copy(stored + 1, stored + 1 + width, flags_.begin());
    const uint8_t* bits = stored + 1 + width;
    for (int32_t i = 0; i < width * width; ++i) reach_[static_cast<size_t>(i)] = bits[i / 8] >> (i % 8) & 1;
}

StepOutcome ReachState::Apply(const SweepStep& step, bool works)
{
    const bool failed = step.decides && !works;
    switch (step.kind) {
    case SweepStep::Kind::Enter:
        return Enter(step, works);
    case SweepStep::Kind::Link: {
        const bool a_alive = flags_[static_cast<size_t>(step.a)] & kAlive;
        const bool b_alive = flags_[static_cast<size_t>(step.b)] & kAlive;
        // A failed link, or one with a failed end, adds no arc; a directed link adds only the arc
        // from a to b.
        if (failed || !a_alive || !b_alive) return StepOutcome::Open;
        AddArc(step.a, step.b);
        if (!step.directed) AddArc(step.b, step.a);
        return Decided();
    }
    case SweepStep::Kind::Leave:
        return Leave(step.a);
    }
    return StepOutcome::Open;
}

StepOutcome ReachState::Enter(const SweepStep& step, bool works)
{
    const bool failed = step.decides && !works;
    if (failed && step.role != SweepStep::Role::Other) return StepOutcome::Fails;
    // Each old row is copied to the wider stride, while the new node's row and column stay 0.
    std::vector<uint8_t> wider(static_cast<size_t>((width_ + 1) * (width_ + 1)), 0);
    for (int32_t p = 0; p < width_; ++p)
        std::copy(reach_.begin() + p * width_, reach_.begin() + (p + 1) * width_, wider.begin() + p * (width_ + 1));
    reach_.swap(wider);
    // A failed ordinary node enters without kAlive, so no link ever gives it arcs.
    uint8_t flags = failed ? 0 : kAlive;
    if (step.role == SweepStep::Role::Start) flags |= kFromStart, start_met_ = true;
    if (step.role == SweepStep::Role::End) flags |= kToEnd, end_met_ = true;
    flags_.push_back(flags);
    ++width_;
    return StepOutcome::Open;
}

void ReachState::AddArc(int32_t from, int32_t to)
{
    // Everything that reaches from now reaches everything to reaches.
    std::vector<int32_t> sources, targets;
    for (int32_t p = 0; p < width_; ++p) {
        if (Reaches(p, from)) sources.push_back(p);
        if (Reaches(to, p)) targets.push_back(p);
    }
    for (int32_t s : sources)
        for (int32_t t : targets)
            if (s != t) reach_[static_cast<size_t>(s * width_ + t)] = 1;
    // The start flag goes forward to the targets and the end flag back to the sources, so Decided
    // has to read only the flags.
    if (flags_[static_cast<size_t>(from)] & kFromStart)
        for (int32_t t : targets) flags_[static_cast<size_t>(t)] |= kFromStart;
    if (flags_[static_cast<size_t>(to)] & kToEnd)
        for (int32_t s : sources) flags_[static_cast<size_t>(s)] |= kToEnd;
}

StepOutcome ReachState::Settle(const FrontierSweep&, int32_t)
{
    for (int32_t p = 0; p < width_; ++p) {
        if (!(flags_[static_cast<size_t>(p)] & (kFromStart | kToEnd))) continue;
        for (int32_t q = 0; q < width_; ++q)
            reach_[static_cast<size_t>(p * width_ + q)] = reach_[static_cast<size_t>(q * width_ + p)] = 0;
    }
    return StepOutcome::Open;
}

bool ReachState::Matters(const SweepStep& step) const
{
    if (step.kind != SweepStep::Kind::Link) return true;
    const bool alive = (flags_[static_cast<size_t>(step.a)] & kAlive) && (flags_[static_cast<size_t>(step.b)] & kAlive);
    if (!alive) return false;
    // A link matters only between alive ends, and only when it adds an arc not yet recorded: a to
    // b, or also b to a when undirected.
    return !Reaches(step.a, step.b) || (!step.directed && !Reaches(step.b, step.a));
}

StepOutcome ReachState::Decided() const
{
    for (uint8_t f : flags_)
        if ((f & kFromStart) && (f & kToEnd)) return StepOutcome::Works;
    return StepOutcome::Open;
}

StepOutcome ReachState::Leave(int32_t a)
{
    std::vector<uint8_t> narrower;
    narrower.reserve(static_cast<size_t>((width_ - 1) * (width_ - 1)));
    for (int32_t p = 0; p < width_; ++p)
        for (int32_t q = 0; q < width_; ++q)
            if (p != a && q != a) narrower.push_back(reach_[static_cast<size_t>(p * width_ + q)]);
    reach_.swap(narrower);
    flags_.erase(flags_.begin() + a);
    --width_;
    // Start (end) is cut off once no node left is reached from it (reaches it).
    bool from_start = false, to_end = false;
    for (uint8_t f : flags_) from_start |= (f & kFromStart) != 0, to_end |= (f & kToEnd) != 0;
    // For example, if start leaves before any arc out of it, no position has kFromStart and the
    // system fails.
    if ((start_met_ && !from_start) || (end_met_ && !to_end)) return StepOutcome::Fails;
    return StepOutcome::Open;
}

void ReachState::Store(uint64_t* words) const
{
    std::fill(words, words + (Bytes(width_) + 7) / 8, 0);
    uint8_t* out = reinterpret_cast<uint8_t*>(words);
    out[0] = static_cast<uint8_t>((start_met_ ? 1 : 0) | (end_met_ ? 2 : 0));
    std::copy(flags_.begin(), flags_.end(), out + 1);
    uint8_t* bits = out + 1 + width_;
    std::fill(bits, bits + (width_ * width_ + 7) / 8, 0);
    for (int32_t i = 0; i < width_ * width_; ++i)
        if (reach_[static_cast<size_t>(i)]) bits[i / 8] |= static_cast<uint8_t>(1 << (i % 8));
}

}  // namespace velmira
