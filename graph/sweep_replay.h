// The forward sweep's reuse of a repeating stretch (graph/sweep_period.h):
// once the states open before some level are those open a period earlier,
// every level on expands as the one a period before it did, so one period's
// expansions, recorded, stand for all the stretch's levels; where the
// stretch ends, the tables open there are put back from a copy. What it
// learns in a sweep holds for every later sweep of the same plan.
#pragma once

#include <cstdint>
#include <vector>

#include "graph/frontier_budget.h"
#include "graph/state_table.h"
#include "graph/sweep_levels.h"
#include "graph/sweep_period.h"

namespace velmira {

// One level's expansion: where each of its states' two children went (their
// levels counted from the level's), and the rows the tables ahead held after.
struct ReplayedLevel {
    std::vector<Placed> children;  // 2 per state: failed, works
    std::vector<int32_t> rows;     // of the levels 1, 2, ... ahead
    int32_t count = 0;             // the level's states
    int32_t deep = 0;              // the farthest level ahead its expansion looked at
};

class SweepReplay {
public:
    // Without on, it never replays.
    SweepReplay(const FrontierSweep& sweep, BudgetMeter& meter, bool on = true);
    ~SweepReplay();
    SweepReplay(const SweepReplay&) = delete;
    SweepReplay& operator=(const SweepReplay&) = delete;

    // Before each sweep.
    void Start();

    // Before level d, whether it is expanded or replayed: looks for the
    // repetition, drops the tables where replaying starts, puts them back
    // where it ends.
    template <typename Levels>
    void Before(int32_t d, Levels& levels)
    {
        if (learned_) {
            if (d == replay_from_) Replay(levels, d);
            if (d == exit_) {
                levels.Install(exit_window_, d);
                replaying_ = false;
            }
            return;
        }
        if (!confirmed_ && d == next_look_) Look(levels, d);
        if (!confirmed_) return;
        if (d == exit_from_) exit_window_ = levels.Capture(d, pool_);
        if (d == candidate_ + 2 * period_.period) {
            learned_ = true;
            Replay(levels, d);
        }
    }

    // After level d was expanded (children as Replays gives them, count
    // states): kept while one period is being recorded.
    template <typename Levels>
    void After(int32_t d, const std::vector<Placed>& children, int32_t count, const Levels& levels)
    {
        if (learned_ || period_.period == 0 || d < candidate_ || d >= candidate_ + period_.period) return;
        Record(d, children, count, [&](int32_t level) { return levels.SizeAhead(level); });
    }

    // Whether level d is replayed, and what from.
    bool Replays(int32_t d) const { return replaying_ && d < exit_; }
    const ReplayedLevel& Level(int32_t d) const
    {
        return records_[static_cast<size_t>((d - candidate_) % period_.period)];
    }
    // The levels replayed in all sweeps so far.
    int64_t ReplayedLevels() const { return replayed_; }

private:
    template <typename Levels>
    void Look(Levels& levels, int32_t d)
    {
        if (looked_ && levels.Holds(window_, d)) {
            Confirm();
            window_.clear();
            return;
        }
        candidate_ = d;
        window_ = levels.Capture(d, pool_);
        looked_ = true;
        // Past here a period's records could not be replayed for long.
        next_look_ = d + period_.period < period_.end - 2 * period_.period ? d + period_.period : -1;
    }
    template <typename Levels>
    void Replay(Levels& levels, int32_t d)
    {
        levels.Drop(d);
        replaying_ = true;
        replayed_ += exit_ - d;
    }
    template <typename Size>
    void Record(int32_t d, const std::vector<Placed>& children, int32_t count, Size size)
    {
        ReplayedLevel& level = records_[static_cast<size_t>(d - candidate_)];
        Forget(level);
        level.count = count;
        level.children.assign(children.begin(), children.begin() + 2 * static_cast<std::ptrdiff_t>(count));
        level.deep = 0;
        for (const Placed& child : level.children) level.deep = std::max(level.deep, child.level);
        for (int32_t ahead = 1; ahead <= level.deep; ++ahead) level.rows.push_back(size(d + ahead));
        meter_.Hold(Bytes(level));
    }
    // Where replaying ends, and the level a period or two before it whose
    // tables stand for the ones open there.
    void Confirm();
    void Forget(ReplayedLevel& level);
    static int64_t Bytes(const ReplayedLevel& level);

    const SweepPeriod period_;
    BudgetMeter& meter_;
    WordPool pool_;
    std::vector<ReplayedLevel> records_;  // of levels candidate_ to candidate_ + period - 1
    LevelWindow window_;                  // the tables before candidate_
    LevelWindow exit_window_;             // the tables before exit_from_
    int32_t candidate_ = -1, next_look_ = -1;
    int32_t exit_ = -1, exit_from_ = -1, replay_from_ = -1;
    bool tried_ = false, looked_ = false, confirmed_ = false, learned_ = false, replaying_ = false;
    int64_t replayed_ = 0;
};

}  // namespace velmira
