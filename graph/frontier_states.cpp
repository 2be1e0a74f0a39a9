#include "graph/frontier_states.h"

#include <algorithm>

namespace velmira {

// ---- PartitionState ----

void PartitionState::Load(const uint8_t* stored, int32_t width)
{
    width_ = width;
    start_ = end_ = 0;
    if (stored != nullptr) {
        std::copy(stored, stored + width, label_.begin());
        start_ = stored[width];
        end_ = stored[width + 1];
    }
    // Stored labels are at most the width, so every label from here on is new.
    fresh_ = kMaxFrontierWidth + 1;
    touched_ = failed_since_ = 0;
}

StepOutcome PartitionState::Apply(const SweepStep& step, bool works)
{
    const bool failed = step.decides && !works;
    switch (step.kind) {
    case SweepStep::Kind::Enter:
        if (failed) {
            if (step.role != SweepStep::Role::Other) return StepOutcome::Fails;
            if (width_ < kMaxSettledWidth) failed_since_ |= uint64_t{1} << width_;
            label_[static_cast<size_t>(width_++)] = kFailed;
            return StepOutcome::Open;
        }
        // Between two decisions nodes may enter and leave without end; past
        // the renumbering's room the labels are made canonical again.
        if (fresh_ == kLabels) {
            uint64_t canonical[(kMaxFrontierWidth + 2 + 7) / 8];
            Store(canonical);
            const uint64_t touched = touched_, failed_since = failed_since_;
            Load(reinterpret_cast<const uint8_t*>(canonical), width_);
            touched_ = touched, failed_since_ = failed_since;
        }
        Touch(width_);
        label_[static_cast<size_t>(width_++)] = fresh_;
        if (step.role == SweepStep::Role::Start) start_ = fresh_;
        if (step.role == SweepStep::Role::End) end_ = fresh_;
        ++fresh_;
        return StepOutcome::Open;
    case SweepStep::Kind::Link:
        // Either way the link is used up: its ends' blocks may have lost their last exits.
        Touch(step.a);
        Touch(step.b);
        return failed ? StepOutcome::Open : Join(step.a, step.b);
    case SweepStep::Kind::Leave:
        return Leave(step.a);
    }
    return StepOutcome::Open;
}

StepOutcome PartitionState::Join(int32_t a, int32_t b)
{
    const int32_t keep = label_[static_cast<size_t>(a)], gone = label_[static_cast<size_t>(b)];
    if (keep == kFailed || gone == kFailed || keep == gone) return StepOutcome::Open;
    for (int32_t p = 0; p < width_; ++p)
        if (label_[static_cast<size_t>(p)] == gone) label_[static_cast<size_t>(p)] = keep;
    if (start_ == gone) start_ = keep;
    if (end_ == gone) end_ = keep;
    return start_ != 0 && start_ == end_ ? StepOutcome::Works : StepOutcome::Open;
}

StepOutcome PartitionState::Leave(int32_t a)
{
    const int32_t label = label_[static_cast<size_t>(a)];
    std::copy(label_.begin() + a + 1, label_.begin() + width_, label_.begin() + a);
    --width_;
    // The positions above a move down by one.
    const auto drop = [a](uint64_t mask) {
        if (a >= kMaxSettledWidth) return mask;
        const uint64_t below = (uint64_t{1} << a) - 1;
        return (mask & below) | ((mask >> 1) & ~below);
    };
    const bool touched = a < kMaxSettledWidth && (touched_ >> a & 1);
    touched_ = drop(touched_);
    failed_since_ = drop(failed_since_);
    if (label == kFailed) return StepOutcome::Open;
    // A change to the block stays to be looked at through the nodes it keeps.
    for (int32_t p = 0; p < width_; ++p)
        if (label_[static_cast<size_t>(p)] == label) {
            if (touched) Touch(p);
            return StepOutcome::Open;
        }
    if (label != start_ && label != end_) return StepOutcome::Open;
    // The last node of the start's (or the end's) block has no link left:
    // that block can join nothing more, and it does not hold the other end.
    return StepOutcome::Fails;
}

void PartitionState::NextStamp()
{
    if (++stamp_ != 0) return;
    stamped_.fill(0);  // after 2^32 uses the stamps repeat: start afresh
    stamp_ = 1;
}

uint64_t PartitionState::Members(int32_t label) const
{
    uint64_t members = 0;
    for (int32_t p = 0; p < width_; ++p) members |= uint64_t{label_[static_cast<size_t>(p)] == label} << p;
    return members;
}

// The nodes the block's links to come lead to, other than its own and the
// failed ones, counted up to 2.
int32_t PartitionState::ExitCount(const PositionExits* exits, uint64_t members, uint64_t failed) const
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

uint64_t PartitionState::FailedPositions() const { return Members(kFailed); }

StepOutcome PartitionState::Settle(const FrontierSweep& sweep, int32_t v)
{
    uint64_t look = touched_, failed_since = failed_since_;
    touched_ = failed_since_ = 0;
    const int64_t at = sweep.exits_at[static_cast<size_t>(v)];
    if (at < 0 || (look | failed_since) == 0) return StepOutcome::Open;
    const PositionExits* exits = sweep.exits.data() + at;
    uint64_t failed = FailedPositions();
    // The blocks to look at: those touched, and those leading to a node that
    // failed; a block that fails makes more of the latter.
    while (true) {
        if (failed_since != 0)
            for (int32_t p = 0; p < width_; ++p) look |= uint64_t{(exits[p].frontier & failed_since) != 0} << p;
        look &= ~failed;
        if (look == 0) return StepOutcome::Open;
        failed_since = 0;
        while (look != 0) {
            const int32_t label = label_[static_cast<size_t>(__builtin_ctzll(look))];
            const uint64_t members = Members(label);
            look &= ~members;
            const int32_t count = ExitCount(exits, members, failed);
            if (label == start_ || label == end_) {
                if (count == 0) return StepOutcome::Fails;
            } else if (count <= 1) {
                for (uint64_t m = members; m != 0; m &= m - 1)
                    label_[static_cast<size_t>(__builtin_ctzll(m))] = kFailed;
                failed |= members;
                failed_since |= members;
            }
        }
    }
}

bool PartitionState::Matters(const SweepStep& step) const
{
    if (step.kind != SweepStep::Kind::Link) return true;
    const int32_t a = label_[static_cast<size_t>(step.a)], b = label_[static_cast<size_t>(step.b)];
    return a != kFailed && b != kFailed && a != b;
}

void PartitionState::Store(uint64_t* out)
{
    NextStamp();
    // Without a branch: whether a label is new is a coin toss to the processor.
    stamped_[kFailed] = stamp_;
    number_[kFailed] = 0;
    int32_t next = 1;
    const auto number = [&](int32_t label) {
        const size_t l = static_cast<size_t>(label);
        const int32_t seen = -static_cast<int32_t>(stamped_[l] == stamp_);  // all ones or 0
        stamped_[l] = stamp_;
        number_[l] = (number_[l] & seen) | (next & ~seen);
        next += 1 + seen;
        return number_[l];
    };
    // Packed into words as they come: bytes written one by one and read back
    // as words would stall the lookup that follows.
    const size_t words = static_cast<size_t>(Bytes(width_) + 7) / 8;
    std::fill(out, out + words, 0);
    const auto put = [&](int32_t at, int32_t value) { out[at >> 3] |= static_cast<uint64_t>(value) << (8 * (at & 7)); };
    for (int32_t p = 0; p < width_; ++p) put(p, number(label_[static_cast<size_t>(p)]));
    // A marked block always has a node in the frontier, so it is numbered above.
    put(width_, number(start_));
    put(width_ + 1, number(end_));
}

// ---- ReachState ----

void ReachState::Load(const uint8_t* stored, int32_t width)
{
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
    std::vector<uint8_t> wider(static_cast<size_t>((width_ + 1) * (width_ + 1)), 0);
    for (int32_t p = 0; p < width_; ++p)
        std::copy(reach_.begin() + p * width_, reach_.begin() + (p + 1) * width_, wider.begin() + p * (width_ + 1));
    reach_.swap(wider);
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
