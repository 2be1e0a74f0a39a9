#include "graph/terminal_partition_state.h"

#include <algorithm>

namespace velmira {

void TerminalPartitionState::Load(const uint8_t* stored, int32_t width)
{
    width_ = width;
    to_enter_ = -1;
    terminal_[kFailed] = 0;
    if (stored != nullptr) {
        std::copy(stored, stored + width, label_.begin());
        const uint8_t* flags = stored + width;
        for (int32_t n = 1; n <= width; ++n)
            terminal_[static_cast<size_t>(n)] = flags[(n - 1) / 8] >> ((n - 1) % 8) & 1;
        uint32_t left = 0;
        for (int32_t k = 0; k < 4; ++k) left |= uint32_t{flags[FlagBytes(width) + k]} << (8 * k);
        to_enter_ = static_cast<int32_t>(left);
    }
    fresh_ = kMaxFrontierWidth + 1;
    touched_ = failed_since_ = 0;
}

StepOutcome TerminalPartitionState::Apply(const SweepStep& step, bool works)
{
    switch (step.kind) {
    case SweepStep::Kind::Enter:
        return Enter(step, works);
    case SweepStep::Kind::Link:
        Touch(step.a);
        Touch(step.b);
        return step.decides && !works ? StepOutcome::Open : Join(step.a, step.b);
    case SweepStep::Kind::Leave:
        return Leave(step.a);
    }
    return StepOutcome::Open;
}

StepOutcome TerminalPartitionState::Enter(const SweepStep& step, bool works)
{
    const bool terminal = step.role == SweepStep::Role::Terminal;
    if (step.decides && !works) {
        if (terminal) return StepOutcome::Fails;
        if (width_ < kMaxSettledWidth) failed_since_ |= uint64_t{1} << width_;
        label_[static_cast<size_t>(width_++)] = kFailed;
        return StepOutcome::Open;
    }
    if (fresh_ == kLabels) Renumber();
    Touch(width_);
    label_[static_cast<size_t>(width_++)] = fresh_;
    terminal_[static_cast<size_t>(fresh_++)] = terminal;
    // A terminal enters in a block of its own, beside the first one's: never
    // all of them in one block yet.
    if (terminal) to_enter_ = step.b;
    return StepOutcome::Open;
}

// Between two decisions nodes may enter and leave without end; past the
// labels' room they are made canonical again.
void TerminalPartitionState::Renumber()
{
    uint64_t canonical[(kMaxFrontierWidth + 1 + (kMaxFrontierWidth + 7) / 8 + 4 + 7) / 8];
    Store(canonical);
    const uint64_t touched = touched_, failed_since = failed_since_;
    Load(reinterpret_cast<const uint8_t*>(canonical), width_);
    touched_ = touched, failed_since_ = failed_since;
}

StepOutcome TerminalPartitionState::Join(int32_t a, int32_t b)
{
    const int32_t keep = label_[static_cast<size_t>(a)], gone = label_[static_cast<size_t>(b)];
    if (keep == kFailed || gone == kFailed || keep == gone) return StepOutcome::Open;
    for (int32_t p = 0; p < width_; ++p)
        if (label_[static_cast<size_t>(p)] == gone) label_[static_cast<size_t>(p)] = keep;
    const bool both = terminal_[static_cast<size_t>(keep)] && terminal_[static_cast<size_t>(gone)];
    terminal_[static_cast<size_t>(keep)] |= terminal_[static_cast<size_t>(gone)];
    return both && to_enter_ == 0 && AllTerminalsIn(keep) ? StepOutcome::Works : StepOutcome::Open;
}

bool TerminalPartitionState::AllTerminalsIn(int32_t label) const
{
    for (int32_t p = 0; p < width_; ++p) {
        const int32_t l = label_[static_cast<size_t>(p)];
        if (l != label && terminal_[static_cast<size_t>(l)]) return false;
    }
    return true;
}

StepOutcome TerminalPartitionState::Leave(int32_t a)
{
    const int32_t label = label_[static_cast<size_t>(a)];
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
    if (label == kFailed) return StepOutcome::Open;
    for (int32_t p = 0; p < width_; ++p)
        if (label_[static_cast<size_t>(p)] == label) {
            if (touched) Touch(p);
            return StepOutcome::Open;
        }
    // The block's last node has no link left: had it held every terminal, the
    // join that made it so would have decided the system.
    return terminal_[static_cast<size_t>(label)] ? StepOutcome::Fails : StepOutcome::Open;
}

void TerminalPartitionState::NextStamp()
{
    if (++stamp_ != 0) return;
    stamped_.fill(0);
    stamp_ = 1;
}

uint64_t TerminalPartitionState::Members(int32_t label) const
{
    uint64_t members = 0;
    for (int32_t p = 0; p < width_; ++p) members |= uint64_t{label_[static_cast<size_t>(p)] == label} << p;
    return members;
}

// As PartitionState's: the nodes the block's links to come lead to, other
// than its own and the failed ones, counted up to 2.
int32_t TerminalPartitionState::ExitCount(const PositionExits* exits, uint64_t members, uint64_t failed) const
{
    uint64_t frontier = 0;
    int32_t future = -1;
    bool two_future = false;
    for (uint64_t m = members; m != 0; m &= m - 1) {
        const PositionExits& e = exits[__builtin_ctzll(m)];
        frontier |= e.frontier;
        const bool one = e.future_count == 1;
        two_future |= (e.future_count == 2) | (one & (future >= 0) & (future != e.future));
        future = (one & (future < 0)) ? e.future : future;
    }
    frontier &= ~members & ~failed;
    const int32_t frontier_count = (frontier != 0) + ((frontier & (frontier - 1)) != 0);
    const int32_t future_count = two_future ? 2 : future >= 0;
    return std::min(2, frontier_count + future_count);
}

StepOutcome TerminalPartitionState::Settle(const FrontierSweep& sweep, int32_t v)
{
    uint64_t look = touched_, failed_since = failed_since_;
    touched_ = failed_since_ = 0;
    const int64_t at = sweep.exits_at[static_cast<size_t>(v)];
    if (at < 0 || (look | failed_since) == 0) return StepOutcome::Open;
    const PositionExits* exits = sweep.exits.data() + at;
    uint64_t failed = Members(kFailed);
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
            if (terminal_[static_cast<size_t>(label)]) {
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

bool TerminalPartitionState::Matters(const SweepStep& step) const
{
    if (step.kind != SweepStep::Kind::Link) return true;
    const int32_t a = label_[static_cast<size_t>(step.a)], b = label_[static_cast<size_t>(step.b)];
    return a != kFailed && b != kFailed && a != b;
}

void TerminalPartitionState::Store(uint64_t* out)
{
    NextStamp();
    stamped_[kFailed] = stamp_;
    number_[kFailed] = 0;
    int32_t next = 1;
    const auto number = [&](int32_t label) {
        const size_t l = static_cast<size_t>(label);
        if (stamped_[l] != stamp_) stamped_[l] = stamp_, number_[l] = next++;
        return number_[l];
    };
    const size_t words = static_cast<size_t>(Bytes(width_) + 7) / 8;
    std::fill(out, out + words, 0);
    const auto put = [&](int32_t at, uint32_t value) {
        out[at >> 3] |= static_cast<uint64_t>(value) << (8 * (at & 7));
    };
    for (int32_t p = 0; p < width_; ++p) {
        const int32_t label = label_[static_cast<size_t>(p)];
        const int32_t n = number(label);
        put(p, static_cast<uint32_t>(n));
        if (terminal_[static_cast<size_t>(label)]) put(width_ + (n - 1) / 8, 1u << ((n - 1) % 8));
    }
    const uint32_t left = static_cast<uint32_t>(to_enter_);
    for (int32_t k = 0; k < 4; ++k) put(width_ + FlagBytes(width_) + k, left >> (8 * k) & 0xFF);
}

}  // namespace velmira
