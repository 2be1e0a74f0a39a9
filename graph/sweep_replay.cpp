#include "graph/sweep_replay.h"

#include <algorithm>

namespace velmira {

SweepReplay::SweepReplay(const FrontierSweep& sweep, BudgetMeter& meter, bool on)
    : period_(on ? FindSweepPeriod(sweep) : SweepPeriod{}), meter_(meter), pool_(meter),
      records_(static_cast<size_t>(period_.period))
{
}

SweepReplay::~SweepReplay()
{
    for (ReplayedLevel& level : records_) Forget(level);
}

void SweepReplay::Start()
{
    replaying_ = false;
    if (learned_) return;
    // Every sweep of the plan meets the same states: what one did not find, the next would not.
    next_look_ = period_.period > 0 && !tried_ ? period_.first : -1;
    tried_ = true;
}

// A level d whose record is that of level r = d - k period may be replayed
// while every level its expansion looked at, up to d + deep, has the shape
// of the one k periods before: up to the period's end.
void SweepReplay::Confirm()
{
    const int32_t period = period_.period;
    exit_ = period_.end;
    for (int32_t k = 0; k < period; ++k) {
        const ReplayedLevel& level = records_[static_cast<size_t>(k)];
        const int32_t r = candidate_ + k;
        const int32_t periods = std::max(0, period_.end - level.deep - r + period - 1) / period;
        exit_ = std::min(exit_, r + periods * period);
    }
    if (exit_ <= candidate_ + 2 * period) {  // too short to gain from
        next_look_ = -1;
        return;
    }
    confirmed_ = true;
    exit_from_ = candidate_ + period + (exit_ - candidate_) % period;
    replay_from_ = candidate_;  // in later sweeps: the records hold from there
}

void SweepReplay::Forget(ReplayedLevel& level)
{
    meter_.Release(Bytes(level));
    level = ReplayedLevel{};
}

int64_t SweepReplay::Bytes(const ReplayedLevel& level)
{
    return static_cast<int64_t>(level.children.capacity() * sizeof(Placed) + level.rows.capacity() * sizeof(int32_t));
}

}  // namespace velmira
