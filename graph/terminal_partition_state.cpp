/*
 * Holds what a K-terminal frontier diagram remembers between sweep steps: a FrontierPartition of
 * the frontier's positions into blocks, a per-label flag for whether a block holds a terminal, and
 * how many terminals are still to enter. Load rebuilds this from stored bytes and Store writes it
 * back in the same layout. Apply sends each step to Enter, Join or Leave, which keep the flags in
 * step with the partition and answer Works, Fails or Open.
 */
#include "graph/terminal_partition_state.h"

namespace velmira {

void TerminalPartitionState::Load(const uint8_t* stored, int32_t width)
{
    partition_.Load(stored, width);
    to_enter_ = -1;
    // Failed nodes carry label kFailed, so clearing its flag keeps them out of AllTerminalsIn and
    // Leave.
    terminal_[kFailed] = 0;
    if (stored != nullptr) {
        const uint8_t* flags = stored + width;
        for (int32_t n = 1; n <= width; ++n)
            terminal_[static_cast<size_t>(n)] = flags[(n - 1) / 8] >> ((n - 1) % 8) & 1;
        uint32_t left = 0;
        for (int32_t k = 0; k < 4; ++k) left |= uint32_t{flags[FlagBytes(width) + k]} << (8 * k);
        // Four ones bytes read back as -1, the value before any terminal has entered.
        to_enter_ = static_cast<int32_t>(left);
    }
}

StepOutcome TerminalPartitionState::Apply(const SweepStep& step, bool works)
{
    switch (step.kind) {
    case SweepStep::Kind::Enter:
        return Enter(step, works);
    case SweepStep::Kind::Link:
        partition_.LinkUsed(step.a, step.b);
        // A decided link that failed leaves its ends' blocks apart.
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
        partition_.EnterFailed();
        return StepOutcome::Open;
    }
    if (partition_.OutOfLabels()) partition_.Renumber(*this);
    terminal_[static_cast<size_t>(partition_.EnterWorking())] = terminal;
    // A terminal enters in a block of its own, beside the first one's: never
    // all of them in one block yet.
    if (terminal) to_enter_ = step.b;
    return StepOutcome::Open;
}

StepOutcome TerminalPartitionState::Join(int32_t a, int32_t b)
{
    const FrontierPartition::Merge merge = partition_.Join(a, b);
    // Joining into a failed node's block moves no terminal flag.
    if (merge.gone == kFailed) return StepOutcome::Open;
    uint8_t& keep = terminal_[static_cast<size_t>(merge.keep)];
    const uint8_t gone = terminal_[static_cast<size_t>(merge.gone)];
    const bool both = keep && gone;
    keep |= gone;
    // Only a merge of two terminal blocks can newly gather every terminal; to_enter_ == 0 also
    // excludes -1, the value before any terminal has entered.
    return both && to_enter_ == 0 && AllTerminalsIn(merge.keep) ? StepOutcome::Works : StepOutcome::Open;
}

bool TerminalPartitionState::AllTerminalsIn(int32_t label) const
{
    for (int32_t p = 0; p < partition_.Width(); ++p) {
        const int32_t l = partition_.Label(p);
        if (l != label && terminal_[static_cast<size_t>(l)]) return false;
    }
    return true;
}

StepOutcome TerminalPartitionState::Leave(int32_t a)
{
    const int32_t gone = partition_.Leave(a);
    // The block's last node has no link left: had it held every terminal, the
    // join that made it so would have decided the system.
    return gone != kFailed && terminal_[static_cast<size_t>(gone)] ? StepOutcome::Fails : StepOutcome::Open;
}

StepOutcome TerminalPartitionState::Settle(const FrontierSweep& sweep, int32_t v)
{
    const auto marked = [this](int32_t label) { return terminal_[static_cast<size_t>(label)] != 0; };
    return partition_.SettleCutsOff(sweep, v, marked) ? StepOutcome::Fails : StepOutcome::Open;
}

bool TerminalPartitionState::Matters(const SweepStep& step) const
{
    // A link inside one block cannot change the partition.
    return step.kind != SweepStep::Kind::Link || partition_.Apart(step.a, step.b);
}

void TerminalPartitionState::Store(uint64_t* out)
{
    const int32_t width = partition_.Width();
    // Rounded up to whole words: width 10 takes 10 + 2 + 4 = 16 bytes, so 2 words.
    const size_t words = static_cast<size_t>(Bytes(width) + 7) / 8;
    const auto flag = [&](int32_t label, int32_t n) {
        if (terminal_[static_cast<size_t>(label)]) FrontierPartition::Put(out, width + (n - 1) / 8, 1u << ((n - 1) % 8));
    };
    partition_.Store(out, words, flag, [&](auto&) {
        const uint32_t left = static_cast<uint32_t>(to_enter_);
        for (int32_t k = 0; k < 4; ++k) FrontierPartition::Put(out, width + FlagBytes(width) + k, left >> (8 * k) & 0xFF);
    });
}

}  // namespace velmira
